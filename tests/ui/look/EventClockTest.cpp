// Where a moment of the monotonic clock lies on the events' clock, learnt from the
// presses and releases handled: the quickest handling tells, a late one does not pull
// the estimate back, and a wall-clock step makes it start over from the wall clock.

#include "ui/look/EventClock.h"

#include <gtest/gtest.h>

namespace
{
struct EventClockTest : ::testing::Test
{
    EventClockTest()
    {
        clock.localClock = [this]
        { return local; };
        clock.wallClock = [this]
        { return wall(); };
    }

    // An event made `lateMs` before now, on an events' clock running `aheadMs` ahead.
    void handle (double aheadMs, double lateMs) { clock.observe ((juce::int64) (local - lateMs + aheadMs)); }

    juce::int64 wall() const { return (juce::int64) (local + wallAhead); }

    double local = 50000.0;
    double wallAhead = 1.7e12;
    EventClock clock;
};

TEST_F (EventClockTest, TheQuickestHandledEventPlacesTheClock)
{
    EXPECT_EQ (clock.toEventTime (clock.now()), wall()) << "nothing seen yet";

    handle (8000.0, 40.0);
    local += 1000.0;
    handle (8000.0, 0.0);
    local += 1000.0;
    handle (8000.0, 900.0); // waited while the editor was busy
    EXPECT_EQ (clock.toEventTime (clock.now()), (juce::int64) local + 8000);
}

TEST_F (EventClockTest, FollowsADriftOnceTheOlderEventsAreOutOfTheWindow)
{
    handle (8000.0, 0.0);
    local += EventClock::windowMs + 1000.0;
    handle (7990.0, 0.0);
    local += 10.0;
    EXPECT_EQ (clock.toEventTime (clock.now()), (juce::int64) local + 7990);
}

TEST_F (EventClockTest, AWallClockStepForgetsWhatWasSeenBefore)
{
    for (const auto step : { 3000.0, -3000.0, 1000.0 })
    {
        SCOPED_TRACE (step);
        handle (8000.0, 0.0);
        wallAhead += step;
        EXPECT_EQ (clock.toEventTime (clock.now()), wall());
        handle (8000.0 + step, 0.0);
        local += 10.0;
        EXPECT_EQ (clock.toEventTime (clock.now()), (juce::int64) local + 8000 + (juce::int64) step);
        local += EventClock::windowMs + 1.0;
    }
}
} // namespace
