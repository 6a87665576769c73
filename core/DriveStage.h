#pragma once

#include "core/StereoBiquad.h"

#include <juce_dsp/juce_dsp.h>

#include <array>

// The pedal's drive stage: drive and the two voicings with their tone filters.
// "TALVE" is a fixed filter pair in front of a polynomial waveshaper; "TALVENE"
// adds drive-dependent tone filters, a slew limiter and a clean/saturated blend.
class DriveStage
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

    // The "TALVENE" slew limiter alone is neutrally stable: once a flat-topped wave
    // outruns it, nothing pulls its offset back, and it can swing on one side of
    // zero for good, where the shaper saturates and the DC blocker leaves almost
    // nothing. A slow servo on its lag behind the input anchors it: the lag's
    // running mean (one pole at this corner) is fed back into the state, with a
    // gain of a quarter of the pole's coefficient, which damps the loop critically
    // (time constant about 30 ms). Symmetric material has no mean lag and barely moves.
    static constexpr double slewAnchorHz = 10.0;

    // An offset in the input (a synth pulse's mean) would park the slew limiter and
    // the shaper on one side of zero, where a pulse is flattened away. Its estimate,
    // the input through two one-pole low-passes at this corner, is taken off the
    // limiter's input; taking a second-order low-pass off the signal leaves the band
    // above 50 Hz in place to within (corner / frequency) squared.
    static constexpr double inputOffsetHz = 2.0;

    // The slew limiter integrates the sign of its input's steps: a naive square whose
    // edges fall a sample early or late, now and then, walks its offset by a step each
    // time, faster than the anchor can pull it back, and the shaper's output dips
    // whenever the offset nears the width of the limiter's triangle. The shaper is
    // therefore fed the limited signal less its slow lag behind the input, the lag
    // through two one-pole low-passes at this corner: the wandering offset goes, the
    // fast lag that gives the voicing its slew sound stays.
    static constexpr double slewOffsetHz = 80.0;

    static constexpr int maxChannels = 2;

    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset();
    void process (const juce::dsp::AudioBlock<float>& block) noexcept;

    // Ends a voicing crossfade at the target voicing and puts the drive at its target
    // at once. A voicing that takes over from silence starts clean, as in a crossfade.
    void settleRamps();

    void updateToneFilters (float newDrive);
    void resetTalveFilters();
    void resetTalveneFilters();

    bool isCrossfading() const noexcept { return crossfading; }
    int getCurrentVoicing() const noexcept { return currentVoicing; }

    float drive = 0.0f; // target drive 0..10, written by the processor before each process call
    int voicing = 0;    // 0 "TALVE", 1 "TALVENE"

private:
    using Designs = juce::dsp::IIR::ArrayCoefficients<double>;
    using Filter = talve::dsp::StereoBiquad;
    using FloatPair = talve::dsp::FloatPair;

    double designFrequency (double hz) const noexcept;
    void assignToneCoefficients (float c);
    bool talveneInvolved() const noexcept;
    void startOrSteerCrossfade();
    float processVoicing (int which, int channel, float x, const Shaping& s) noexcept;
    float processTalve (int channel, float x, const Shaping& s) noexcept;
    float processTalvene (int channel, float x, const Shaping& s) noexcept;
    template <int steadyVoicing>
    void processSteadyPair (float* left, float* right, int numSamples, bool driveMoves, Shaping shaping) noexcept;
    template <bool driveMoves>
    void processTalvePair (float* left, float* right, int numSamples, Shaping shaping) noexcept;
    template <bool driveMoves>
    void processTalvenePair (float* left, float* right, int numSamples, Shaping shaping) noexcept;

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
    std::array<float, maxChannels> slewLag {}; // running mean of the input minus the limited state
    std::array<double, maxChannels> inputOffset {}, inputOffsetStage {}; // the input's slow mean, second and first pole
    std::array<float, maxChannels> slewOffset {}, slewOffsetStage {};    // the state's slow lag behind its input

    BiquadCoefficients hp15Coefficients, peak45Coefficients;
    Filter hp15Filters, peak45Filters, post5kFilters, shelf90Filters, peak1k5Filters, pre5kFilters;
    BiquadCoefficients post5kCoefficients, shelf90Coefficients, peak1k5Coefficients, pre5kCoefficients;
    talve::dsp::StereoDcBlocker talveDcBlockers, talveneDcBlockers;
    double dcBlockerCoefficient = 1.0;
    float slewAnchorCoefficient = 0.0f, slewAnchorGain = 0.0f;
    double inputOffsetCoefficient = 0.0;
    float slewOffsetCoefficient = 0.0f;

    float lastToneDrive = -1000.0f;
    float trimTalvene = 1.0f;
    float trimTalve = 1.0f;
};
