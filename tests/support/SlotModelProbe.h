#pragma once

#include "state/SlotModel.h"

// Reaches fields of the slot model that no caller may touch directly: tests set them to
// values the operations would never leave behind.
namespace talve::state
{
struct SlotModelProbe
{
    static std::atomic<int>& suppressUntilMs (SlotModel& model) { return model.dirtySuppressUntilMs; }

    // Stores a blob as it stands, without the checks of setSlotState.
    static void storeUnchecked (SlotModel& model, int slot, const juce::MemoryBlock& blob)
    {
        const juce::SpinLock::ScopedLockType lock (model.slotStateLock);
        model.slotStateBlob[(size_t) SlotModel::slotIndex (slot)] = blob;
    }
};
} // namespace talve::state
