/*
 * Keeps two parameter states side by side and tracks whether the live one has moved away from its
 * baseline. A stored state goes from blob through treeFromSlotBlob to applyStateTree, which
 * replaces the live parameter tree; captureCurrentState goes the other way. Operations that span
 * several fields hold slotOperationLock throughout and take slotStateLock or slotPresetLock inside
 * it for a single swap, copy or capture. trackParameterChange works on atomics and stands back
 * while a state is being applied or a suppression window is open, so a bulk replacement is not
 * counted as an edit.
 */
#include "state/SlotModel.h"

#include "state/ParameterComparison.h"
#include "state/StateTree.h"
#include "state/XmlGuard.h"

#include <algorithm>
#include <cmath>

namespace
{
using namespace talve::state;

// The parameter tree inside a slot blob, or an invalid tree when the blob is not one.
juce::ValueTree treeFromSlotBlob (const void* data, size_t size)
{
    // Both bounds are tested before any parsing: 0 and 1048577 bytes are refused, 1 and 1048576 go
    // on to the parser.
    if (data == nullptr || size < 1 || size > maxSlotBlobBytes)
        return {};

    auto xml = talve::xml::parseGuardedFromBinary (data, size);
    if (xml == nullptr)
        return {};

    auto tree = juce::ValueTree::fromXml (*xml);
    return tree.isValid() && tree.getType() == parameterTreeType ? tree : juce::ValueTree();
}

// MemoryBlock's copy assignment hands memcpy a null pointer for an empty block.
void copyBlock (const juce::MemoryBlock& source, juce::MemoryBlock& dest)
{
    if (source.isEmpty())
        dest.reset();
    else
        dest = source;
}

// Clears a flag when leaving by any path, including an exception.
struct ScopedFlag
{
    explicit ScopedFlag (ApplyingStateFlag& f) : flag (f) { flag.store (true); }
    ~ScopedFlag() { flag.store (false); }
    ApplyingStateFlag& flag;
};

float normalisedValueOf (const juce::RangedAudioParameter& param) noexcept
{
    // jlimit lets NaN through, as its comparisons are false for it, so finiteness is tested first.
    // captureSlotBaseline cleans its values the same way, which gives both sides of a later
    // comparison the same 0.
    const auto v = param.getValue();
    return std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v) : 0.0f;
}

// Index 3 gives 8. The shift needs an index below 32, which thirteen tracked parameters keep to.
juce::uint32 bitOf (size_t index) noexcept { return (juce::uint32) 1 << index; }

// 0 means closed. Windows are short, so a value that ran out long ago is never read
// as open again, whatever the signed difference says after the counter wraps.
bool isWindowOpen (int untilMs, juce::uint32 now) noexcept
{
    if (untilMs == 0)
        return false;

    // Unsigned subtraction carries over the counter's wrap: an end of 74 seen at 4294967290 leaves
    // 80 ms, still open.
    const auto remaining = (juce::int32) ((juce::uint32) untilMs - now);
    return remaining > 0 && remaining <= SlotModel::maxSuppressWindowMs;
}
} // namespace

