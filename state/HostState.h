#pragma once

#include "state/SlotModel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

namespace talve::state
{
// One slot as read from a host state blob.
using SlotRestoreResult = SlotModel::RestoredSlot;

// The host's state blob: both slots with their states, keys, flags and baselines, the
// active slot, the keyboard-shortcut flag, the bypass and the version. Works on the
// slots under their operation lock, so a save or restore never meets a slot switch
// halfway.
class HostState
{
public:
    // uiShortcutsEnabled: bit 0 is the setting, bit 1 that the user made it in this process.
    HostState (SlotModel& slots, std::atomic<int>& uiShortcutsEnabled);

    // Writes the host blob; also refreshes the active slot's stored state.
    void write (juce::MemoryBlock& destData);

    // Reads a host blob and restores both slots. A blob that fails the size or root
    // check, one in which neither slot can be restored, and one whose active state
    // cannot be applied change nothing.
    void read (const void* data, int sizeInBytes);

    // One slot's state, key, baseline and mask as the root element holds them.
    SlotRestoreResult restoreSlotFromStateXml (int slot, const juce::XmlElement& root) const;

private:
    SlotModel& slots;
    std::atomic<int>& uiShortcutsEnabled;

    void restoreShortcutSetting (const juce::XmlElement& root);
};
} // namespace talve::state
