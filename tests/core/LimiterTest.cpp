/*
 * Feeds known signals through Limiter and checks its ceiling, channel linking, release speed and
 * fades against gains worked out by hand. A fixture prepares the limiter and sets its mode, then
 * run() overwrites the test's vectors with the limited result. Gain and ramps carry over between
 * run() calls, so the tests for mode changes call setMode between two runs on one fixture and
 * refill the vectors first.
 */
#include "core/Limiter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
// Unscoped, so the values convert to the int that the limiter takes as its mode.
enum Mode
{
    off = 0,
    safe = 1,
    aggro = 2
};

constexpr double rate = 48000.0;

struct LimiterFixture
{
    // Preparing with the target mode starts the limiter fully in it. The three-sample release test
    // depends on this, as a fade-in would change its first gain.
    LimiterFixture (int mode, bool dualMono, int channels) : numChannels (channels)
    {
        limiter.prepare (rate, mode, dualMono);
        limiter.setMode (rate, mode, dualMono, channels);
    }

    // Processes the two channel signals in place, 64 samples at a time.
    void run (std::vector<float>& left, std::vector<float>& right)
    {
        // The left length sets the loop, so `right` must be at least as long even in mono, where
        // its pointer is formed but not processed.
        for (size_t start = 0; start < left.size(); start += 64)
        {
            const auto length = juce::jmin ((size_t) 64, left.size() - start);
            float* channels[] = { left.data() + start, right.data() + start };
            // The block is only a view of the vectors, so the limiter writes straight back into
            // them.
            limiter.process (juce::dsp::AudioBlock<float> (channels, (size_t) numChannels, length));
        }
    }

    Limiter limiter;
    int numChannels;
};

struct CeilingCase
{
    int mode;
    bool dualMono;
    int channels;
};

class LimiterCeiling : public ::testing::TestWithParam<CeilingCase>
{
};

