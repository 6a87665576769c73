// The two comparison slots: stored states, keys, baselines and the A/B switch.

#include "core/BrelkTalveAudioProcessor.h"

#include "state/ParameterComparison.h"
#include "state/SlotFormat.h"
#include "state/StateTree.h"
#include "state/XmlGuard.h"

#include <cmath>

namespace
{
using namespace talve::state;

// The parameter tree inside a slot blob, or an invalid tree when the blob is not one.
juce::ValueTree treeFromSlotBlob (const void* data, size_t size)
{
    // A null pointer, an empty block or one over 1 MiB ends here, before the parser sees it.
    if (data == nullptr || size < 1 || size > maxSlotBlobBytes)
        return {};

    auto xml = talve::xml::parseGuardedFromBinary (data, size);
    if (xml == nullptr)
        return {};

    auto tree = juce::ValueTree::fromXml (*xml);
    // Any XML element can become a ValueTree, so the root type is what tells a parameter state
    // from other XML.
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
    // The flag is a single bool, not a count: with two scopes on the same flag, the inner one
    // would lower it for both.
    explicit ScopedFlag (std::atomic<bool>& f) : flag (f) { flag.store (true); }
    ~ScopedFlag() { flag.store (false); }
    std::atomic<bool>& flag;
};
} // namespace

//==============================================================================
void BrelkTalveAudioProcessor::captureCurrentState (juce::MemoryBlock& out)
{
    out.reset();
    // copyState returns a separate copy, so the stamp and the stripping below do not reach the
    // live parameters.
    auto state = apvts.copyState();
    if (! state.isValid())
        return;

    state.setProperty ("filterOffSentinelsVersion", 1, nullptr);
    stripSlotExcludedState (state);
    writeSlotBlob (state, out);
}

bool BrelkTalveAudioProcessor::isValidStateBlob (const void* data, size_t size)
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

bool BrelkTalveAudioProcessor::getSlotState (int slot, juce::MemoryBlock& out)
{
    const juce::ScopedLock operation (slotOperationLock);
    try
    {
        const auto s = slotIndex (slot);
        // The active slot is read from the live parameters, as its stored block can be older than
        // the last edit.
        if (s == activeSlot())
        {
            captureCurrentState (out);
        }
        else
        {
            const juce::SpinLock::ScopedLockType lock (slotStateLock);
            copyBlock (slotStateBlob[(size_t) s], out);
        }
        return isValidStateBlob (out);
    }
    catch (...)
    {
        // A throw may come after out was filled, so it is emptied to keep a failed read from
        // passing on bytes.
        out.reset();
        return false;
    }
}

bool BrelkTalveAudioProcessor::setSlotState (int slot, const juce::MemoryBlock& blob)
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
        writeSlotBlob (tree, stored);
        // A tree that gives no XML is refused here, while the slot still has its old block.
        if (stored.isEmpty())
            return false;

        const auto s = slotIndex (slot);
        juce::MemoryBlock previous (stored); // takes the old state, freed outside the lock
        {
            const juce::SpinLock::ScopedLockType lock (slotStateLock);
            // previous began as a copy of stored, so the swap installs the new bytes without
            // allocating under the lock, and stored is still there to be applied.
            slotStateBlob[(size_t) s].swapWith (previous);
        }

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

void BrelkTalveAudioProcessor::setSlotInfo (int slot, const juce::String& presetKey, bool dirty, bool hasBaseline,
                                            const std::vector<float>& baseline)
{
    const juce::ScopedLock operation (slotOperationLock);
    const auto s = (size_t) slotIndex (slot);
    setSlotPreset (slot, presetKey);

    for (size_t i = 0; i < (size_t) numTrackedParameters; ++i)
    {
        // Entries past the end of the vector count as 0, so an empty vector gives a baseline of
        // zeros.
        const auto v = i < baseline.size() && std::isfinite (baseline[i]) ? baseline[i] : 0.0f;
        slotBaseline[s][i].store (juce::jlimit (0.0f, 1.0f, v));
    }

    slotHasBaseline[s].store (hasBaseline);
    // The flag needs both: a caller passing dirty without a baseline gets a clean slot, as there
    // is nothing to differ from.
    slotDirty[s].store (dirty && hasBaseline);
    postChange();
}

void BrelkTalveAudioProcessor::setSlotPreset (int slot, const juce::String& presetKey)
{
    // The key is built before the spin lock is taken, which leaves a plain swap to do under it.
    auto key = cleanPresetKey (presetKey);
    const juce::SpinLock::ScopedLockType lock (slotPresetLock);
    slotPreset[(size_t) slotIndex (slot)].swapWith (key);
}

juce::String BrelkTalveAudioProcessor::getSlotPreset (int slot) const
{
    const juce::SpinLock::ScopedLockType lock (slotPresetLock);
    return slotPreset[(size_t) slotIndex (slot)];
}

std::array<juce::String, 2> BrelkTalveAudioProcessor::getSlotPresets() const
{
    const juce::SpinLock::ScopedLockType lock (slotPresetLock);
    return slotPreset;
}

std::array<float, BrelkTalveAudioProcessor::numTrackedParameters> BrelkTalveAudioProcessor::getSlotBaseline (
    int slot) const noexcept
{
    std::array<float, numTrackedParameters> values {};
    for (size_t i = 0; i < values.size(); ++i)
        values[i] = slotBaseline[(size_t) slotIndex (slot)][i].load();
    return values;
}

