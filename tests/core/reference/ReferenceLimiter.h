#pragma once

// A copy of the limiter as it stood before it ran both channels as one pair, kept
// so that a test can show the pair form gives the same bits.

#include <juce_dsp/juce_dsp.h>

#include <array>

// The output peak limiter: "Off", "Safe" or "Aggro", linked ("Stereo") or per
// channel ("Dual Mono"). No look-ahead: a peak is pulled down in the same sample
// and the gain recovers with the mode's release time.
class ReferenceLimiter
{
public:
    static const float ceiling; // -0.01 dBFS, what the gain computer aims at
    static const float bound;   // -0.003 dBFS, hard bound of the limited signal

    static float releaseCoefficientFor (float sampleRate, int mode) noexcept;

    void prepare (double sampleRate, int mode, bool dualMonoRequested);
    void setMode (double sampleRate, int mode, bool dualMonoRequested, int numChannels);

    bool isActive() const noexcept;
    bool isFullyOn() const noexcept;
    bool isRampMoving() const noexcept;

    void process (const juce::dsp::AudioBlock<float>& block) noexcept;
    void skip (int numSamples) noexcept;
    void resetGains() noexcept;

private:
    void processStereo (float* left, float* right, int numSamples) noexcept;
    void processMono (float* samples, int numSamples) noexcept;
    void handOverGains (bool toDualMono) noexcept;

    int dualMono = 0;
    juce::SmoothedValue<float> channelModeRamp;
    std::array<float, 2> limiterGain { 1.0f, 1.0f };
    float limiterGainLinked = 1.0f;
    float limiterReleaseCoefficient = 0.0f;
    juce::SmoothedValue<float> limiterEnableRamp;
    juce::SmoothedValue<float> limiterReleaseRamp;
    int limiterMode = -1;
};
