#pragma once

// The editor's command ids; keyboard shortcuts and the preset arrows go through them.
namespace editorCommands
{
enum : int
{
    toggleExtrasPanel = 0x7A51,
    switchSlot = 0x7A52,
    toggleBypass = 0x7A53,
    copySlotToOther = 0x7A54,
    toggleVoicing = 0x7A55,
    // 0x7A56 to 0x7A59 are taken but do nothing.
    togglePresetMenu = 0x7A5A,
    nextPreset = 0x7A5B,
    previousPreset = 0x7A5C,
    first = toggleExtrasPanel,
    last = previousPreset
};
} // namespace editorCommands
