/*
 * Learns from mouse presses how far the events' clock runs ahead of the local one, and uses that
 * to convert local times. Reading and learning both go through aheadNow(), which first drops an
 * estimate made void by a wall clock step and then lets the rest sink with time.
 */
#include "ui/dialogs/EventClock.h"

#include <algorithm>
#include <cmath>

EventClock::EventClock() { juce::Desktop::getInstance().addGlobalMouseListener (this); }

EventClock::~EventClock() { juce::Desktop::getInstance().removeGlobalMouseListener (this); }

// Plain numbers, kept to the end of the process: an editor opened later starts from them.
std::shared_ptr<EventClock::Learnt> EventClock::processWide()
{
    static const auto shared = std::make_shared<Learnt>();
    return shared;
}

void EventClock::useClocks (std::function<double()> local, std::function<juce::int64()> wall)
{
    localClock = std::move (local);
    wallClock = std::move (wall);
    // A fresh record, so the one shared by the process stays untouched.
    learnt = std::make_shared<Learnt>();
}

void EventClock::observe (juce::int64 eventTimeMs)
{
    const auto nowMs = localClock();
    // A press stamped 5000 and handled at 1003 gives 3997; one handled 2 ms sooner gives 3999 and
    // replaces it.
    const auto ahead = (double) eventTimeMs - nowMs;
    auto known = aheadNow();

    // The events' clock wrapped: it went back by exactly one wrap.
    if (known.has_value() && ahead < *known - wrapMs / 2)
    {
        known = *known - wrapMs;
        learnt->aheadMs = known;
        learnt->learntAtMs = nowMs;
    }

    // Handled quicker than any before it: nearer the truth.
    if (! known.has_value() || ahead > *known)
    {
        learnt->aheadMs = ahead;
        learnt->learntAtMs = nowMs;
    }
}

std::optional<juce::int64> EventClock::toEventTime (double localMs) const
{
    const auto ahead = aheadNow();
    if (! ahead.has_value())
        return std::nullopt;

    // Rounded down, so the result does not move later than the estimate.
    return (juce::int64) std::floor (localMs + *ahead);
}

std::optional<double> EventClock::aheadNow() const
{
    forgetOnWallStep();

    if (! learnt->aheadMs.has_value())
        return std::nullopt;

    // After 1,000,000 ms without a better press the estimate has sunk by 20 ms.
    const auto sinceMs = std::max (0.0, localClock() - learnt->learntAtMs);
    return *learnt->aheadMs - sinceMs * sinkPerMs;
}

void EventClock::forgetOnWallStep() const
{
    if (! eventsFollowWallClock)
        return;

    const auto wallAhead = (double) wallClock() - localClock();

    if (learnt->wallAheadMs.has_value() && std::abs (wallAhead - *learnt->wallAheadMs) > wallStepMs)
        learnt->aheadMs.reset();

    // Stored on each call, so a step is measured against the previous call and slow drift does not
    // add up.
    learnt->wallAheadMs = wallAhead;
}