namespace talve::state
{

//==============================================================================
SlotModel::SlotModel (juce::AudioProcessorValueTreeState& state, const juce::StringArray& trackedIDs,
                      Notifications notifications)
    : apvts (state),
      notify (std::move (notifications))
{
    jassert (trackedIDs.size() == numTrackedParameters);
    for (size_t i = 0; i < trackedParams.size(); ++i)
    {
        // Position i is also bit i of a mask and entry i of a baseline, so the order must stay
        // fixed. An ID the tree does not know leaves a null pointer, which the code here tests
        // before use.
        trackedParamIDs[i] = trackedIDs[(int) i];
        trackedParams[i] = apvts.getParameter (trackedParamIDs[i]);
    }
}

void SlotModel::postChange() const noexcept
{
    // Calling an empty std::function throws, and in a noexcept method that would end the program.
    if (notify.postChange)
        notify.postChange();
}

void SlotModel::postRateCheck() const noexcept
{
    if (notify.postRateCheck)
        notify.postRateCheck();
}

//==============================================================================
void SlotModel::captureCurrentState (juce::MemoryBlock& out)
{
    // Emptied first, so an invalid tree leaves out empty instead of holding an earlier state.
    out.reset();
    auto state = copyStateForWriting (apvts);
    if (! state.isValid())
        return;

    state.setProperty ("filterOffSentinelsVersion", 1, nullptr);
    stripSlotExcludedState (state);
    writeSlotBlob (state, out);
}

bool SlotModel::isValidStateBlob (const void* data, size_t size)
{
    try
    {
        return treeFromSlotBlob (data, size).isValid();
    }
    catch (...)
    {
        return false;
    }
}

bool SlotModel::getSlotState (int slot, juce::MemoryBlock& out)
{
    // The test for the active slot and the read share one hold: a switch between them would return
    // the wrong slot's values.
    const juce::ScopedLock operation (slotOperationLock);
    try
    {
        const auto s = slotIndex (slot);
        if (s == activeSlot())
        {
            captureCurrentState (out);
        }
        else
        {
            const juce::SpinLock::ScopedLockType lock (slotStateLock);
            copyBlock (slotStateBlob[(size_t) s], out);
        }
        // A waiting slot that was never filled gives an empty block, which fails the size test and
        // so returns false.
        return isValidStateBlob (out);
    }
    catch (...)
    {
        out.reset();
        return false;
    }
}

bool SlotModel::setSlotState (int slot, const juce::MemoryBlock& blob)
{
    const juce::ScopedLock operation (slotOperationLock);
    try
    {
        auto tree = treeFromSlotBlob (blob.getData(), blob.getSize());
        if (! tree.isValid())
            return false;

        stripSlotExcludedState (tree);
        replaceNonFiniteValues (tree, apvts);
        juce::MemoryBlock stored;
        // Written out again after stripping and repair, so the slot stores the repaired state
        // rather than the caller's bytes.
        writeSlotBlob (tree, stored);
        if (stored.isEmpty())
            return false;

        const auto s = slotIndex (slot);
        juce::MemoryBlock previous (stored); // takes the old state, freed outside the lock
        {
            const juce::SpinLock::ScopedLockType lock (slotStateLock);
            slotStateBlob[(size_t) s].swapWith (previous);
        }

        // Writing the active slot must also change the live parameters. applyStateBlob posts the
        // change itself, so the post below serves the waiting slot.
        if (s == activeSlot())
            return applyStateBlob (stored);

        postChange();
        return true;
    }
    catch (...)
    {
        return false;
    }
}

void SlotModel::setSlotInfo (int slot, const juce::String& presetKey, bool dirty, bool hasBaseline,
                             const std::vector<float>& baseline)
{
    const juce::ScopedLock operation (slotOperationLock);
    const auto s = (size_t) slotIndex (slot);
    setSlotPreset (slot, presetKey);

    for (size_t i = 0; i < (size_t) numTrackedParameters; ++i)
    {
        // A missing or non-finite entry becomes 0: {0.5, 1.7, NaN} is stored as 0.5, 1, 0 and ten
        // more zeros.
        const auto v = i < baseline.size() && std::isfinite (baseline[i]) ? baseline[i] : 0.0f;
        slotBaseline[s][i].store (juce::jlimit (0.0f, 1.0f, v));
    }

    slotHasBaseline[s].store (hasBaseline);
    // Dirty means changed against a baseline, so without one the slot is stored as clean whatever
    // the caller says.
    slotDirty[s].store (dirty && hasBaseline);
    postChange();
}

bool SlotModel::storeSlot (int slot, const juce::MemoryBlock& blob, const juce::String& presetKey, bool dirty,
                           bool hasBaseline, const std::vector<float>& baseline)
{
    const juce::ScopedLock operation (slotOperationLock);
    if (! setSlotState (slot, blob))
        return false;

    setSlotInfo (slot, presetKey, dirty, hasBaseline, baseline);
    return true;
}

void SlotModel::setSlotPreset (int slot, const juce::String& presetKey)
{
    // Declared before the lock, so the old key swapped into it is released after the lock has
    // gone.
    auto key = cleanPresetKey (presetKey);
    const juce::SpinLock::ScopedLockType lock (slotPresetLock);
    slotPreset[(size_t) slotIndex (slot)].swapWith (key);
}

juce::String SlotModel::getSlotPreset (int slot) const
{
    const juce::SpinLock::ScopedLockType lock (slotPresetLock);
    return slotPreset[(size_t) slotIndex (slot)];
}

std::array<juce::String, 2> SlotModel::getSlotPresets() const
{
    // One hold covers both keys, so the pair restoreSlots swaps in is seen whole or not at all.
    const juce::SpinLock::ScopedLockType lock (slotPresetLock);
    return slotPreset;
}

SlotModel::Baseline SlotModel::getSlotBaseline (int slot) const noexcept
{
    Baseline values {};
    // Each entry is loaded by itself. A caller that needs all thirteen from one capture must hold
    // the operation lock, which the writers of baselines take.
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = slotBaseline[(size_t) slotIndex (slot)][i].load();
    return values;
}

juce::String SlotModel::formatSlotBaseline (int slot) const
{
    juce::StringArray values;
    for (const auto& v : slotBaseline[(size_t) slotIndex (slot)])
        values.add (juce::String (v.load(), 7));
    return values.joinIntoString (",");
}

//==============================================================================
void SlotModel::captureSlotBaseline (int slot)
{
    const juce::ScopedLock operation (slotOperationLock);
    const auto s = (size_t) slotIndex (slot);
    // Holds off trackParameterChange, which could otherwise compare against a half-written
    // baseline.
    extendSuppressWindow (200);

    for (size_t i = 0; i < trackedParams.size(); ++i)
    {
        // The values are the live ones whichever slot is named, so that slot's state must already
        // be applied.
        auto v = trackedParams[i] != nullptr ? trackedParams[i]->getValue() : 0.0f;
        slotBaseline[s][i].store (std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v) : 0.0f);
    }

