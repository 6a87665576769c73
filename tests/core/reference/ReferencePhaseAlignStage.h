#pragma once

// A copy of this stage as it stood before the signal chain was optimised, kept so
// that a test can show the optimised stage gives the same bits. Only tanh differs:
// here too it is talve::dsp::fastTanh, whose accuracy has its own exhaustive test.

#include <juce_dsp/juce_dsp.h>

// The short delay (0 to 6 ms) that aligns the processed signal with the dry one,
// and the polarity flip of the processed signal.
class ReferencePhaseAlignStage
{
public:
    static constexpr int maxDelaySamples = 8192;

    ReferencePhaseAlignStage();

    // Delay in samples for a time in ms at a rate, limited to 0..6 ms and to `maxSamples`.
    static float delaySamplesFor (float delayMs, float sampleRate, int maxSamples) noexcept;

    void prepare (const juce::dsp::ProcessSpec& spec, float delayMs, bool invert);
    void setTargets (double sampleRate, float delayMs, bool invert);
    bool isRampMoving() const noexcept;
    void process (const juce::dsp::AudioBlock<float>& block) noexcept;
    void resetDelay() noexcept;

    int getMaxPhaseDelaySamples() const noexcept { return maxPhaseDelaySamples; }

private:
    juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> phaseDelay { maxDelaySamples };
    int maxPhaseDelaySamples = 0;
    juce::SmoothedValue<float> phaseDelayRamp;
    juce::dsp::Gain<float> polarityGain; // starts silent so the processed path fades in once
};
