#pragma once

#include "core/DriveStage.h"
#include "core/FilterPlacementStage.h"

#include <juce_dsp/juce_dsp.h>

// The pedal with its filters: the input gain, then the high-pass and low-pass
// filters before ("Pre Pedal") or after ("Post Pedal") the drive stage. Each
// placement has its own drive stage, so a change of placement crossfades between
// two complete chains.
class PedalStage
{
public:
    struct Settings
    {
        float drive;
        int voicing;
        bool post;
        float hpfHz, lpfHz;
    };

    void prepare (const juce::dsp::ProcessSpec& spec, float inputDb, const Settings& settings);
    void setInputGainDecibels (float db) { inputGainStage.setGainDecibels (db); }
    void setTargets (double sampleRate, const Settings& settings);

    // A filter or placement ramp moves: sub-blocks must be short.
    bool isRampMoving() const noexcept { return filterStage.isRampMoving(); }

    // Every ramp but the input gain's to its target at once: placement, filters,
    // drive and voicing.
    void settleRamps();

    void process (const juce::dsp::AudioBlock<float>& block) { filterStage.process (block, inputGainStage, driveStagePre, driveStagePost); }

    // Both chains start clean, as after preparation.
    void reset();

private:
    juce::dsp::Gain<float> inputGainStage;
    FilterPlacementStage filterStage;
    DriveStage driveStagePre, driveStagePost;
};
