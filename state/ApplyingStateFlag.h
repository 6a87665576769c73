#pragma once

#include <juce_core/juce_core.h>

#include <atomic>

namespace talve::state
{
// Raised while a slot or preset state replaces the parameter tree's, whose values then
// arrive one by one. Each raise and each lowering is counted, so that a reader on
// another thread can tell whether an application began or ended while it read the
// values: `begin` before reading, `unchangedSince` after.
class ApplyingStateFlag
{
public:
    void store (bool applying) noexcept
    {
        changes.fetch_add (1);
        flag.store (applying);
    }

    ApplyingStateFlag& operator= (bool applying) noexcept
    {
        store (applying);
        return *this;
    }

    bool load() const noexcept { return flag.load(); }

    juce::uint32 begin() const noexcept { return changes.load(); }

    // True when no application ran at any time since `begin` gave `ticket`: what was
    // read in between is one whole state.
    bool unchangedSince (juce::uint32 ticket) const noexcept
    {
        std::atomic_thread_fence (std::memory_order_acquire);
        return ! flag.load() && changes.load() == ticket;
    }

private:
    std::atomic<bool> flag { false };
    std::atomic<juce::uint32> changes { 0 };
};
} // namespace talve::state
