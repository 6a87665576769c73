#pragma once

// A copy of this stage as it stood before the signal chain was optimised, kept so
// that a test can show the optimised stage gives the same bits. Only tanh differs:
// here too it is talve::dsp::fastTanh, whose accuracy has its own exhaustive test.
// Changes that came later, to both on purpose: the anchor of the slew limiter, and
// the two offsets kept out of it and out of the shaper (the input's, the limiter's).

#include "core/Biquad.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

// The pedal's drive stage: drive and the two voicings with their tone filters.
// "TALVE" is a fixed filter pair in front of a polynomial waveshaper; "TALVENE"
// adds drive-dependent tone filters, a slew limiter and a clean/saturated blend.
class ReferenceDriveStage
{
public:
    // What a drive value 0..10 turns into.
    struct Shaping
    {
        float pregain = 1.0f;      // "TALVE" gain in front of the shaper
        float slewLimit = 0.5f;    // "TALVENE" largest step per sample
        float saturation = 1.0f;   // "TALVENE" gain into tanh
        float compensation = 1.0f; // "TALVENE" level compensation of the saturated share
        float blend = 0.0f;        // "TALVENE" saturated share
    };

    static Shaping shapingFor (float drive) noexcept;

    // Designs stay below this share of the rate: at low rates the 5 kHz bands
    // would otherwise sit on or above Nyquist and the filters blow up.
    static constexpr double maxDesignFrequencyRatio = 0.45;

    // Corner of the DC blockers behind both voicings: the "TALVE" shaper's even-order
    // term and the softer negative half of "TALVENE" make DC. Low enough to change
    // the response above 20 Hz by under 0.03 dB.
    static constexpr double dcBlockerHz = 1.5;

    // The slew limiter's anchor: a servo on the running mean of its lag behind the
    // input.
    static constexpr double slewAnchorHz = 10.0;

    // Corners of the second-order low-passes that estimate the input's offset (taken
    // off the limiter's input) and the limiter's slow lag (taken off the shaper's input).
    static constexpr double inputOffsetHz = 2.0;
    static constexpr double slewOffsetHz = 80.0;

    static constexpr int maxChannels = 2;

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset();
    void process (const juce::dsp::AudioBlock<float>& block) noexcept;

    void updateToneFilters (float newDrive);
    void resetTalveFilters();
    void resetTalveneFilters();

    bool isCrossfading() const noexcept { return crossfading; }
    int getCurrentVoicing() const noexcept { return currentVoicing; }

    float drive = 0.0f; // target drive 0..10, written by the processor before each process call
    int voicing = 0;    // 0 "TALVE", 1 "TALVENE"

private:
    using Designs = juce::dsp::IIR::ArrayCoefficients<double>;
    using Channels = std::array<Biquad, maxChannels>;

    double designFrequency (double hz) const noexcept;
    void assignToneCoefficients (float c);
    bool talveneInvolved() const noexcept;
    void startOrSteerCrossfade();
    float processVoicing (int which, int channel, float x, const Shaping& s) noexcept;
    float processTalve (int channel, float x, const Shaping& s) noexcept;
    float processTalvene (int channel, float x, const Shaping& s) noexcept;

    juce::dsp::ProcessSpec spec { 44100.0, 0, 0 };
    double sampleRate = 44100.0;
    int numChannels = 1;
    bool prepared = false;
    int currentVoicing = 0;
    juce::SmoothedValue<float> driveRamp;
    int fromVoicing = 0, toVoicing = 0;
    bool crossfading = false;
    juce::SmoothedValue<float> voicingCrossfade;
    std::array<float, maxChannels> slewState {};
    std::array<float, maxChannels> slewLag {};
    std::array<double, maxChannels> inputOffset {}, inputOffsetStage {};
    std::array<float, maxChannels> slewOffset {}, slewOffsetStage {};

    BiquadCoefficients hp15Coefficients, peak45Coefficients;
    Channels hp15Filters, peak45Filters, post5kFilters, shelf90Filters, peak1k5Filters, pre5kFilters;
    BiquadCoefficients post5kCoefficients, shelf90Coefficients, peak1k5Coefficients, pre5kCoefficients;
    std::array<DcBlocker, maxChannels> talveDcBlockers, talveneDcBlockers;
    double dcBlockerCoefficient = 1.0;
    float slewAnchorCoefficient = 0.0f, slewAnchorGain = 0.0f;
    double inputOffsetCoefficient = 0.0;
    float slewOffsetCoefficient = 0.0f;

    float lastToneDrive = -1000.0f;
    float trimTalvene = 1.0f;
    float trimTalve = 1.0f;
};
