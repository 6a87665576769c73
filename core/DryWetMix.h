#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

// The last stage: keeps the unprocessed copy of each sub-block and mixes the
// processed signal back with it. The wet share is the mix times the bypass fade,
// each ramped over 0.03 s.
class DryWetMix
{
public:
    void prepare (double sampleRate, float mix, bool bypassed);
    void setTargets (float mix, bool bypassed) noexcept;
    bool isRampMoving() const noexcept;
    void settleRamps() noexcept;

    // Copies the first `numChannels` channels of the view before processing, unless
    // the mix will not need them.
    void storeDry (const juce::AudioBuffer<float>& view, int numChannels, int length) noexcept;

    // out = dry + (processed - dry) x w, in place on the view.
    void mix (juce::AudioBuffer<float>& view, int numChannels, int length) noexcept;

private:
    float heldWeight() const noexcept; // the wet share while neither ramp moves

    juce::AudioBuffer<float> dryBuffer;
    juce::SmoothedValue<float> mixRamp, bypassWetRamp;
};
