/*
 * Steps SimpleVUMeter by hand with a fixed tick and checks how its shown level follows the source.
 * The meter pulls its input through two callbacks, one for the level and one for transport
 * activity, which the fixture ties to plain fields. A test changes those fields, calls tick() and
 * reads the level, hold time, quiet count and last painted level. Mouse handling and the bar
 * gradient are tested without the fixture.
 */
#include "LookTestSupport.h"
#include "ui/look/SimpleVUMeter.h"

#include <cmath>
#include <limits>

namespace
{
class MeterTest : public ::testing::Test
{
protected:
    MeterTest()
    {
        meter.clock = clock.function();
        meter.setSize (8, 176);
        meter.setVisible (true);
        // The callbacks read the fields anew at each update, so a test only assigns level or
        // playing to change the input.
        meter.setSources ([this] { return level; }, [this] { return playing; });
    }

    void tick()
    {
        // Whole-number division makes this 16 ms, not 16.67, which is why the limits below use
        // 0.016 s.
        clock.now += 1000 / 60;
        meter.update();
    }

    lookTest::ManualClock clock;
    SimpleVUMeter meter;
    float level = 0.0f;
    bool playing = true;
};

TEST_F (MeterTest, RiseIsSlewLimited)
{
    level = 1.0f;
    float previous = 0.0f;

    for (int i = 0; i < 10; ++i)
    {
        tick();
        // At 24 per second a tick of 0.016 s may add at most 0.384, so the jump to 1 is spread
        // over several ticks. The small extra absorbs float rounding.
        EXPECT_LE (meter.displayLevel - previous, 24.0f * 0.016f + 1.0e-5f);
        EXPECT_GE (meter.displayLevel, previous);
        previous = meter.displayLevel;
    }

    EXPECT_GT (meter.displayLevel, 0.95f);
}

TEST_F (MeterTest, DropHoldsThenFallsSlowly)
{
    level = 1.0f;
    // Sixty ticks are 960 ms, enough for the level to settle before the drop is measured.
    for (int i = 0; i < 60; ++i)
        tick();
    ASSERT_NEAR (meter.displayLevel, 1.0f, 1.0e-3f);
    const auto peak = meter.displayLevel;

    level = 0.0f;
    for (int i = 0; i < 6; ++i) // 6 x 16 ms stays inside the 0.1 s hold
    {
        tick();
        EXPECT_FLOAT_EQ (meter.displayLevel, peak) << i;
    }

    float previous = meter.displayLevel;
    for (int i = 0; i < 30; ++i)
    {
        tick();
        // The fall is limited to 5 per second, or 0.08 per tick, far slower than the rise.
        EXPECT_LE (previous - meter.displayLevel, 5.0f * 0.016f + 1.0e-5f);
        previous = meter.displayLevel;
    }

    EXPECT_LT (meter.displayLevel, peak);
}

struct BadLevelCase
{
    float value;
};

TEST_F (MeterTest, NonFiniteLevelsFallAsSilence)
{
    for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                      -std::numeric_limits<float>::infinity()})
    {
        // Starts each case from the same finite level with no hold left, so the fall must show on
        // the very first tick. A bad value kept from one case would otherwise spoil the next.
        meter.displayLevel = 0.5f;
        meter.holdSeconds = 0.0f;
        level = bad;
        tick();
        EXPECT_TRUE (std::isfinite (meter.displayLevel));
        EXPECT_LT (meter.displayLevel, 0.5f) << bad;
    }
}

TEST_F (MeterTest, QuietInputWithoutTransportCountsAsSilence)
{
    playing = false;
    // Not zero, but below the quiet threshold. With the transport stopped it must be treated as
    // silence.
    level = 0.0004f;

    // The first tick after the sources are set already starts from the quiet count.
    tick();
    // The count begins at 3 and stays there, so a meter that has just been connected shows nothing
    // for quiet input, not even for its first ticks.
    EXPECT_EQ (meter.inactiveTicks, 3);
    EXPECT_FLOAT_EQ (meter.displayLevel, 0.0f);

    // After activity the count restarts and the third quiet tick is silent.
    playing = true;
    // The level is unchanged; the running transport alone clears the count and lets the quiet
    // signal show.
    tick();
    EXPECT_EQ (meter.inactiveTicks, 0);
    EXPECT_GT (meter.displayLevel, 0.0f);
    playing = false;
    meter.holdSeconds = 0.0f;
    tick();
    EXPECT_EQ (meter.inactiveTicks, 1);
    tick();
    EXPECT_EQ (meter.inactiveTicks, 2);
    const auto before = meter.displayLevel;
    // Clears the hold once more, so that a fall on the third quiet tick cannot be hidden by it.
    meter.holdSeconds = 0.0f;
    tick();
    EXPECT_EQ (meter.inactiveTicks, 3);
    EXPECT_LT (meter.displayLevel, before);
}

