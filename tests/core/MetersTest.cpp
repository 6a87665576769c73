#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace
{
using Processor = BrelkTalveAudioProcessor;
using Meters = LevelMeters;

TEST (Meters, LedLevelFollowsTheCurve)
{
    struct Case
    {
        float envelope, led, tolerance;
    };
    const Case cases[] = {
        { 2.0f, 1.0f, 0.0f },       // above 0 dB the LED stays full
        { 1.0f, 1.0f, 1e-6f },      // 0 dB
        { 0.0630957f, 0.5f, 1e-4f }, // -24 dB: where the two lines meet
        { 0.1f, 0.580f, 0.001f },   // -20 dB
        { 0.01f, 0.357f, 0.001f },  // -40 dB
        { 0.001f, 0.179f, 0.001f }, // -60 dB
        { 0.0001f, 0.0f, 0.0f },    // -80 dB
        { 0.00001f, 0.0f, 0.0f },
        { 0.0f, 0.0f, 0.0f },
        { -1.0f, 0.0f, 0.0f },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (Meters::ledLevelFromEnvelope (c.envelope), c.led, c.tolerance) << c.envelope;
}

TEST (Meters, FallCoefficientIsPerBlockAndCached)
{
    Processor processor;
    struct Case
    {
        double rate;
        int samples;
        float expected;
    };
    const Case cases[] = {
        { 44100.0, 441, std::exp (-0.1f) },
        { 48000.0, 4800, std::exp (-1.0f) },
        { 44100.0, 441, std::exp (-0.1f) }, // from the cache after a change
        { 1.0, 512, 1.0f },
        { 48000.0, 0, 1.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (processor.meters.meterDecayCoefficient (c.rate, c.samples), c.expected, 1e-6f) << c.rate << " / " << c.samples;
}

TEST (Meters, EnvelopeRisesAtOnceAndFallsByTheCoefficient)
{
    struct Case
    {
        float envelope, peak, coefficient, expected;
    };
    const Case cases[] = {
        { 0.0f, 0.5f, 0.9f, 0.5f },
        { 0.2f, 0.5f, 0.9f, 0.5f },
        { 0.5f, 0.1f, 0.9f, 0.46f },
        { 0.5f, -3.0f, 0.9f, 0.45f },
        { 0.5f, std::numeric_limits<float>::infinity(), 0.9f, 0.45f },
        { 0.5f, 0.0f, 1.0f, 0.5f },
    };

    for (const auto& c : cases)
    {
        auto envelope = c.envelope;
        float led = -1.0f;
        Meters::updateMeterEnvelope (envelope, led, c.peak, c.coefficient);
        EXPECT_NEAR (envelope, c.expected, 1e-6f) << c.envelope << " with peak " << c.peak;
        EXPECT_EQ (led, Meters::ledLevelFromEnvelope (envelope));
    }
}

// The meter timer is driven by hand: each tick pretends the last audio block
// ended `gap` seconds ago and the previous tick was `tickAgo` seconds ago.
struct MeterFixture : ::testing::Test
{
    void SetUp() override
    {
        h.prepare();
        std::mt19937 random (1);
        std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
        h.render (2048, [&] (int, int) { return noise (random); }, 512);
        p.meters.updateTimerRate(); // what the next poller tick would do
    }

    void tick (double gap, double tickAgo)
    {
        const auto now = Meters::nowSeconds();
        p.meters.lastAudioBlockTime = now - gap;
        p.meters.lastMeterTickTime = now - tickAgo;
        p.meters.timerCallback();
    }

    ProcessorHarness h;
    Processor& p = *h.processor;
};

TEST_F (MeterFixture, FullScaleNoiseLightsTheMetersAndStartsTheTimer)
{
    EXPECT_GT (p.inputLedLevel.load(), 0.98f);
    EXPECT_GT (p.outputLedLevel.load(), 0.7f);
    EXPECT_TRUE (p.meters.metersActive.load());
    EXPECT_EQ (p.meters.getTimerRateHz(), 30);
}

TEST_F (MeterFixture, MetersHoldWhileBlocksArrive)
{
    const auto envelope = p.meters.inputEnvelope.load();
    p.hostIsPlaying = true;

    tick (0.03, 1.0 / 30.0);
    EXPECT_EQ (p.meters.inputEnvelope.load(), envelope);
    EXPECT_TRUE (p.hostIsPlaying.load());
    EXPECT_EQ (p.meters.getTimerRateHz(), 30);
}

TEST_F (MeterFixture, MetersFallWithTheTimersTimeConstant)
{
    const auto envelope = p.meters.inputEnvelope.load();

    tick (0.1, 0.1);
    EXPECT_NEAR (p.meters.inputEnvelope.load(), envelope * std::exp (-0.1f / 0.15f), 0.002f * envelope);

    // A long pause between ticks falls by at most 0.15 s worth.
    const auto before = p.meters.inputEnvelope.load();
    tick (1.0, 2.0);
    EXPECT_NEAR (p.meters.inputEnvelope.load(), before * std::exp (-1.0f), 0.002f * before);
}

TEST_F (MeterFixture, StoppedAudioClearsPlayingAfterAFifthOfASecond)
{
    p.hostIsPlaying = true;
    tick (0.1, 1.0 / 30.0);
    EXPECT_TRUE (p.hostIsPlaying.load());
    tick (0.25, 1.0 / 30.0);
    EXPECT_FALSE (p.hostIsPlaying.load());
}

// From full scale at 30 ticks a second the LED reads 0 after about 1.4 s of fall
// (-80 dB) and the meters go silent, and the timer stops, after about 1.73 s (-100 dB).
TEST_F (MeterFixture, MetersComeToRestAndTheTimerStops)
{
    p.meters.inputEnvelope = 1.0f;
    p.meters.outputEnvelope = 1.0f;
    const auto tickSeconds = 1.0 / 30.0;

    int ledDarkAfter = -1, silentAfter = -1;
    for (int t = 1; t <= 120 && silentAfter < 0; ++t)
    {
        tick (0.05 + t * tickSeconds, tickSeconds);
        if (ledDarkAfter < 0 && juce::exactlyEqual (p.outputLedLevel.load(), 0.0f))
            ledDarkAfter = t;
        if (! p.meters.metersActive.load())
            silentAfter = t;
    }

    EXPECT_NEAR (ledDarkAfter * tickSeconds, 0.15 * std::log (1.0e4), 2 * tickSeconds);
    EXPECT_NEAR (silentAfter * tickSeconds, 0.15 * std::log (1.0e5), 2 * tickSeconds);
    EXPECT_EQ (p.meters.inputEnvelope.load(), 0.0f);
    EXPECT_EQ (p.inputLedLevel.load(), 0.0f);
    EXPECT_EQ (p.meters.getTimerRateHz(), 0);
}

// A block that finds the meters active posts nothing; a new block after rest
// activates them again.
TEST_F (MeterFixture, MetersWakeAgainWithTheNextLoudBlock)
{
    p.meters.inputEnvelope = 0.0f;
    p.meters.outputEnvelope = 0.0f;
    tick (1.0, 1.0 / 30.0);
    ASSERT_FALSE (p.meters.metersActive.load());

    h.render (256, testSignal);
    EXPECT_TRUE (p.meters.metersActive.load());
    EXPECT_TRUE (p.rateCheckPending.load());
}
} // namespace
