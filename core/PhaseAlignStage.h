#pragma once

#include <juce_dsp/juce_dsp.h>

// The short delay that aligns the processed signal with the dry one, and the polarity flip.
class PhaseAlignStage
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec, float delayMs, bool invert);
    void setTargets (double sampleRate, float delayMs, bool invert);
    bool isRampMoving() const noexcept;
    void process (const juce::dsp::AudioBlock<float>& block);

private:
    juce::dsp::Gain<float> polarityGain; // starts silent so the processed path fades in once
};
