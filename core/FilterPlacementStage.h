#pragma once

#include "core/ChainConstants.h"
#include "core/DriveStage.h"
#include "core/TptFilterPair.h"

#include <array>

// High-pass and low-pass filters placed before ("Pre Pedal") or after ("Post Pedal")
// the drive stage. Each placement has its own filters and drive stage; while the
// placement changes both chains run and their outputs are crossfaded.
class FilterPlacementStage
{
public:
    static constexpr int maxSubBlock = talve::chain::maxSubBlock;

    // Cutoffs stay below this share of the rate, for both filters.
    static constexpr float maxCutoffRatio = 0.49f;

    // Cutoff limit at a rate; 0.49 x 44100 when the rate is unusable.
    static float cutoffLimit (float sampleRate) noexcept;

    void prepare (double sampleRate, int maxBlockSize, float hpfHz, float lpfHz, bool post);
    void setPlacement (bool post, DriveStage& pre, DriveStage& postStage);
    void updateFilterTargets (float sampleRate, float hpfHz, float lpfHz);
    bool isRampMoving() const noexcept;

    // Placement, cutoff and on/off ramps to their targets at once, with the cutoffs
    // written into both chains (the one now in use may not have followed them).
    void settleRamps();

    // Applies the input gain, then the active chain (or both while the placement moves).
    void process (const juce::dsp::AudioBlock<float>& block, juce::dsp::Gain<float>& inputGain,
                  DriveStage& pre, DriveStage& postStage);

    void resetPreFilters();
    void resetPostFilters();

private:
    // JUCE's state-variable filter, inline and bit for bit the same.
    using Svf = talve::dsp::TptFilterPair<float>;

    // Per-sample on/off weights of the two filters for the current sub-block.
    struct Blend
    {
        const float* onH;
        const float* onL;
    };

    static void filterInPlace (Svf& hpf, Svf& lpf, const juce::dsp::AudioBlock<float>& block, Blend blend) noexcept;
    static void filterPairInPlace (Svf& hpf, Svf& lpf, float* left, float* right, int n, Blend blend) noexcept;
    static void setCutoffIfDifferent (Svf& filter, float cutoff);
    void processCrossfade (const juce::dsp::AudioBlock<float>& block, juce::dsp::Gain<float>& inputGain,
                           DriveStage& pre, DriveStage& postStage, Blend blend, float fH, float fL);
    void processSingle (const juce::dsp::AudioBlock<float>& block, juce::dsp::Gain<float>& inputGain,
                        DriveStage& pre, DriveStage& postStage, Blend blend, float fH, float fL, bool post);

    Svf hpfPre, lpfPre, hpfPost, lpfPost;
    juce::SmoothedValue<float> hpfCutoffRamp, lpfCutoffRamp;
    juce::SmoothedValue<float> hpfOnRamp, lpfOnRamp;
    juce::SmoothedValue<float> placementRamp;
    bool placementIsPost = false;
    float lastHpfCutoff = 10.0f, lastLpfCutoff = 20000.0f;
    std::array<float, maxSubBlock> placementRampValues {};
    std::array<float, maxSubBlock> hpfOnWeights {}, lpfOnWeights {};
    juce::AudioBuffer<float> preChainBuffer, postChainBuffer;
};
