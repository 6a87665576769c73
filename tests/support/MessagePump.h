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

// Runs the message loop until the condition holds or the time is up (generous, since
// a loaded or instrumented machine delays timers); returns the condition.
template <typename Condition>
bool pumpUntil (Condition condition, int maxMilliseconds = 3000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) maxMilliseconds;
    while (! condition() && (juce::int32) (end - juce::Time::getMillisecondCounter()) > 0)
        pumpMessages (5);
    return condition();
}
