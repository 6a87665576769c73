// The active slot's change mask: kept current by the parameter listener on any
// thread, recomputed in full by the poller's tick on the message thread.

#include "core/BrelkTalveAudioProcessor.h"

#include "state/ParameterComparison.h"

#include <algorithm>
#include <cmath>

namespace
{
float normalisedValueOf (const juce::RangedAudioParameter& param) noexcept
{
    const auto v = param.getValue();
    return std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v) : 0.0f;
}

juce::uint32 bitOf (size_t index) noexcept { return (juce::uint32) 1 << index; }

// 0 means closed. Windows are short, so a value that ran out long ago is never read
// as open again, whatever the signed difference says after the counter wraps.
bool isWindowOpen (int untilMs, juce::uint32 now) noexcept
{
    if (untilMs == 0)
        return false;

    const auto remaining = (juce::int32) ((juce::uint32) untilMs - now);
    return remaining > 0 && remaining <= BrelkTalveAudioProcessor::maxSuppressWindowMs;
}
} // namespace

void BrelkTalveAudioProcessor::postChange() noexcept
{
    changePending.store (true);
    rtAsync.request();
}

juce::uint32 BrelkTalveAudioProcessor::liveMaskAgainstBaseline (int slot) const noexcept
{
    const auto s = (size_t) slotIndex (slot);
    juce::uint32 mask = 0;

    for (size_t i = 0; i < trackedParams.size(); ++i)
        if (auto* param = trackedParams[i])
            if (! talve::state::parameterValuesEqual (param, normalisedValueOf (*param), slotBaseline[s][i].load()))
                mask |= bitOf (i);

    return mask;
}

void BrelkTalveAudioProcessor::storeSlotMask (int slot, juce::uint32 mask) noexcept
{
    const auto s = (size_t) slotIndex (slot);
    slotDirtyMask[s].store (mask);

    if (slotDirty[s].exchange (mask != 0) != (mask != 0))
        postChange();
}

bool BrelkTalveAudioProcessor::isDirtySuppressionActive() const noexcept
{
    return isWindowOpen (dirtySuppressUntilMs.load(), juce::Time::getMillisecondCounter());
}

void BrelkTalveAudioProcessor::extendSuppressWindow (int ms) noexcept
{
    const auto now = juce::Time::getMillisecondCounter();
    auto target = now + (juce::uint32) juce::jlimit (0, maxSuppressWindowMs, ms);
    if (target == 0)
        target = 1;

    // An open window is never shortened; a closed or expired one is replaced.
    auto current = dirtySuppressUntilMs.load();
    while (! (isWindowOpen (current, now) && (juce::int32) (target - (juce::uint32) current) <= 0))
        if (dirtySuppressUntilMs.compare_exchange_weak (current, (int) target))
            return;
}

//==============================================================================
void BrelkTalveAudioProcessor::handleAsyncUpdate()
{
    if (dirtyRecomputePending.exchange (false))
    {
        const auto s = activeSlot();
        if (slotHasBaseline[(size_t) s].load())
            storeSlotMask (s, liveMaskAgainstBaseline (s));
    }

    if (rateCheckPending.exchange (false))
        meters.updateTimerRate();

    if (changePending.exchange (false))
        sendChangeMessage();

    meters.updateTimerRate();
}

void BrelkTalveAudioProcessor::parameterChanged (const juce::String& parameterID, float)
{
    // Whatever happens below, the next tick recomputes the whole mask.
    struct RequestRecompute
    {
        BrelkTalveAudioProcessor& owner;
        ~RequestRecompute()
        {
            owner.dirtyRecomputePending.store (true);
            owner.rtAsync.request();
        }
    } requestRecompute { *this };

    if (isApplyingState.load() || isDirtySuppressionActive())
        return;

    const auto found = std::find (trackedParamIDs.begin(), trackedParamIDs.end(), parameterID);
    if (found == trackedParamIDs.end())
        return;

    const auto i = (size_t) std::distance (trackedParamIDs.begin(), found);
    const auto s = (size_t) activeSlot();
    auto* param = trackedParams[i];
    if (param == nullptr || ! slotHasBaseline[s].load())
        return;

    bool dirty = true;
    if (talve::state::parameterValuesEqual (param, normalisedValueOf (*param), slotBaseline[s][i].load()))
        dirty = (slotDirtyMask[s].fetch_and (~bitOf (i)) & ~bitOf (i)) != 0;
    else
        slotDirtyMask[s].fetch_or (bitOf (i));

    if (slotDirty[s].exchange (dirty) != dirty)
        postChange();
}
