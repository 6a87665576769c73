#pragma once

#include "state/ApplyingStateFlag.h"
#include "state/SlotFormat.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <vector>

namespace talve::state
{
// The two comparison slots, A (0) and B (1): the stored state of the slot that waits,
// each slot's preset key, its baseline and its mask of parameters changed against that
// baseline. The active slot's values are the live parameter tree's.
//
// Every operation that changes or reads slots as a whole (switches, copies, pastes,
// preset loads, the host's saves and restores) runs under one operation lock: hosts save
// on their own thread while the editor switches slots, and a save in the middle of a
// switch would store one slot's values in the other. The lock is recursive, as the
// operations call each other, and is never taken on the audio thread or by the parameter
// listener, which only touch atomics here.
class SlotModel
{
public:
    static constexpr int numTrackedParameters = 13;
    using Baseline = std::array<float, numTrackedParameters>;

    // Suppression windows never last longer than this, so an expired one cannot read as open again soon.
    static constexpr int maxSuppressWindowMs = 10000;

    // How the model tells its owner that the editor should look again ("post a change")
    // and that the meter timer's rate may have to change ("post a rate check"). Called on
    // any thread, the listener's included: they only set flags.
    struct Notifications
    {
        std::function<void()> postChange, postRateCheck;
    };

    // trackedIDs are the thirteen tracked parameters in bit order.
    SlotModel (juce::AudioProcessorValueTreeState& state, const juce::StringArray& trackedIDs,
               Notifications notifications);

    //==============================================================================
    // Slot operations, on the message thread or a host's state thread. Any slot argument
    // above 0 names B. None of them throws.
    void captureCurrentState (juce::MemoryBlock& out);
    bool getSlotState (int slot, juce::MemoryBlock& out);
    bool setSlotState (int slot, const juce::MemoryBlock& blob);
    void setSlotInfo (int slot, const juce::String& presetKey, bool dirty, bool hasBaseline,
                      const std::vector<float>& baseline);
    void setSlotPreset (int slot, const juce::String& presetKey);
    juce::String getSlotPreset (int slot) const;
    // setSlotState and, when that succeeds, setSlotInfo, in one hold of the operation lock.
    bool storeSlot (int slot, const juce::MemoryBlock& blob, const juce::String& presetKey, bool dirty,
                    bool hasBaseline, const std::vector<float>& baseline);
    static bool isValidStateBlob (const void* data, size_t size);
    static bool isValidStateBlob (const juce::MemoryBlock& blob) { return isValidStateBlob (blob.getData(), blob.getSize()); }
    void captureSlotBaseline (int slot);
    bool copySlot (int fromSlot, int toSlot);
    void selectSlotA();
    void selectSlotB();
    bool applyStateBlob (const juce::MemoryBlock& blob);
    bool applyStateBlobSuppressed (const juce::MemoryBlock& blob);
    juce::String formatSlotBaseline (int slot) const;

    // The preset manager's callbacks around a preset load.
    void suppressDirtyTracking (int ms);
    void presetLoaded (const juce::String& presetKey);

    // On the first prepare the waiting slot starts as a copy of the live state, unless it has one.
    void fillEmptyInactiveSlot();

    //==============================================================================
    // The host state's view: both stored states with the active one brought up to date
    // first, and the restore of both slots at once.
    std::array<juce::MemoryBlock, 2> refreshedStoredStates();

    struct RestoredSlot
    {
        juce::MemoryBlock state;
        juce::String presetKey;
        Baseline baseline {};
        juce::uint32 mask = 0;
        bool dirty = false;
        bool ok = false;
    };

    // Applies the active slot's state, then takes keys, baselines, masks, flags and stored
    // states from restored (the states are moved out of it). False, and nothing changed,
    // when the state cannot be applied.
    bool restoreSlots (std::array<RestoredSlot, 2>& restored, int active);

    //==============================================================================
    // The parameter listener's side: any thread, lock-free, allocation-free.
    void trackParameterChange (const juce::String& paramID) noexcept;

