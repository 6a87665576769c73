// Where a moment of the monotonic clock lies on the events' clock, learnt from the
// presses handled: the quickest handling tells, a late one does not pull the estimate
// back however late, a wrap of the events' clock is told by its size, and the wall
// clock counts only where the events follow it.

#include "ui/dialogs/EventClock.h"

#include <gtest/gtest.h>

namespace
{
struct EventClockTest : ::testing::Test
{
    EventClockTest() { startAfresh(); }

    void startAfresh()
    {
        clock.useClocks ([this] { return local; }, [this] { return (juce::int64) (local + wallAhead); });
    }

    // An event made `lateMs` before now, on an events' clock running `aheadMs` ahead.
    void handle (double aheadMs, double lateMs) { clock.observe ((juce::int64) (local - lateMs + aheadMs)); }

    std::optional<juce::int64> placed() const { return clock.toEventTime (local); }
    juce::int64 ahead (double ms) const { return (juce::int64) (local + ms); }

    double local = 50000.0;
    double wallAhead = 1.7e12;
    EventClock clock;
};

TEST_F (EventClockTest, TheQuickestHandledEventPlacesTheClock)
{
    EXPECT_FALSE (placed().has_value()) << "nothing seen yet";

    handle (8000.0, 40.0);
    handle (8000.0, 0.0);
    handle (8000.0, 900.0); // waited while the editor was busy
    EXPECT_EQ (placed(), ahead (8000.0));
}

TEST_F (EventClockTest, SinksNoFasterThanRealClocksDrift)
{
    handle (8000.0, 0.0);
    local += 30000.0;
    EXPECT_EQ (placed(), ahead (8000.0 - 30000.0 * EventClock::sinkPerMs));

    // Four hours without a press move a placed moment by well under a fade.
    local += 4.0 * 3600.0 * 1000.0;
    EXPECT_GT (*placed(), ahead (8000.0 - 500.0));

    handle (7990.0, 0.0);
    EXPECT_EQ (placed(), ahead (7990.0)) << "a slower events' clock is followed";
}

// A busy editor makes presses wait seconds; a wrap moves the events' clock back by 2^32 ms.
TEST_F (EventClockTest, AWrapIsToldByItsSizeAndNeverByALongWait)
{
    constexpr auto wrapMs = EventClock::wrapMs;

    handle (8000.0, 0.0);
    for (const auto waitedMs : { 1900.0, 2100.0, 3000.0, 10000.0, 60000.0, 3600000.0 })
    {
        SCOPED_TRACE (waitedMs);
        handle (8000.0, waitedMs);
        EXPECT_EQ (placed(), ahead (8000.0)) << "a press that only waited changes nothing";
    }

    // The first press after a wrap places the clock at once, even one that waited.
    handle (8000.0 - wrapMs, 3000.0);
    EXPECT_EQ (placed(), ahead (8000.0 - wrapMs)) << "back by a wrap";
    handle (8000.0 - wrapMs, 0.0);
    EXPECT_EQ (placed(), ahead (8000.0 - wrapMs));

    handle (8000.0, 0.0);
    EXPECT_EQ (placed(), ahead (8000.0)) << "forward";
}

TEST_F (EventClockTest, AWallClockStepCountsOnlyWhereTheEventsFollowTheWallClock)
{
    for (const auto follows : { false, true })
    {
        for (const auto step : { 3000.0, -3000.0, 3600000.0 })
        {
            SCOPED_TRACE (juce::String (follows ? "events follow the wall clock, " : "") + juce::String (step));
            startAfresh();
            clock.eventsFollowWallClock = follows;
            handle (8000.0, 0.0);
            wallAhead += step;
            if (! follows)
            {
                EXPECT_EQ (placed(), ahead (8000.0));
                continue;
            }
            EXPECT_FALSE (placed().has_value());
            handle (8000.0 + step, 0.0);
            EXPECT_EQ (placed(), ahead (8000.0 + step));
        }
    }
}

TEST (EventClockSharing, AnEditorOpenedLaterStartsFromWhatTheProcessLearnt)
{
    const auto nowMs = juce::Time::getMillisecondCounterHiRes();
    {
        EventClock first;
        first.observe ((juce::int64) nowMs + 1000000000);
    }
    EventClock later;
    const auto placed = later.toEventTime (nowMs);
    ASSERT_TRUE (placed.has_value());
    EXPECT_NEAR ((double) *placed, nowMs + 1000000000, 1000.0);
}
} // namespace
