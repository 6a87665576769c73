#pragma once

#include "core/BrelkTalveAudioProcessor.h"

#include <array>

// The one place where editor code reads the processor's slot data. Keep every such
// read behind these functions, so a change to how the processor keeps its slots is
// adapted here alone.
namespace editorSlots
{
inline bool isSlotA (const BrelkTalveAudioProcessor& p) noexcept { return p.isStateA.load(); }

inline int activeSlot (const BrelkTalveAudioProcessor& p) noexcept { return isSlotA (p) ? 0 : 1; }

inline int stateGeneration (const BrelkTalveAudioProcessor& p) noexcept { return p.stateGeneration.load(); }

// Both keys inside one hold of the key lock.
inline std::array<juce::String, 2> readSlotKeys (BrelkTalveAudioProcessor& p)
{
    const juce::SpinLock::ScopedLockType lock (p.slotPresetLock);
    return { p.slotPreset[0], p.slotPreset[1] };
}

inline bool isSlotDirty (const BrelkTalveAudioProcessor& p, int slot) noexcept { return p.slotDirty[(size_t) slot].load(); }

inline bool slotHasBaseline (const BrelkTalveAudioProcessor& p, int slot) noexcept
{
    return p.slotHasBaseline[(size_t) slot].load();
}

inline float slotBaselineValue (const BrelkTalveAudioProcessor& p, int slot, int index) noexcept
{
    return p.slotBaseline[(size_t) slot][(size_t) index].load();
}

constexpr int numTracked = BrelkTalveAudioProcessor::numTrackedParameters;
} // namespace editorSlots
