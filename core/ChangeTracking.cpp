// The active slot's change mask: kept current by the parameter listener on any
// thread, recomputed in full by the poller's tick on the message thread.

#include "core/BrelkTalveAudioProcessor.h"

void BrelkTalveAudioProcessor::postChange() noexcept
{
    changePending.store (true);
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

    meters.updateTimerRate();
}

void BrelkTalveAudioProcessor::parameterChanged (const juce::String& parameterID, float)
{
    slots.trackParameterChange (parameterID);

    // Whatever the listener made of it, the next tick recomputes the whole mask.
    dirtyRecomputePending.store (true);
    rtAsync.request();
}