    // Raised after the values are in, as the listener relies on the baseline once it sees this
    // flag.
    slotHasBaseline[s].store (true);
    slotDirtyMask[s].store (0);
    slotDirty[s].store (false);

    dirtySuppressUntilMs.store (0);
    postChange();
}

bool SlotModel::copySlot (int fromSlot, int toSlot)
{
    const juce::ScopedLock operation (slotOperationLock);
    const auto from = slotIndex (fromSlot);
    const auto to = slotIndex (toSlot);
    if (from == to)
        return true;

    try
    {
        juce::MemoryBlock blob;
        // Fails for an empty waiting slot, before anything in the destination has changed.
        if (! getSlotState (from, blob))
            return false;

        std::vector<float> baseline;
        for (const auto& v : slotBaseline[(size_t) from])
            baseline.push_back (v.load());

        juce::String key;
        {
            const juce::SpinLock::ScopedLockType lock (slotPresetLock);
            key = slotPreset[(size_t) from];
        }

        const auto dirty = slotDirty[(size_t) from].load();
        const auto hasBaseline = slotHasBaseline[(size_t) from].load();

        return storeSlot (to, blob, key, dirty, hasBaseline, baseline);
    }
    catch (...)
    {
        return false;
    }
}

void SlotModel::selectSlotA() { selectSlot (0); }
void SlotModel::selectSlotB() { selectSlot (1); }

bool SlotModel::selectSlot (int slot)
{
    const juce::ScopedLock operation (slotOperationLock);
    const auto target = slotIndex (slot);
    if (target == activeSlot())
        return true;

    try
    {
        // The slot being left keeps the live state; the slot entered starts as a copy of it when empty.
        juce::MemoryBlock entering;
        {
            const juce::SpinLock::ScopedLockType lock (slotStateLock);
            // The target is not active here, so 1 - target is the slot being left.
            // captureCurrentState does not take slotStateLock itself, which matters because a
            // SpinLock is not reentrant.
            captureCurrentState (slotStateBlob[(size_t) (1 - target)]);
        }
        {
            const juce::SpinLock::ScopedLockType lock (slotStateLock);
            auto& stored = slotStateBlob[(size_t) target];
            if (stored.isEmpty())
                captureCurrentState (stored);
            // Applied from a copy, so the spin lock is not held while the parameter tree is
            // replaced and its listeners run.
            copyBlock (stored, entering);
        }

        if (! applyStateBlobSuppressed (entering))
            return false;

        // The live values are the target's by now, so a slot without a baseline takes them and
        // starts clean.
        if (! slotHasBaseline[(size_t) target].load())
            captureSlotBaseline (target);

        // Stored before isStateA turns, so a reader that sees the new active slot finds its mask
        // already worked out.
        storeSlotMask (target, liveMaskAgainstBaseline (target));

        dirtySuppressUntilMs.store (0);
        isStateA.store (target == 0);
        ++stateGeneration;
        postChange();
        postRateCheck();
        return true;
    }
    catch (...)
    {
        return false;
    }
}

