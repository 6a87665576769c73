/*
 * Runs the callback on a tick that finds the flag set, clearing it first so a request made
 * meanwhile runs again.
 */
#include "core/MessageThreadPoller.h"

namespace zuvrik::rt
{
MessageThreadPoller::MessageThreadPoller (std::function<void()> callbackToRun)
    : callback (std::move (callbackToRun))
{
}

MessageThreadPoller::~MessageThreadPoller()
{
    stopTimer();
    pending.store (false);
}

void MessageThreadPoller::timerCallback()
{
    if (pending.exchange (false) && callback != nullptr)
        callback();
}
} // namespace zuvrik::rt
