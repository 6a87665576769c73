/*
 * Measures a filter stage from the outside by feeding it generated signals and comparing the
 * output with a formula or with the input itself. A fixture prepares the stage, then pushes a
 * generator through it in sub-blocks, and the tests inspect the returned samples of channel 0.
 * Filter and ramp state carries over from one run to the next, so a test can settle the stage,
 * change its targets and watch the transition. The cases cover steady gain, the on/off rule,
 * fades, ramp activity and non-finite settings.
 */
#include "core/FilterPlacementStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
// The filters alone: the drive stages are left unprepared, so they pass the
// signal unchanged, and the input gain is a steady 1.
struct FilterFixture
{
    // The ramp length is set to zero before the gain, so the gain is 1 from the first sample and
    // exact comparisons with the input are possible.
    FilterFixture (double rate, float hpfHz, float lpfHz, bool isPost = false) : sampleRate (rate)
    {
        const juce::dsp::ProcessSpec spec { rate, 128, 2 };
        inputGain.prepare (spec);
        inputGain.setRampDurationSeconds (0.0);
        inputGain.setGainLinear (1.0f);
        stage.prepare (rate, 128, hpfHz, lpfHz, isPost);
    }

    // Runs the generator through the stage in sub-blocks and returns channel 0.
    std::vector<float> run (int total, const std::function<float (int)>& input, int subBlock = 128)
    {
        std::vector<float> out;
        juce::AudioBuffer<float> buffer (2, subBlock);
        for (int start = 0; start < total; start += subBlock)
        {
            // The last sub-block may be short: 4800 samples in blocks of 128 leave 64 for the end.
            // The stage then gets a block trimmed to that length, so stale samples in the buffer
            // are neither processed nor collected.
            const auto length = juce::jmin (subBlock, total - start);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < length; ++i)
                    buffer.setSample (c, i, input (start + i));

            stage.process (juce::dsp::AudioBlock<float> (buffer).getSubBlock (0, (size_t) length), inputGain, pre, post);
            for (int i = 0; i < length; ++i)
                out.push_back (buffer.getSample (0, i));
        }
        return out;
    }

    double sampleRate;
    juce::dsp::Gain<float> inputGain;
    DriveStage pre, post;
    FilterPlacementStage stage;
};

// Peak of a sine, taken from its mean square: a peak of 0.5 has a mean square of 0.125, which
// doubled and rooted gives 0.5 again. This holds over whole periods, and `from` must be below the
// size or the division is by zero.
float amplitude (const std::vector<float>& v, size_t from)
{
    double sum = 0.0;
    for (auto i = from; i < v.size(); ++i)
        sum += (double) v[i] * v[i];
    return (float) std::sqrt (2.0 * sum / (double) (v.size() - from));
}

// Gain of the second-order state-variable filter with R2 = 1 / 0.707 (bilinear,
// prewarped at the cutoff): Ω = tan(πf/rate) / tan(πfc/rate).
double designGain (bool highPass, double hz, double cutoff, double rate)
{
    // At the cutoff w is 1, the first term under the root vanishes and both filter types give 1 /
    // r2 = 0.707.
    const auto w = std::tan (juce::MathConstants<double>::pi * hz / rate) / std::tan (juce::MathConstants<double>::pi * cutoff / rate);
    const auto r2 = 1.0 / 0.707;
    const auto lowPass = 1.0 / std::sqrt ((1.0 - w * w) * (1.0 - w * w) + r2 * r2 * w * w);
    return highPass ? lowPass * w * w : lowPass;
}

struct GainCase
{
    bool highPass;
    double rate;
    // The setting goes to the stage, while the cutoff goes to the formula. They differ where the
    // cap applies: 0.49 x 22050 = 10804.5 for a setting of 15000.
    float setting;   // hpfHz or lpfHz
    double cutoff;   // what the filter should run at
    double testHz;
};

