#pragma once

// A copy of the processor's audio path as it stood before its per-block costs were
// cut (sub-blocks, gains, limiter, phase delay, polarity, dry copy and mix, the
// non-finite guards), built from the other reference stages, so that a test can show
// the processor gives the same bits. Meters and play-head polling are left out: they
// do not touch the audio. The order of a limiter switch against level changes came
// later, on purpose, and is copied here.

#include "core/BlockSettings.h"
#include "core/LimiterHold.h"
#include "core/reference/ReferenceDriveStage.h"
#include "core/reference/ReferenceFilterPlacementStage.h"
#include "core/reference/ReferenceLimiter.h"
#include "core/reference/ReferencePhaseAlignStage.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <limits>

class ReferenceProcessorChain
{
public:
    // The raw parameter values, in the order of `parameterIds`.
    static constexpr int numParameters = 14;
    static const char* const parameterIds[numParameters];
    using RawValues = std::array<float, numParameters>;

    void prepare (double sampleRate, int blockSize, const RawValues& raw);
    void processBlock (juce::AudioBuffer<float>& buffer, const RawValues& raw);

private:
    using BlockParameters = talve::chain::BlockSettings;

    static BlockParameters read (const RawValues& raw) noexcept;
    void setBlockTargets (const BlockParameters& p, int numChannels);
    void processSubBlock (juce::AudioBuffer<float>& buffer, int numChannels, int start, int length, bool limiterActive);
    void storeDry (const juce::AudioBuffer<float>& view, int numChannels, int length) noexcept;
    void mix (juce::AudioBuffer<float>& view, int numChannels, int length) noexcept;

    int maxBlockSize = 0;
    double preparedRate = 44100.0;
    juce::AudioBuffer<float> dryBuffer;
    juce::SmoothedValue<float> mixRamp, bypassWetRamp;
    juce::dsp::Gain<float> inputGainStage;
    ReferenceFilterPlacementStage filterStage;
    ReferenceDriveStage driveStagePre, driveStagePost;
    juce::dsp::Gain<float> levelGainStage, outputGainStage;
    float lastInputGainDb = std::numeric_limits<float>::quiet_NaN();
    float lastOutputGainDb = std::numeric_limits<float>::quiet_NaN();
    float lastLevelDb = std::numeric_limits<float>::quiet_NaN();
    ReferenceLimiter limiter;
    LimiterHold limiterHold;
    BlockParameters applied {};
    ReferencePhaseAlignStage phaseAlign;
};
