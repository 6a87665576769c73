#pragma once

#include <juce_dsp/juce_dsp.h>

// The output limiter: "Off", "Safe" or "Aggro", linked or per channel.
class Limiter
{
public:
    void prepare (double sampleRate, int mode, bool dualMono);
    void setMode (double sampleRate, int mode, bool dualMono);

    bool isActive() const noexcept;
    bool isRampMoving() const noexcept;

    void process (const juce::dsp::AudioBlock<float>& block);
    void skip (int numSamples);

private:
    int limiterMode = -1;
};