//==============================================================================
bool SlotModel::applyStateBlob (const juce::MemoryBlock& blob)
{
    const juce::ScopedLock operation (slotOperationLock);
    if (! applyStateTree (treeFromSlotBlob (blob.getData(), blob.getSize()), false))
        return false;

    ++stateGeneration;
    postChange();
    return true;
}

bool SlotModel::applyStateBlobSuppressed (const juce::MemoryBlock& blob)
{
    const juce::ScopedLock operation (slotOperationLock);
    return applyStateTree (treeFromSlotBlob (blob.getData(), blob.getSize()), true);
}

bool SlotModel::applyStateTree (juce::ValueTree tree, bool suppressed)
{
    try
    {
        // Makes trackParameterChange ignore the changes that replaceState sends out, which would
        // otherwise be counted as edits.
        const ScopedFlag applying (applyingState);
        if (suppressed)
            extendSuppressWindow (80);

        if (! tree.isValid())
            return false;

        // The bypass belongs to the plug-in: the live setting survives every slot change.
        const auto live = apvts.copyState();
        migrateLegacyFilterBoundaryValues (tree);
        stripSlotExcludedState (tree);
        replaceNonFiniteValues (tree, apvts);
        copyParamById (live, tree, "bypassOn");

        apvts.replaceState (tree);
    }
    catch (...)
    {
        return false;
    }

    // Closes whatever window is open, a longer one from suppressDirtyTracking included.
    dirtySuppressUntilMs.store (0);
    return true;
}

//==============================================================================
void SlotModel::suppressDirtyTracking (int ms)
{
    extendSuppressWindow (juce::jmax (0, ms));
}

void SlotModel::presetLoaded (const juce::String& presetKey)
{
    const juce::ScopedLock operation (slotOperationLock);
    const auto s = activeSlot();
    setSlotPreset (s, presetKey);
    // The baseline comes from the live parameters, so the preset's values must be in place before
    // presetLoaded is called.
    captureSlotBaseline (s);

    slotDirtyMask[(size_t) s].store (0);
    slotDirty[(size_t) s].store (false);
    slotHasBaseline[(size_t) s].store (true);
    dirtySuppressUntilMs.store (0);
    postChange();
    ++stateGeneration;
    postChange();
    postRateCheck();
}

void SlotModel::fillEmptyInactiveSlot()
{
    const juce::ScopedLock operation (slotOperationLock);
    const juce::SpinLock::ScopedLockType lock (slotStateLock);
    auto& inactive = slotStateBlob[(size_t) (1 - activeSlot())];
    if (inactive.isEmpty())
        captureCurrentState (inactive);
}

juce::MemoryBlock SlotModel::getStoredSlotState (int slot) const
{
    juce::MemoryBlock copy;
    const juce::SpinLock::ScopedLockType lock (slotStateLock);
    copyBlock (slotStateBlob[(size_t) slotIndex (slot)], copy);
    return copy;
}

//==============================================================================
std::array<juce::MemoryBlock, 2> SlotModel::refreshedStoredStates()
{
    const juce::ScopedLock operation (slotOperationLock);
    std::array<juce::MemoryBlock, 2> states;
    const juce::SpinLock::ScopedLockType lock (slotStateLock);
    // Only the active slot needs this: its values live in the parameter tree, while the waiting
    // slot's block is itself the current copy.
    captureCurrentState (slotStateBlob[(size_t) activeSlot()]);
    for (size_t s = 0; s < states.size(); ++s)
        copyBlock (slotStateBlob[s], states[s]);
    return states;
}

