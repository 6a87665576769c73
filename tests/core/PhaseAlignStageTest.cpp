/*
 * Checks the stage that delays a signal by up to 6 ms and can invert its polarity. A fixture
 * settles the stage, then feeds it a mono signal in blocks, so the tests compare whole output
 * vectors with shifted, interpolated or negated input. Changes made later through setTargets are
 * expected to ramp, and the last tests follow such a ramp to its end.
 */
#include "core/PhaseAlignStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
// Prepared twice so the polarity gain, which starts silent, stands at its target.
struct AlignFixture
{
    AlignFixture (double rate, float delayMs, bool invert)
    {
        const juce::dsp::ProcessSpec spec { rate, 128, 2 };
        stage.prepare (spec, delayMs, invert);
        stage.prepare (spec, delayMs, invert);
    }

    // Works in place on a copy, leaving the caller's input available for comparison. Blocks never
    // exceed the 128 samples given to prepare, and delays such as 288 samples reach back over
    // several blocks, so the stage has to keep its history between calls.
    std::vector<float> run (const std::vector<float>& input)
    {
        std::vector<float> out (input);
        for (size_t start = 0; start < out.size(); start += 128)
        {
            float* channels[] = { out.data() + start };
            stage.process (juce::dsp::AudioBlock<float> (channels, 1, juce::jmin ((size_t) 128, out.size() - start)));
        }
        return out;
    }

    PhaseAlignStage stage;
};

std::vector<float> noise (size_t length)
{
    // The fixed seed gives the same sequence on every call, so a failure can be repeated.
    std::mt19937 random (9);
    std::uniform_real_distribution<float> dist (-1.0f, 1.0f);
    std::vector<float> v (length);
    for (auto& x : v)
        x = dist (random);
    return v;
}

TEST (PhaseAlign, WholeSampleDelaysAreExactShifts)
{
    struct Case
    {
        double rate;
        float ms;
        int samples;
    };
    const Case cases[] = {
        { 48000.0, 0.0f, 0 }, { 48000.0, 2.0f, 96 }, { 48000.0, 6.0f, 288 },
        { 96000.0, 5.0f, 480 }, { 192000.0, 6.0f, 1152 }, { 8000.0, 1.0f, 8 },
    };

    for (const auto& c : cases)
    {
        AlignFixture f (c.rate, c.ms, false);
        const auto input = noise (4096);
        const auto out = f.run (input);
        // Exact equality is intended: 2 ms at 48000 Hz is 96 samples, so no interpolation error
        // may appear, and the samples before the delay has filled are 0.
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ (out[i], (int) i >= c.samples ? input[i - (size_t) c.samples] : 0.0f)
                << c.ms << " ms at " << c.rate << ", sample " << i;
    }
}

// 6 ms at 44100 Hz is 264.6 samples: the output lies between the two stored neighbours.
TEST (PhaseAlign, FractionalDelaysInterpolateLinearly)
{
    AlignFixture f (44100.0, 6.0f, false);
    // The fractional 264.6 is rounded up so that the older neighbour is also stored.
    EXPECT_EQ (f.stage.getMaxPhaseDelaySamples(), 265);

    const auto input = noise (2048);
    const auto out = f.run (input);
    // Subtracting in float keeps the rounding of 264.6f, giving about 0.600006; a literal 0.6f
    // could miss the 1e-6 tolerance below.
    const auto fraction = 264.6f - 264.0f;
    for (size_t i = 265; i < out.size(); ++i)
        ASSERT_NEAR (out[i], input[i - 264] + fraction * (input[i - 265] - input[i - 264]), 1e-6f) << i;
}

TEST (PhaseAlign, DelayIsLimitedToSixMilliseconds)
{
    struct Case
    {
        float ms, rate;
        int maxSamples;
        float expected;
    };
    // 100 ms ends at 288 samples, which is 6 ms at 48000 Hz. NaN and infinity both give 0, so
    // infinity is not treated as a very long delay. The sample maximum also applies to a valid
    // time: 288 becomes 100 in the last case.
    const Case cases[] = {
        { 6.0f, 48000.0f, 288, 288.0f },
        { 100.0f, 48000.0f, 288, 288.0f },
        { -2.0f, 48000.0f, 288, 0.0f },
        { std::numeric_limits<float>::quiet_NaN(), 48000.0f, 288, 0.0f },
        { std::numeric_limits<float>::infinity(), 48000.0f, 288, 0.0f },
        { 6.0f, 44100.0f, 265, 264.6f },
        { 6.0f, 48000.0f, 100, 100.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (PhaseAlignStage::delaySamplesFor (c.ms, c.rate, c.maxSamples), c.expected, 1e-3f) << c.ms << " ms";
}

TEST (PhaseAlign, PolarityInvertsTheSignal)
{
    AlignFixture f (48000.0, 0.0f, true);
    const auto input = noise (1024);
    const auto out = f.run (input);
    for (size_t i = 0; i < out.size(); ++i)
        ASSERT_EQ (out[i], -input[i]);
}

// The polarity flip ramps through 0 over 0.03 s instead of jumping.
TEST (PhaseAlign, PolarityChangeRampsThroughZero)
{
    AlignFixture f (48000.0, 0.0f, false);
    // Set after preparation, so the stage moves from +1 to -1 instead of starting there.
    f.stage.setTargets (48000.0, 0.0f, true);
    const auto out = f.run (std::vector<float> (2048, 0.5f));

    // 0.03f is slightly below 0.03, so the product falls just short of 1440 and floors to 1439.
    // The midpoint index is then 719, and 2048 samples outlast the ramp, so the last one is
    // exactly -0.5.
    const auto steps = (size_t) std::floor (48000.0 * (double) 0.03f);
    EXPECT_NEAR (out[0], 0.5f, 1e-3f);
    EXPECT_NEAR (out[steps / 2], 0.0f, 1e-3f);
    EXPECT_EQ (out.back(), -0.5f);
}

TEST (PhaseAlign, DelayChangeMovesTheRamp)
{
    AlignFixture f (48000.0, 0.0f, false);
    EXPECT_FALSE (f.stage.isRampMoving());
    f.stage.setTargets (48000.0, 3.0f, false);
    EXPECT_TRUE (f.stage.isRampMoving());
    // Only the passage of samples matters here, so the output is ignored; the ramp advances
    // through processing and must have ended within 2048 samples.
    f.run (std::vector<float> (2048, 0.0f));
    EXPECT_FALSE (f.stage.isRampMoving());
}
} // namespace
