#pragma once

#include <juce_core/juce_core.h>

#include <vector>

class BrelkTalveAudioProcessor;

// What the rows of the A/B state menu do to a slot, apart from the editor's own
// follow-up (sync and flash). Each returns true when it changed something.
namespace zuvSlotMenu
{
// A slot's key, flags and baseline as the editor last saw them.
struct SlotView
{
    juce::String presetKey;
    bool dirty = false;
    bool hasBaseline = false;
    std::vector<float> baseline;
};

// "Copy state": the slot's stored bytes with the editor's view of it.
bool copyStateToClipboard (BrelkTalveAudioProcessor& processor, int slot, const SlotView& view);

bool canPaste();

// "Paste state": the clipboard into the slot; the live bypass stays as it is.
bool pasteClipboardIntoSlot (BrelkTalveAudioProcessor& processor, int slot);

// "Reset to default": every parameter at its default, stored as the default preset.
bool resetSlotToDefault (BrelkTalveAudioProcessor& processor, int slot);
} // namespace zuvSlotMenu
