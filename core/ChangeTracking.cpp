// The active slot's change mask: kept current by the parameter listener on any
// thread, recomputed in full by the poller's tick on the message thread.

#include "core/BrelkTalveAudioProcessor.h"

void BrelkTalveAudioProcessor::postChange() noexcept
{
    changePending.store (true);
    rtAsync.request();
}

void BrelkTalveAudioProcessor::postHostStateChange() noexcept
{
    hostNoticePending.store (true);
    rtAsync.request();
}

//==============================================================================
void BrelkTalveAudioProcessor::handleAsyncUpdate()
{
    if (dirtyRecomputePending.exchange (false))
        slots.recomputeActiveMask();

    if (rateCheckPending.exchange (false))
        meters.updateTimerRate();

    if (changePending.exchange (false))
        sendChangeMessage();

    // Only edits reach the host as a change of the state it saves: a session must not
    // read as modified because it was opened, restored, automated or played.
    if (hostNoticePending.exchange (false))
        updateHostDisplay (ChangeDetails().withNonParameterStateChanged (true));

    meters.updateTimerRate();
}

void BrelkTalveAudioProcessor::parameterChanged (const juce::String& parameterID, float)
{
    slots.trackParameterChange (parameterID);

    // Whatever the listener made of it, the next tick recomputes the whole mask.
    dirtyRecomputePending.store (true);
    rtAsync.request();
}

void BrelkTalveAudioProcessor::parameterGestureChanged (int parameterIndex, bool gestureIsStarting)
{
    if (! juce::isPositiveAndBelow (parameterIndex, numParameters))
        return;

    auto* param = getParameters()[parameterIndex];
    if (param == nullptr)
        return;

    auto& startValue = gestureStartValues[(size_t) parameterIndex];
    if (gestureIsStarting)
        startValue.store (param->getValue());
    else if (! juce::exactlyEqual (param->getValue(), startValue.load()))
        postHostStateChange();
}
