/*
 * Listens to the desktop's mouse presses and releases, keeps how far each event's time ran ahead
 * of the local clock, and converts moments with the largest difference. Both recording and
 * converting first call forgetOnWallStep, which is why its state is mutable.
 */
#include "ui/look/EventClock.h"

#include <algorithm>
#include <cmath>

EventClock::EventClock() { juce::Desktop::getInstance().addGlobalMouseListener (this); }

EventClock::~EventClock() { juce::Desktop::getInstance().removeGlobalMouseListener (this); }

void EventClock::observe (juce::int64 eventTimeMs)
{
    forgetOnWallStep();

    const auto now = localClock();
    // Old samples go only when a new one arrives, so the last one stays usable through a long
    // pause.
    samples.erase (std::remove_if (samples.begin(), samples.end(),
                                   [now] (const Sample& s)
                                   { return now - s.localMs > windowMs; }),
                   samples.end());
    samples.push_back ({ now, (double) eventTimeMs - now });
}

juce::int64 EventClock::toEventTime (Moment moment) const
{
    return learntEventTime (moment).value_or (moment.wallMs);
}

std::optional<juce::int64> EventClock::learntEventTime (Moment moment) const
{
    forgetOnWallStep();

    const auto seenBy = std::any_of (samples.begin(), samples.end(),
                                     [&moment] (const Sample& s)
                                     { return s.localMs < moment.localMs; });
    if (! seenBy)
        return std::nullopt;

    // Differences of 4000 and, for an event handled 20 ms late, 3980 give 4000: local time 1100
    // becomes 5100.
    const auto best = std::max_element (samples.begin(), samples.end(),
                                        [] (const Sample& a, const Sample& b)
                                        { return a.aheadMs < b.aheadMs; });
    return (juce::int64) std::floor (moment.localMs + best->aheadMs);
}

// Where the events' clock follows the wall clock, a step makes every earlier difference
// wrong by its size; the next press measures anew.
void EventClock::forgetOnWallStep() const
{
    const auto ahead = (double) wallClock() - localClock();

    if (wallAheadMs.has_value() && std::abs (ahead - *wallAheadMs) > wallStepMs)
        samples.clear();

    // Updated on every call, so slow drift does not add up to a step.
    wallAheadMs = ahead;
}
