#pragma once

#include "core/ChannelPair.h"

#include <juce_dsp/juce_dsp.h>

#include <array>
#include <cmath>

namespace talve::dsp
{
// The topology-preserving state-variable filter of juce::dsp::StateVariableTPTFilter
// for two channels, inline: the same coefficients from the same expressions and the
// same per-sample arithmetic in the same order, so its output is bit for bit the
// JUCE filter's. Both channels run in one loop and the type is fixed per object,
// so the per-sample call is neither out of line nor a switch.
template <typename SampleType>
class TptFilterPair
{
public:
    using Type = juce::dsp::StateVariableTPTFilterType;

    explicit TptFilterPair (Type filterType = Type::lowpass) noexcept : type (filterType) { update(); }

    void setType (Type newType) noexcept { type = newType; }
    Type getType() const noexcept { return type; }

    void prepare (double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        reset();
        update();
    }

    void setCutoffFrequency (SampleType hz) noexcept
    {
        cutoffFrequency = hz;
        update();
    }

    void setResonance (SampleType newResonance) noexcept
    {
        resonance = newResonance;
        update();
    }

    SampleType getCutoffFrequency() const noexcept { return cutoffFrequency; }
    SampleType getResonance() const noexcept { return resonance; }

    void reset() noexcept
    {
        s1 = {};
        s2 = {};
    }

    SampleType processSample (int channel, SampleType x) noexcept
    {
        auto& ls1 = s1[(size_t) channel];
        auto& ls2 = s2[(size_t) channel];

        const auto yHP = h * (x - ls1 * (g + R2) - ls2);

        const auto yBP = yHP * g + ls1;
        ls1 = yHP * g + yBP;

        const auto yLP = yBP * g + ls2;
        ls2 = yBP * g + yLP;

        return type == Type::highpass ? yHP : (type == Type::bandpass ? yBP : yLP);
    }

    // Filters both channels in place, sample by sample in step.
    void processPair (SampleType* left, SampleType* right, int numSamples) noexcept
    {
        switch (type)
        {
            case Type::highpass:
                runPair<Type::highpass> (left, right, numSamples);
                break;
            case Type::bandpass:
                runPair<Type::bandpass> (left, right, numSamples);
                break;
            case Type::lowpass:
            default:
                runPair<Type::lowpass> (left, right, numSamples);
                break;
        }
    }

    // Both channels' states in one pair each, for a loop that runs the two channels
    // as one (float filters only).
    struct PairState
    {
        FloatPair s1, s2;
    };

    PairState loadPair() const noexcept { return { FloatPair::of (s1[0], s1[1]), FloatPair::of (s2[0], s2[1]) }; }

    void storePair (const PairState& state) noexcept
    {
        s1 = { state.s1.left(), state.s1.right() };
        s2 = { state.s2.left(), state.s2.right() };
    }

    // processSample for both channels at once, with the filter's type fixed by the caller.
    template <Type output>
    FloatPair processPairSample (FloatPair x, PairState& state) const noexcept
    {
        return step<output> (x, state.s1, state.s2, g + R2);
    }

private:
    template <Type output>
    void runPair (SampleType* left, SampleType* right, int numSamples) noexcept
    {
        auto a1 = s1[0], a2 = s2[0], b1 = s1[1], b2 = s2[1];
        const auto gR2 = g + R2;

        for (int i = 0; i < numSamples; ++i)
        {
            left[i] = step<output> (left[i], a1, a2, gR2);
            right[i] = step<output> (right[i], b1, b2, gR2);
        }

        s1 = { a1, b1 };
        s2 = { a2, b2 };
    }

    // One sample of one channel, or of both as a FloatPair: the same operations.
    template <Type output, typename Value>
    Value step (Value x, Value& ls1, Value& ls2, SampleType gR2) const noexcept
    {
        const auto yHP = h * (x - ls1 * gR2 - ls2);
        const auto yBP = yHP * g + ls1;
        ls1 = yHP * g + yBP;
        const auto yLP = yBP * g + ls2;
        ls2 = yBP * g + yLP;

        if constexpr (output == Type::highpass)
            return yHP;
        else if constexpr (output == Type::bandpass)
            return yBP;
        else
            return yLP;
    }

    void update() noexcept
    {
        g = static_cast<SampleType> (std::tan (juce::MathConstants<double>::pi * cutoffFrequency / sampleRate));
        R2 = static_cast<SampleType> (1.0 / resonance);
        h = static_cast<SampleType> (1.0 / (1.0 + R2 * g + g * g));
    }

    Type type;
    SampleType g {}, h {}, R2 {};
    std::array<SampleType, 2> s1 {}, s2 {};
    double sampleRate = 44100.0;
    SampleType cutoffFrequency = static_cast<SampleType> (1000.0);
    SampleType resonance = static_cast<SampleType> (1.0 / std::sqrt (2.0));
};
} // namespace talve::dsp