TEST (FilterPlacement, GainMatchesTheDesignAtAndAroundTheCutoff)
{
    const GainCase cases[] = {
        { false, 48000.0, 1000.0f, 1000.0, 500.0 },
        { false, 48000.0, 1000.0f, 1000.0, 1000.0 },
        { false, 48000.0, 1000.0f, 1000.0, 2000.0 },
        { false, 48000.0, 1000.0f, 1000.0, 8000.0 },
        { true, 48000.0, 200.0f, 200.0, 100.0 },
        { true, 48000.0, 200.0f, 200.0, 200.0 },
        { true, 48000.0, 200.0f, 200.0, 400.0 },
        { true, 44100.0, 10.0f, 10.0, 10.0 },
        { false, 44100.0, 20000.0f, 20000.0, 20000.0 },
        // Both cutoffs are capped at 0.49 x rate: at 32 kHz a high-pass of 20 kHz
        // used to sit above Nyquist and blow up.
        { false, 32000.0, 20000.0f, 15680.0, 15680.0 },
        { true, 32000.0, 20000.0f, 15680.0, 15680.0 },
        { true, 32000.0, 20000.0f, 15680.0, 4000.0 },
        { true, 22050.0, 15000.0f, 10804.5, 5000.0 },
    };

    for (const auto& c : cases)
    {
        // The filter not under test gets 0 or 20001, the values that switch it off, so the
        // measured gain belongs to one filter.
        FilterFixture f (c.rate, c.highPass ? c.setting : 0.0f, c.highPass ? 20001.0f : c.setting);
        // Two seconds are run and the second one is measured, after the start-up transient. With
        // test frequencies in whole hertz, that second holds whole periods.
        const auto total = (int) c.rate * 2;
        const auto out = f.run (total, [&] (int i) { return 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * c.testHz * i / c.rate); });

        const auto expected = 0.5 * designGain (c.highPass, c.testHz, c.cutoff, c.rate);
        // The fixed 1e-4 matters for strongly damped cases: 8000 Hz through the 1000 Hz low-pass
        // leaves about 0.0064, of which 1 % is only 0.00006.
        EXPECT_NEAR (amplitude (out, (size_t) total / 2), expected, 0.01 * expected + 1e-4)
            << (c.highPass ? "high-pass " : "low-pass ") << c.setting << " Hz at " << c.rate << ", measured at " << c.testHz;
    }
}

// The cases sit on both sides of the rounding: 9.4 becomes 9 and is off, 9.5 becomes 10 and is on,
// 20000.6 becomes 20001 and is off, 20000.4 becomes 20000 and is on.
TEST (FilterPlacement, OnOffRuleRoundsTheSetting)
{
    struct Case
    {
        float hpfHz, lpfHz;
        bool anyOn;
    };
    const Case cases[] = {
        { 0.0f, 20001.0f, false },
        { 9.4f, 20000.6f, false },
        { 9.5f, 20001.0f, true },
        { 0.0f, 20000.4f, true },
    };

    for (const auto& c : cases)
    {
        FilterFixture f (48000.0, c.hpfHz, c.lpfHz);
        // Noise spreads over the whole spectrum, so even a filter at the edge of the range changes
        // some samples. The fixed seed repeats the same input for each case.
        std::mt19937 random (5);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        std::vector<float> input (4800);
        for (auto& x : input)
            x = noise (random);

        const auto out = f.run ((int) input.size(), [&] (int i) { return input[(size_t) i]; });
        bool identical = true;
        for (size_t i = 0; i < input.size(); ++i)
            identical = identical && juce::exactlyEqual (out[i], input[i]);

        EXPECT_EQ (identical, ! c.anyOn) << c.hpfHz << " / " << c.lpfHz;
    }
}