juce::String BrelkTalveAudioProcessor::formatSlotBaseline (int slot) const
{
    juce::StringArray values;
    // Seven decimals keep the text form close to the float: 0.25 is written as 0.2500000.
    for (const auto& v : slotBaseline[(size_t) slotIndex (slot)])
        values.add (juce::String (v.load(), 7));
    return values.joinIntoString (",");
}

//==============================================================================
void BrelkTalveAudioProcessor::captureSlotBaseline (int slot)
{
    const juce::ScopedLock operation (slotOperationLock);
    const auto s = (size_t) slotIndex (slot);
    // The 200 ms are an upper limit; the store of 0 after the flags ends the window as soon as the
    // capture is done.
    extendSuppressWindow (200);

    for (size_t i = 0; i < trackedParams.size(); ++i)
    {
        // A null parameter and a non-finite value both become 0, so a baseline holds finite values
        // from 0 to 1.
        auto v = trackedParams[i] != nullptr ? trackedParams[i]->getValue() : 0.0f;
        slotBaseline[s][i].store (std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v) : 0.0f);
    }

    // The values come first and this flag second, so a baseline is not announced before it is
    // complete.
    slotHasBaseline[s].store (true);
    slotDirtyMask[s].store (0);
    slotDirty[s].store (false);

    dirtySuppressUntilMs.store (0);
    postChange();
}

bool BrelkTalveAudioProcessor::copySlot (int fromSlot, int toSlot)
{
    const juce::ScopedLock operation (slotOperationLock);
    const auto from = slotIndex (fromSlot);
    const auto to = slotIndex (toSlot);
    if (from == to)
        return true;

    try
    {
        juce::MemoryBlock blob;
        // Leaves the destination as it was when the source has no valid state to give.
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

        // The operation lock stays held across both calls, so another slot operation cannot find
        // the new state beside the old key and baseline.
        const auto ok = setSlotState (to, blob);
        if (ok)
            setSlotInfo (to, key, dirty, hasBaseline, baseline);
        return ok;
    }
    catch (...)
    {
        return false;
    }
}

void BrelkTalveAudioProcessor::selectSlotA() { selectSlot (0); }
void BrelkTalveAudioProcessor::selectSlotB() { selectSlot (1); }

bool BrelkTalveAudioProcessor::selectSlot (int slot)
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
            // Must come before the apply below, which overwrites the live parameters: edits made
            // since the last switch exist only there.
            captureCurrentState (slotStateBlob[(size_t) (1 - target)]);
        }
        {
            const juce::SpinLock::ScopedLockType lock (slotStateLock);
            auto& stored = slotStateBlob[(size_t) target];
            if (stored.isEmpty())
                captureCurrentState (stored);
            // The copy lets the spin lock go before the apply, which can take far longer than a
            // spin lock should be held.
            copyBlock (stored, entering);
        }

        if (! applyStateBlobSuppressed (entering))
            return false;

        // Comes after the apply, because the capture reads live parameters and they now hold the
        // target's values.
        if (! slotHasBaseline[(size_t) target].load())
            captureSlotBaseline (target);

        storeSlotMask (target, liveMaskAgainstBaseline (target));

        dirtySuppressUntilMs.store (0);
        // Turned only once the apply has succeeded, so a refused state leaves the old slot active.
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
bool BrelkTalveAudioProcessor::applyStateBlob (const juce::MemoryBlock& blob)
{
    const juce::ScopedLock operation (slotOperationLock);
    // A blob that is not a parameter state arrives as an invalid tree and is refused there, with
    // the counter and the editor left alone.
    if (! applyStateTree (treeFromSlotBlob (blob.getData(), blob.getSize()), false))
        return false;

    ++stateGeneration;
    postChange();
    return true;
}

bool BrelkTalveAudioProcessor::applyStateBlobSuppressed (const juce::MemoryBlock& blob)
{
    const juce::ScopedLock operation (slotOperationLock);
    // Neither raises stateGeneration nor posts a change; selectSlot does both once the switch is
    // complete.
    return applyStateTree (treeFromSlotBlob (blob.getData(), blob.getSize()), true);
}

bool BrelkTalveAudioProcessor::applyStateTree (juce::ValueTree tree, bool suppressed)
{
    try
    {
        // Raised before the tree is touched and lowered when the try block ends, on the early
        // return and on a throw as well.
        const ScopedFlag applying (isApplyingState);
        if (suppressed)
            extendSuppressWindow (80);

        if (! tree.isValid())
            return false;

        // The bypass belongs to the plug-in: the live setting survives every slot change.
        const auto live = apvts.copyState();
        // The tree is put in order before it goes live. Done after replaceState, these edits would
        // reach the parameters as separate changes.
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

    // Reached on success only; after a failure a window opened above runs out by itself.
    dirtySuppressUntilMs.store (0);
    return true;
}

//==============================================================================
void BrelkTalveAudioProcessor::suppressDirtyTracking (int ms)
{
    // A negative length counts as 0.
    extendSuppressWindow (juce::jmax (0, ms));
}

void BrelkTalveAudioProcessor::presetLoaded (const juce::String& presetKey)
{
    const juce::ScopedLock operation (slotOperationLock);
    const auto s = activeSlot();
    setSlotPreset (s, presetKey);
    // Reads the live parameters, so the preset must be fully loaded by now; otherwise the old
    // values would become its baseline.
    captureSlotBaseline (s);

    slotDirtyMask[(size_t) s].store (0);
    slotDirty[(size_t) s].store (false);
    slotHasBaseline[(size_t) s].store (true);
    dirtySuppressUntilMs.store (0);
    postChange();
    // Raised after the key, baseline and flags are set, so a reader that notices the new count
    // finds them in place.
    ++stateGeneration;
    postChange();
    postRateCheck();
}