// The meter asks for a repaint exactly when it records a new painted level.
TEST_F (MeterTest, RepaintsOnlyOnVisibleChange)
{
    tick(); // the first step after the sources are set always draws
    // Kept as the reference for the silent ticks; an equal value afterwards means no repaint was
    // asked for.
    const auto painted = meter.lastPaintedLevel;
    tick(); // silent and steady: nothing to draw
    tick();
    EXPECT_EQ (meter.lastPaintedLevel, painted);

    level = 0.01f;
    tick(); // crosses the quiet threshold
    EXPECT_NE (meter.lastPaintedLevel, painted);
    EXPECT_EQ (meter.lastPaintedLevel, meter.displayLevel);
}

TEST_F (MeterTest, HiddenMeterKeepsItsLevelAndRestartsItsClock)
{
    level = 0.8f;
    for (int i = 0; i < 10; ++i)
        tick();
    const auto shown = meter.displayLevel;

    meter.setVisible (false);
    // Five seconds pass while hidden. The update still records the time, so the first step after
    // showing the meter again does not count the whole gap as elapsed time.
    clock.advance (5000);
    meter.update();
    EXPECT_FLOAT_EQ (meter.displayLevel, shown);
    EXPECT_EQ (meter.lastTickMs, clock.now);
}

TEST_F (MeterTest, DetachingEmptiesAndResets)
{
    level = 0.8f;
    tick();
    meter.detachSources();
    EXPECT_FALSE (meter.levelSource);
    EXPECT_FALSE (meter.activitySource);
    EXPECT_EQ (meter.lastTickMs, 0u);
    EXPECT_EQ (meter.inactiveTicks, 3);
    EXPECT_FLOAT_EQ (meter.displayLevel, 0.0f);
    // No shown level can be -1, so the first update with new sources differs from it and paints.
    EXPECT_FLOAT_EQ (meter.lastPaintedLevel, -1.0f);

    meter.update(); // no source: nothing moves
    // The time stays at 0 although the clock is far beyond it, which shows that the update left
    // before taking a reading.
    EXPECT_EQ (meter.lastTickMs, 0u);
}

TEST (MeterLook, IgnoresTheMouse)
{
    SimpleVUMeter meter;
    meter.setSize (8, 100);
    EXPECT_FALSE (meter.hitTest (4, 50));
    // Both start as true, so a false afterwards must have been written by the meter.
    bool clicksSelf = true, clicksChildren = true;
    meter.getInterceptsMouseClicks (clicksSelf, clicksChildren);
    EXPECT_FALSE (clicksSelf);
    EXPECT_FALSE (clicksChildren);
}

struct GradientCase
{
    float height;
    double redStop, whiteStop;
};

TEST (MeterLook, GradientStopsSitAtEightAndTwentyFourPixels)
{
    // The stops are 8 and 24 pixels divided by the height, limited to 1. At 16 pixels that is 0.5
    // and 24 / 16 = 1.5, held at 1; at 6 pixels both end up at 1.
    for (const auto& c :
         {GradientCase{176.0f, 8.0 / 176.0, 24.0 / 176.0}, GradientCase{16.0f, 0.5, 1.0}, GradientCase{6.0f, 1.0, 1.0}})
    {
        const auto gradient = SimpleVUMeter::barGradient (8.0f, c.height, 0.5f);
        bool redFound = false, whiteFound = false;

        for (int i = 0; i < gradient.getNumColours(); ++i)
        {
            const auto position = gradient.getColourPosition (i);
            const auto colour = gradient.getColour (i);
            // Searches all stops by position and red channel, as two of them can share a position
            // and their index is not fixed.
            redFound |= std::abs (position - c.redStop) < 1.0e-4 && colour.getRed() == 0xC0;
            whiteFound |= std::abs (position - c.whiteStop) < 1.0e-4 && colour.getRed() == 0xFF;
        }

        EXPECT_TRUE (redFound) << c.height;
        EXPECT_TRUE (whiteFound) << c.height;
    }

    // Strength: 0.18 at silence, 1 at full scale.
    EXPECT_NEAR (SimpleVUMeter::barGradient (8.0f, 100.0f, 0.0f).getColour (0).getFloatAlpha(), 0.18f, 0.01f);
    EXPECT_NEAR (SimpleVUMeter::barGradient (8.0f, 100.0f, 1.0f).getColour (0).getFloatAlpha(), 1.0f, 0.01f);
}
} // namespace
