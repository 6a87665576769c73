#pragma once

#include <juce_data_structures/juce_data_structures.h>

// What a slot holds on the way in and out: its key and its stored parameter state.
namespace talve::state
{
// The default preset, and the key of a slot that has no other.
inline constexpr const char* defaultPresetKey = "Factory/Default";

// A key longer than this is cut: a huge restored key would otherwise be saved back
// into a host state larger than the reader accepts, and the next load would drop it all.
inline constexpr int maxPresetKeyLength = 1024;

// A stored slot state (the slot blob) is 1 byte to 1 MiB.
inline constexpr size_t maxSlotBlobBytes = 1048576;

// The key trimmed and cut to maxPresetKeyLength; the default key in place of an empty one.
juce::String cleanPresetKey (const juce::String& key);

// The tree's XML in JUCE's binary state framing; out is empty when the tree gives no XML.
void writeSlotBlob (const juce::ValueTree& tree, juce::MemoryBlock& out);
} // namespace talve::state
