#pragma once

#include <juce_dsp/juce_dsp.h>

#include <array>

namespace talve::dsp
{
// A second-order juce::dsp::IIR::Filter (transposed direct form II) for two
// channels, inline: coefficients normalised by a0 as JUCE assigns them and the
// per-sample arithmetic of Filter::processSample in the same order, so the output
// is bit for bit JUCE's. The sample type is a template so that low sections can
// run in double.
template <typename SampleType>
class BiquadPair
{
public:
    // Takes JUCE's array designs (b0, b1, b2, a0, a1, a2).
    void setCoefficients (const std::array<SampleType, 6>& design) noexcept
    {
        const auto a0 = design[3];
        const auto a0Inv = ! juce::approximatelyEqual (a0, SampleType()) ? static_cast<SampleType> (1) / a0 : SampleType();
        b0 = design[0] * a0Inv;
        b1 = design[1] * a0Inv;
        b2 = design[2] * a0Inv;
        a1 = design[4] * a0Inv;
        a2 = design[5] * a0Inv;
    }

    // Takes an already normalised JUCE coefficient object of order 2.
    void setCoefficients (const juce::dsp::IIR::Coefficients<SampleType>& c) noexcept
    {
        jassert (c.getFilterOrder() == 2);
        const auto* raw = c.getRawCoefficients();
        b0 = raw[0];
        b1 = raw[1];
        b2 = raw[2];
        a1 = raw[3];
        a2 = raw[4];
    }

    void reset() noexcept
    {
        z1 = {};
        z2 = {};
    }

    SampleType processSample (int channel, SampleType x) noexcept
    {
        return step (x, z1[(size_t) channel], z2[(size_t) channel]);
    }

    // One sample of each channel.
    void processPair (SampleType& left, SampleType& right) noexcept
    {
        left = step (left, z1[0], z2[0]);
        right = step (right, z1[1], z2[1]);
    }

    void processPair (SampleType* left, SampleType* right, int numSamples) noexcept
    {
        auto l1 = z1[0], l2 = z2[0], r1 = z1[1], r2 = z2[1];
        for (int i = 0; i < numSamples; ++i)
        {
            left[i] = step (left[i], l1, l2);
            right[i] = step (right[i], r1, r2);
        }
        z1 = { l1, r1 };
        z2 = { l2, r2 };
    }

private:
    SampleType step (SampleType x, SampleType& s1, SampleType& s2) const noexcept
    {
        const auto y = (b0 * x) + s1;
        s1 = (b1 * x) - (a1 * y) + s2;
        s2 = (b2 * x) - (a2 * y);
        return y;
    }

    // Passes the signal unchanged until designed, as a fresh juce::dsp::IIR::Filter does.
    SampleType b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
    std::array<SampleType, 2> z1 {}, z2 {};
};
} // namespace talve::dsp
