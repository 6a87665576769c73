#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>
#include <vector>

// Places moments of this process's monotonic clock on the clock of the mouse events' own
// times (juce::MouseEvent::eventTime). Those come from the window system's clock through
// an offset the window code fixed once, from the wall clock, at the first event it
// handled: they neither follow later steps of the wall clock nor start in step with it.
// Every real press and release tells how far the events' clock runs ahead of the
// monotonic one, less however long that event waited to be handled; as no event is
// handled before it was made, the largest recent difference is the best estimate, and
// never later than the truth.
class EventClock : private juce::MouseListener
{
public:
    EventClock();
    ~EventClock() override;

    // A press or release made at `eventTimeMs` (the events' clock) is being handled now.
    void observe (juce::int64 eventTimeMs);

    // A moment as read on this process's clocks.
    struct Moment
    {
        double localMs;
        juce::int64 wallMs;
    };

    Moment now() const { return { localClock(), wallClock() }; }

    // The moment on the events' clock. Until a press or release handled before it (and
    // since the wall clock last stepped) has been seen, that is its wall-clock reading,
    // which the window code takes the events' clock from at its first event.
    juce::int64 toEventTime (Moment moment) const;

    // The same, but only from what presses and releases handled before it have shown.
    std::optional<juce::int64> learntEventTime (Moment moment) const;

    // The monotonic clock, in milliseconds; tests drive it by hand.
    std::function<double()> localClock { &juce::Time::getMillisecondCounterHiRes };

    // Read only to notice a step against the monotonic clock: where the window code takes
    // each event's time from the wall clock (as on macOS), a step moves the events' clock
    // too, so what was seen before it no longer holds.
    std::function<juce::int64()> wallClock { &juce::Time::currentTimeMillis };

    // How long a difference counts, so that a slow drift between the two clocks is followed.
    static constexpr double windowMs = 30000.0;

    // A change of the wall clock against the monotonic one larger than this is a step.
    static constexpr double wallStepMs = 100.0;

private:
    struct Sample
    {
        double localMs;
        double aheadMs;
    };

    void mouseDown (const juce::MouseEvent& e) override { observe (e.eventTime.toMilliseconds()); }
    void mouseUp (const juce::MouseEvent& e) override { observe (e.eventTime.toMilliseconds()); }

    void forgetOnWallStep() const;

    mutable std::vector<Sample> samples;
    mutable std::optional<double> wallAheadMs;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EventClock)
};