TEST_P (LimiterCeiling, NoSampleExceedsTheCeiling)
{
    const auto c = GetParam();
    LimiterFixture f (c.mode, c.dualMono, c.channels);

    std::mt19937 random (11);
    std::uniform_real_distribution<float> noise (-8.0f, 8.0f);
    std::vector<float> left (48000), right (48000);
    for (size_t i = 0; i < left.size(); ++i)
    {
        // Every thousandth sample is up to 100 times louder, reaching 800, to test sudden peaks
        // against a gain that is still recovering.
        left[i] = noise (random) * (i % 1000 == 0 ? 100.0f : 1.0f);
        right[i] = 0.3f * noise (random);
    }

    f.run (left, right);
    for (size_t i = 0; i < left.size(); ++i)
    {
        ASSERT_LE (std::abs (left[i]), Limiter::ceiling * (1.0f + 1e-6f)) << i;
        // In mono the right vector was never processed and still holds its raw noise.
        if (c.channels == 2)
        {
            ASSERT_LE (std::abs (right[i]), Limiter::ceiling * (1.0f + 1e-6f)) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Modes, LimiterCeiling,
                          ::testing::Values (CeilingCase { safe, false, 2 }, CeilingCase { safe, true, 2 },
                                             CeilingCase { aggro, false, 2 }, CeilingCase { aggro, true, 2 },
                                             CeilingCase { safe, false, 1 }, CeilingCase { aggro, false, 1 }));

// A loud left channel and a quiet right one: linked stereo lowers both by the
// same gain, dual mono only the left.
TEST (Limiter, StereoLinksTheChannelsAndDualMonoDoesNot)
{
    for (bool dualMono : { false, true })
    {
        LimiterFixture f (safe, dualMono, 2);
        std::vector<float> left (256, 2.0f), right (256, 0.1f);
        f.run (left, right);

        // The constant 2.0 needs a gain of ceiling / 2, which linked stereo also applies to the
        // quiet 0.1.
        EXPECT_NEAR (left.back(), Limiter::ceiling, 1e-6f);
        EXPECT_NEAR (right.back(), dualMono ? 0.1f : 0.1f * Limiter::ceiling / 2.0f, 1e-6f) << (dualMono ? "dual mono" : "stereo");
    }
}

// After one loud sample the gain recovers as g' = r g + (1 - r) with
// r = exp(-1 / (rate x release)): 0.15 s for "Safe", 0.01 s for "Aggro".
TEST (Limiter, GainRecoversWithTheModesReleaseCoefficient)
{
    struct Case
    {
        int mode;
        double releaseSeconds;
    };
    for (auto c : { Case { safe, 0.15 }, Case { aggro, 0.01 } })
    {
        LimiterFixture f (c.mode, false, 1);
        // The first sample sets the gain to ceiling / 2 and the second shows it one release step
        // later.
        std::vector<float> x { 2.0f, 0.5f, 0.5f }, unused (3);
        f.run (x, unused);

        const auto g0 = Limiter::ceiling / 2.0f;
        const auto g1 = x[1] / 0.5f;
        // Follows from 1 - g1 = r (1 - g0). The expected r is exp(-1 / 7200), about 0.99986, for
        // Safe and exp(-1 / 480), about 0.99792, for Aggro.
        const auto r = (1.0 - g1) / (1.0 - g0);
        EXPECT_NEAR (r, std::exp (-1.0 / (rate * c.releaseSeconds)), 1e-4) << c.mode;
    }
}

// Both modes start from the same gain and recover to the same 99 %, so the sample counts relate as
// the release times, 0.15 / 0.01 = 15.
TEST (Limiter, AggroRecoversAboutFifteenTimesFasterThanSafe)
{
    auto samplesToRecover = [] (int mode)
    {
        LimiterFixture f (mode, false, 2);
        std::vector<float> left (48000, 0.5f), right (48000, 0.0f);
        left[0] = 4.0f;
        f.run (left, right);

        for (size_t i = 1; i < left.size(); ++i)
            if (left[i] >= 0.5f * 0.99f)
                return (double) i;
        // Returned if the level never recovers. Safe needs at most about 7200 x ln(100), or 33,200
        // samples, so 48000 leaves room.
        return (double) left.size();
    };

    const auto ratio = samplesToRecover (safe) / samplesToRecover (aggro);
    EXPECT_GT (ratio, 13.0);
    EXPECT_LT (ratio, 17.0);
}

TEST (Limiter, FadesInWhenSwitchedOnAndGoesInactiveWhenOff)
{
    LimiterFixture f (off, false, 2);
    EXPECT_FALSE (f.limiter.isActive());

    f.limiter.setMode (rate, safe, false, 2);
    EXPECT_TRUE (f.limiter.isActive());
    EXPECT_TRUE (f.limiter.isRampMoving());

    // Fading in: the first samples are barely limited.
    std::vector<float> left (2048, 2.0f), right (2048, 2.0f);
    f.run (left, right);
    EXPECT_GT (left[0], 1.9f);
    EXPECT_NEAR (left.back(), Limiter::ceiling, 1e-6f);
    EXPECT_FALSE (f.limiter.isRampMoving());

    f.limiter.setMode (rate, off, false, 2);
    EXPECT_TRUE (f.limiter.isActive()); // still fading out
    std::fill (left.begin(), left.end(), 2.0f);
    std::fill (right.begin(), right.end(), 2.0f);
    f.run (left, right);
    EXPECT_FALSE (f.limiter.isActive());
    // Exact equality, because a limiter that has faded out must leave the samples untouched.
    EXPECT_EQ (left.back(), 2.0f);
}

TEST (Limiter, ChannelModeChangeBlendsWithoutAJump)
{
    LimiterFixture f (safe, false, 2);
    std::vector<float> left (4800, 2.0f), right (4800, 0.1f);
    // Settles the linked gain first, so the change below starts from a known value.
    f.run (left, right);

    f.limiter.setMode (rate, safe, true, 2);
    EXPECT_TRUE (f.limiter.isRampMoving());
    std::fill (left.begin(), left.end(), 2.0f);
    std::fill (right.begin(), right.end(), 0.1f);
    f.run (left, right);

    // The quiet channel's own gain takes over the linked gain and releases from
    // there, while the output blends from linked to own over 0.023 s.
    const auto steps = (int) std::floor (rate * (double) 0.023f);
    const auto linked = Limiter::ceiling / 2.0f;
    const auto release = std::exp (-1.0 / (rate * 0.15));
    auto ownGain = [&] (int i) { return (float) (1.0 - (1.0 - linked) * std::pow (release, i + 1)); };

    EXPECT_NEAR (right[0], 0.1f * linked, 1e-4f);
    // With 1104 steps the middle is sample 552, where the own gain has weight 553 / 1104, just
    // over one half.
    const auto mid = steps / 2;
    const auto w = (float) (mid + 1) / (float) steps;
    EXPECT_NEAR (right[(size_t) mid], 0.1f * ((1.0f - w) * linked + w * ownGain (mid)), 1e-4f);
    // The blend is long over here, but the own gain is still releasing: exp(-4800 / 7200) leaves
    // about 51 % of the way to go.
    EXPECT_NEAR (right.back(), 0.1f * ownGain ((int) right.size() - 1), 1e-4f);
    EXPECT_NEAR (left.back(), Limiter::ceiling, 1e-6f);
    for (size_t i = 1; i < right.size(); ++i)
        ASSERT_LT (std::abs (right[i] - right[i - 1]), 0.001f) << i;
}
} // namespace
