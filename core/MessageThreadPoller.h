#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace zuvrik::rt
{
// A message-thread timer that runs its callback once on the next tick after any
// thread asked for it. request() is a single atomic store, so it is safe on the
// audio thread; any number of requests between two ticks give one run.
class MessageThreadPoller : private juce::Timer
{
public:
    explicit MessageThreadPoller (std::function<void()> callbackToRun);
    ~MessageThreadPoller() override;

    void request() noexcept { pending.store (true); }
    void clearPending() noexcept { pending.store (false); }
    bool isPending() const noexcept { return pending.load(); }

    using juce::Timer::isTimerRunning;
    using juce::Timer::startTimer;
    using juce::Timer::stopTimer;

    // Runs one tick now, as the timer would; for callers that drive the poller by hand.
    void timerCallback() override;

private:
    std::function<void()> callback;
    std::atomic<bool> pending { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MessageThreadPoller)
};
} // namespace zuvrik::rt
