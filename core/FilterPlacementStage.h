#pragma once

#include "core/DriveStage.h"

// High-pass and low-pass filters placed before or after the drive stage, with
// the crossfade that runs while the placement changes.
class FilterPlacementStage
{
public:
    void prepare (double sampleRate, int maxBlockSize, float hpfHz, float lpfHz, bool post,
                  DriveStage& pre, DriveStage& postStage);
    void setPlacement (bool post, DriveStage& pre, DriveStage& postStage);
    void updateFilterTargets (float sampleRate, float hpfHz, float lpfHz);
    bool isRampMoving() const noexcept;

    // Applies the input gain, then the active chain (or both while the placement moves).
    void process (const juce::dsp::AudioBlock<float>& block, juce::dsp::Gain<float>& inputGain,
                  DriveStage& pre, DriveStage& postStage);

    void resetPreFilters();
    void resetPostFilters();

private:
    bool placementIsPost = false;
};
