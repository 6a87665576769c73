#pragma once

#include "core/BrelkTalveAudioProcessor.h"

#include <array>

// The one place where editor code reads the processor's slot data. Keep every such
// read behind these functions, so a change to how the processor keeps its slots is
// adapted here alone.
namespace editorSlots
{
inline bool isSlotA (const BrelkTalveAudioProcessor& p) noexcept { return p.isSlotAActive(); }

inline int activeSlot (const BrelkTalveAudioProcessor& p) noexcept { return p.getActiveSlot(); }

inline int stateGeneration (const BrelkTalveAudioProcessor& p) noexcept { return p.getStateGeneration(); }

// Both keys inside one hold of the key lock.
inline std::array<juce::String, 2> readSlotKeys (const BrelkTalveAudioProcessor& p) { return p.getSlotPresets(); }

inline bool isSlotDirty (const BrelkTalveAudioProcessor& p, int slot) noexcept { return p.isSlotDirty (slot); }

inline bool slotHasBaseline (const BrelkTalveAudioProcessor& p, int slot) noexcept
{
    return p.slotHasBaselineValues (slot);
}

inline std::array<float, BrelkTalveAudioProcessor::numTrackedParameters> slotBaseline (const BrelkTalveAudioProcessor& p,
                                                                                       int slot) noexcept
{
    return p.getSlotBaseline (slot);
}
} // namespace editorSlots