bool SlotModel::restoreSlots (std::array<RestoredSlot, 2>& restored, int active)
{
    const juce::ScopedLock operation (slotOperationLock);
    active = slotIndex (active);
    // The step that can refuse comes first, so a false return leaves keys, baselines, masks and
    // stored blocks untouched.
    if (! applyStateBlob (restored[(size_t) active].state))
        return false;

    std::array<juce::String, 2> keys { cleanPresetKey (restored[0].presetKey), cleanPresetKey (restored[1].presetKey) };
    {
        const juce::SpinLock::ScopedLockType lock (slotPresetLock);
        std::swap (keys, slotPreset); // the old keys are freed outside the lock
    }

    for (size_t s = 0; s < 2; ++s)
    {
        // Stored as they come, without the clamp setSlotInfo applies, so the caller must pass
        // finite values from 0 to 1.
        for (size_t i = 0; i < (size_t) numTrackedParameters; ++i)
            slotBaseline[s][i].store (restored[s].baseline[i]);
        slotHasBaseline[s].store (true);
        slotDirtyMask[s].store (restored[s].mask);
        slotDirty[s].store (restored[s].dirty);
    }

    {
        const juce::SpinLock::ScopedLockType lock (slotStateLock);
        for (size_t s = 0; s < 2; ++s)
            slotStateBlob[s].swapWith (restored[s].state);
    }

    isStateA.store (active == 0);
    // The active slot's saved mask gives way to one worked out from the live values. The waiting
    // slot has no live values to compare, so it keeps the restored mask.
    storeSlotMask (active, liveMaskAgainstBaseline (active));
    dirtySuppressUntilMs.store (0);
    postChange();
    postRateCheck();
    return true;
}

//==============================================================================
juce::uint32 SlotModel::liveMaskAgainstBaseline (int slot) const noexcept
{
    const auto s = (size_t) slotIndex (slot);
    // With parameters 0 and 3 off their baseline the mask is 1 | 8 = 9. A null parameter leaves
    // its bit clear.
    juce::uint32 mask = 0;

    for (size_t i = 0; i < trackedParams.size(); ++i)
        if (auto* param = trackedParams[i])
            if (! parameterValuesEqual (param, normalisedValueOf (*param), slotBaseline[s][i].load()))
                mask |= bitOf (i);

    return mask;
}

void SlotModel::storeSlotMask (int slot, juce::uint32 mask) noexcept
{
    const auto s = (size_t) slotIndex (slot);
    slotDirtyMask[s].store (mask);

    // exchange returns the old flag, so a post goes out when clean turns to dirty or back; a mask
    // going from 1 to 9 posts nothing.
    if (slotDirty[s].exchange (mask != 0) != (mask != 0))
        postChange();
}

bool SlotModel::isDirtySuppressionActive() const noexcept
{
    return isWindowOpen (dirtySuppressUntilMs.load(), juce::Time::getMillisecondCounter());
}

void SlotModel::extendSuppressWindow (int ms) noexcept
{
    const auto now = juce::Time::getMillisecondCounter();
    auto target = now + (juce::uint32) juce::jlimit (0, maxSuppressWindowMs, ms);
    // 0 is kept for closed: 4294967216 + 80 wraps to exactly 0 and is moved to 1.
    if (target == 0)
        target = 1;

    // An open window is never shortened; a closed or expired one is replaced.
    auto current = dirtySuppressUntilMs.load();
    // At 5000 with an end of 5200 stored, 80 ms gives 5080 and changes nothing, while 300 ms gives
    // 5300 and is stored. A failed exchange reloads current, so the test runs again on what
    // another thread wrote.
    while (! (isWindowOpen (current, now) && (juce::int32) (target - (juce::uint32) current) <= 0))
        if (dirtySuppressUntilMs.compare_exchange_weak (current, (int) target))
            return;
}

void SlotModel::recomputeActiveMask() noexcept
{
    const auto s = activeSlot();
    if (slotHasBaseline[(size_t) s].load())
        storeSlotMask (s, liveMaskAgainstBaseline (s));
}

void SlotModel::trackParameterChange (const juce::String& paramID) noexcept
{
    if (applyingState.load() || isDirtySuppressionActive())
        return;

    const auto found = std::find (trackedParamIDs.begin(), trackedParamIDs.end(), paramID);
    if (found == trackedParamIDs.end())
        return;

    const auto i = (size_t) std::distance (trackedParamIDs.begin(), found);
    const auto s = (size_t) activeSlot();
    auto* param = trackedParams[i];
    if (param == nullptr || ! slotHasBaseline[s].load())
        return;

    bool dirty = true;
    // fetch_and returns the mask from before, so the bit is cleared again in the result: an old
    // mask of 5 with i = 2 leaves 1, still dirty, and an old mask of 4 leaves 0, clean.
    if (parameterValuesEqual (param, normalisedValueOf (*param), slotBaseline[s][i].load()))
        dirty = (slotDirtyMask[s].fetch_and (~bitOf (i)) & ~bitOf (i)) != 0;
    else
        slotDirtyMask[s].fetch_or (bitOf (i));

    if (slotDirty[s].exchange (dirty) != dirty)
        postChange();
}
} // namespace talve::state