// Switching a filter off blends it out (high-pass over 0.04 s, low-pass over
// 0.02 s) rather than dropping it, and the output is the input once it has.
TEST (FilterPlacement, SwitchingAFilterOffFadesItOut)
{
    struct Case
    {
        bool highPass;
        double seconds;
    };
    for (auto c : { Case { true, 0.04 }, Case { false, 0.02 } })
    {
        const double rate = 48000.0;
        FilterFixture f (rate, c.highPass ? 2000.0f : 0.0f, c.highPass ? 20001.0f : 200.0f);
        auto sine = [] (int i) { return 0.5f * std::sin (0.05f * (float) i); };
        // Lets the filter settle before the switch. The next run restarts its index at 0, so its
        // generator adds 4800 to continue the sine without a jump.
        f.run (4800, sine, 32);

        f.stage.updateFilterTargets ((float) rate, 0.0f, 20001.0f);
        const auto fade = (int) std::floor (c.seconds * rate);
        const auto out = f.run (fade + 256, [&] (int i) { return sine (4800 + i); }, 32);

        // Halfway through the fade, at sample 960 for the high-pass, the output must still differ
        // from the input; a filter dropped at once would fail here.
        EXPECT_GT (std::abs (out[(size_t) fade / 2] - sine (4800 + fade / 2)), 1e-3f);
        // One sub-block of margin after the fade, then exact equality.
        for (int i = fade + 32; i < fade + 256; ++i)
            ASSERT_EQ (out[(size_t) i], sine (4800 + i)) << (c.highPass ? "high-pass" : "low-pass");
    }
}

// The on/off fade moves sample by sample: a low sine under a filter that fades
// out steps no more than the sine itself does.
TEST (FilterPlacement, FadesAFilterOutWithoutAZipper)
{
    struct Case
    {
        const char* name;
        float hpfHz, lpfHz;
    };
    for (auto c : { Case { "high-pass", 2000.0f, 20001.0f }, Case { "low-pass", 0.0f, 10.0f } })
    {
        const double rate = 48000.0;
        FilterFixture f (rate, c.hpfHz, c.lpfHz);
        auto sine = [] (int i)
        { return 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 60.0 * i / 48000.0); };
        f.run (9600, sine, 32);

        f.stage.updateFilterTargets ((float) rate, 0.0f, 20001.0f);
        const auto out = f.run (
            4800, [&] (int i)
            { return sine (9600 + i); },
            32);

        // Largest step of the sine between samples, about 0.0039, so the limit is about 0.0047. A
        // low-pass fade moved once per 32-sample block would take 30 steps of up to about 0.017
        // and fail.
        const auto sineStep = 0.5 * juce::MathConstants<double>::twoPi * 60.0 / 48000.0;
        for (size_t i = 1; i < out.size(); ++i)
            ASSERT_LE (std::abs (out[i] - out[i - 1]), 1.2 * sineStep) << c.name << ", sample " << i;
    }
}

// Repeating the current settings must not start a ramp. After a real change, of cutoff or of
// placement, 1440 samples (30 ms) must be enough for it to finish.
TEST (FilterPlacement, RampsMoveOnlyAfterAChange)
{
    FilterFixture f (48000.0, 100.0f, 5000.0f);
    EXPECT_FALSE (f.stage.isRampMoving());

    f.stage.updateFilterTargets (48000.0f, 100.0f, 5000.0f);
    EXPECT_FALSE (f.stage.isRampMoving());

    f.stage.updateFilterTargets (48000.0f, 300.0f, 5000.0f);
    EXPECT_TRUE (f.stage.isRampMoving());
    f.run (1440, [] (int) { return 0.0f; }, 32);
    EXPECT_FALSE (f.stage.isRampMoving());

    f.stage.setPlacement (true, f.pre, f.post);
    EXPECT_TRUE (f.stage.isRampMoving());
    f.run (1440, [] (int) { return 0.0f; }, 32);
    EXPECT_FALSE (f.stage.isRampMoving());
}

// A NaN that reached the filter state would show up in the output, and since NaN equals nothing,
// the exact comparison would fail.
TEST (FilterPlacement, NonFiniteSettingsCountAsOff)
{
    FilterFixture f (48000.0, 0.0f, 20001.0f);
    f.stage.updateFilterTargets (48000.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity());
    const auto out = f.run (2048, [] (int i) { return 0.01f * (float) (i % 7); });
    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ (out[(size_t) i], 0.01f * (float) (i % 7));
}
} // namespace
