#pragma once

#include "core/DelayLinePair.h"

#include <juce_dsp/juce_dsp.h>

// The short delay (0 to 6 ms) that aligns the processed signal with the dry one,
// and the polarity flip of the processed signal.
class PhaseAlignStage
{
public:
    static constexpr int maxDelaySamples = 8192;

    PhaseAlignStage();

    // Delay in samples for a time in ms at a rate, limited to 0..6 ms and to `maxSamples`.
    static float delaySamplesFor (float delayMs, float sampleRate, int maxSamples) noexcept;

    void prepare (const juce::dsp::ProcessSpec& spec, float delayMs, bool invert);
    void setTargets (double sampleRate, float delayMs, bool invert);
    bool isRampMoving() const noexcept;
    void settleDelay() noexcept; // the polarity keeps its ramp: it fades the processed path in
    void process (const juce::dsp::AudioBlock<float>& block) noexcept;
    void resetDelay() noexcept;

    int getMaxPhaseDelaySamples() const noexcept { return maxPhaseDelaySamples; }

private:
    // JUCE's linear-interpolation delay line, inline and bit for bit the same.
    talve::dsp::DelayLinePair<float> phaseDelay { maxDelaySamples };
    int maxPhaseDelaySamples = 0;
    juce::SmoothedValue<float> phaseDelayRamp;
    juce::dsp::Gain<float> polarityGain; // starts silent so the processed path fades in once
};
