#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

// Places moments of this process's monotonic clock on the clock of the mouse events' own
// times (juce::MouseEvent::eventTime), so that a dialog can tell a press made before it
// was shown from one made after. On Linux the events' clock is the window system's
// (monotonic, 32 bits, wrapping every 49.7 days) plus an offset fixed once: it ignores
// the wall clock. Every press tells how far the events' clock runs ahead of the monotonic
// one, less however long that press waited to be handled; as no press is handled before
// it was made, the largest difference is the best estimate, and never later than the
// truth, however long a press waited. Presses alone teach it: they are what a dialog
// judges, and every click begins with one. What is learnt is shared by every editor of
// the process.
class EventClock : private juce::MouseListener
{
public:
    EventClock();
    ~EventClock() override;

    // A press made at `eventTimeMs` (the events' clock) is being handled now.
    void observe (juce::int64 eventTimeMs);

    // The monotonic clock, in milliseconds.
    double now() const { return localClock(); }

    // `localMs` of the monotonic clock on the events' clock; nothing where no press has
    // shown where that lies.
    std::optional<juce::int64> toEventTime (double localMs) const;

    // Reads these clocks from now on. What was learnt on other clocks does not hold on
    // them, so this clock learns afresh, on its own. Tests drive the clocks by hand.
    void useClocks (std::function<double()> local, std::function<juce::int64()> wall);

    // Where the window code stamps each event from the wall clock (macOS), a step of the
    // wall clock moves the events' clock too, and what was learnt before it is void.
#if JUCE_MAC
    bool eventsFollowWallClock = true;
#else
    bool eventsFollowWallClock = false;
#endif

    // The window system's clock is 32 bits of milliseconds: a wrap moves the events' clock
    // back by this much. A press that seems to have waited more than half of it shows a
    // wrap, however long a busy editor made presses wait; any shorter wait is a wait.
    static constexpr double wrapMs = 4294967296.0;

    // The estimate sinks by this much per millisecond between events (20 ppm), as slowly
    // as real clocks drift apart: an events' clock slower than the monotonic one is
    // followed, and hours without a press move the estimate by milliseconds only.
    static constexpr double sinkPerMs = 0.00002;

    // A change of the wall clock against the monotonic one larger than this is a step.
    static constexpr double wallStepMs = 100.0;

private:
    struct Learnt
    {
        std::optional<double> aheadMs; // events' clock minus monotonic clock, as estimated
        double learntAtMs = 0.0;
        std::optional<double> wallAheadMs;
    };

    static std::shared_ptr<Learnt> processWide();

    void mouseDown (const juce::MouseEvent& e) override { observe (e.eventTime.toMilliseconds()); }

    std::optional<double> aheadNow() const;
    void forgetOnWallStep() const;

    std::shared_ptr<Learnt> learnt = processWide();
    std::function<double()> localClock { &juce::Time::getMillisecondCounterHiRes };
    std::function<juce::int64()> wallClock { &juce::Time::currentTimeMillis };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EventClock)
};