    // The poller's full recompute of the active slot's mask, on the message thread.
    void recomputeActiveMask() noexcept;

    bool isDirtySuppressionActive() const noexcept;

    // Set while a slot or preset state replaces the parameter tree's: audio passes through
    // and the listener leaves the masks alone. The preset manager raises it itself.
    bool isApplyingState() const noexcept { return applyingState.load(); }
    ApplyingStateFlag& applyingStateFlag() noexcept { return applyingState; }
    const ApplyingStateFlag& applyingStateFlag() const noexcept { return applyingState; }

    //==============================================================================
    // Reads: atomics, or one short hold of a spin lock.
    bool isSlotAActive() const noexcept { return isStateA.load(); }
    int getActiveSlot() const noexcept { return activeSlot(); }
    int getStateGeneration() const noexcept { return stateGeneration.load(); }
    std::array<juce::String, 2> getSlotPresets() const;
    bool isSlotDirty (int slot) const noexcept { return slotDirty[(size_t) slotIndex (slot)].load(); }
    bool slotHasBaselineValues (int slot) const noexcept { return slotHasBaseline[(size_t) slotIndex (slot)].load(); }
    Baseline getSlotBaseline (int slot) const noexcept;
    juce::uint32 getSlotDirtyMask (int slot) const noexcept { return slotDirtyMask[(size_t) slotIndex (slot)].load(); }

    // A copy of what the slot holds stored (the active slot's is only as recent as its last refresh).
    juce::MemoryBlock getStoredSlotState (int slot) const;

    const std::array<juce::RangedAudioParameter*, numTrackedParameters>& getTrackedParameters() const noexcept { return trackedParams; }
    const std::array<juce::String, numTrackedParameters>& getTrackedParameterIDs() const noexcept { return trackedParamIDs; }
    juce::AudioProcessorValueTreeState& getParameterTree() noexcept { return apvts; }

    // The one lock that slot operations, preset loads and host saves and restores share.
    juce::CriticalSection& getOperationLock() noexcept { return slotOperationLock; }

private:
    friend struct SlotModelProbe; // the tests' view of the raw fields

    static int slotIndex (int slot) noexcept { return slot > 0 ? 1 : 0; }
    int activeSlot() const noexcept { return isStateA.load() ? 0 : 1; }
    bool selectSlot (int slot);
    bool applyStateTree (juce::ValueTree tree, bool suppressed);
    void extendSuppressWindow (int ms) noexcept;
    juce::uint32 liveMaskAgainstBaseline (int slot) const noexcept;
    void storeSlotMask (int slot, juce::uint32 mask) noexcept;
    void postChange() const noexcept;
    void postRateCheck() const noexcept;

    juce::AudioProcessorValueTreeState& apvts;
    const Notifications notify;
    std::array<juce::RangedAudioParameter*, numTrackedParameters> trackedParams {};
    std::array<juce::String, numTrackedParameters> trackedParamIDs;

    juce::CriticalSection slotOperationLock;

    juce::SpinLock slotStateLock;
    std::array<juce::MemoryBlock, 2> slotStateBlob;
    std::atomic<bool> isStateA { true };
    ApplyingStateFlag applyingState;
    std::atomic<int> stateGeneration { 0 };
    juce::SpinLock slotPresetLock;
    std::array<juce::String, 2> slotPreset { juce::String (defaultPresetKey), juce::String (defaultPresetKey) };
    // Baselines and flags are atomics: the parameter listener reads them on any thread.
    std::array<std::array<std::atomic<float>, numTrackedParameters>, 2> slotBaseline {};
    std::array<std::atomic<bool>, 2> slotDirty {};
    std::array<std::atomic<bool>, 2> slotHasBaseline {};
    std::atomic<int> dirtySuppressUntilMs { 0 };
    std::array<std::atomic<juce::uint32>, 2> slotDirtyMask {};

    JUCE_DECLARE_NON_COPYABLE (SlotModel)
};
} // namespace talve::state
