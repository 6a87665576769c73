#pragma once

#include <juce_events/juce_events.h>

namespace juce::detail
{
// JUCE's own message dispatch step; modal loops (runDispatchLoopUntil) are off in plug-in builds.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

// Runs the message loop on this (the message) thread for about the given time,
// so timers tick as they would in a host.
inline void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
    while ((juce::int32) (end - juce::Time::getMillisecondCounter()) > 0)
        if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
}

// Counts the ticks of a 16 ms timer: how far this machine's message loop has come,
// whatever its speed. A slow or instrumented machine delivers the ticks of the fades
// it waits for as late as these.
class MessageLoopTicks : private juce::Timer
{
public:
    static constexpr int tickMs = 16;

    MessageLoopTicks() { startTimer (tickMs); }
    ~MessageLoopTicks() override { stopTimer(); }

    int count() const noexcept { return ticks; }

private:
    void timerCallback() override { ++ticks; }

    int ticks = 0;
};

// Runs the message loop until the condition holds; returns the condition. It gives up
// only once the time is up and the message loop has also ticked as often as it would
// in that time on a quick machine, so the bound grows with a slow machine.
template <typename Condition>
bool pumpUntil (Condition condition, int maxMilliseconds = 3000)
{
    const MessageLoopTicks ticks;
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) maxMilliseconds;
    const auto tickBound = maxMilliseconds / MessageLoopTicks::tickMs;
    while (! condition()
           && ((juce::int32) (end - juce::Time::getMillisecondCounter()) > 0 || ticks.count() < tickBound))
        pumpMessages (5);
    return condition();
}
