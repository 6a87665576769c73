#pragma once

#include "ui/dialogs/PresetCalloutContent.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <map>
#include <vector>

// One preset in the editor's list. In the full list `name` equals `key`; the preset
// menu works on copies whose `name` is the part after the last "/".
struct PresetListEntry
{
    juce::String key;
    juce::String name;
    bool isFactory = false;
};

// Resolves a preset key to its file (the preset manager's rule); may give an empty File.
using PresetFileResolver = std::function<juce::File (const juce::String&)>;

// Every ".zuv" file below root (any case of the extension), keyed by its path relative
// to root without the trailing ".zuv", in the order of comparePresetNames. With
// fileForKey, a file is left out when its key leads to another file ("Lead.zuv.zuv"
// has the key of "Lead.zuv"): loading or deleting it would reach that other file.
// Linked folders are walked only where they lead inside root or linkedFolders.
std::vector<PresetListEntry> scanPresetFolder (const juce::File& root, const PresetFileResolver& fileForKey = nullptr,
                                               const juce::Array<juce::File>& linkedFolders = {});

// The key of a file below root: its relative path with only a trailing ".zuv" cut off.
juce::String presetKeyForRelativePath (const juce::String& relativePath);

// Folder before the first "/" and name after the last one; false (outputs untouched
// when the key has no inner "/") unless both are non-empty.
bool splitPresetKey (const juce::String& key, juce::String& folder, juce::String& name);

// Any key inside a folder other than "User" is a factory key.
bool isFactoryPresetKey (const juce::String& key);

// The shown name of a key: its name part, or the whole key when it does not split.
juce::String presetDisplayName (const juce::String& key);

// True when a comes before b in a menu group; with pinDefault "Factory/Default" leads.
bool comparePresetEntries (bool pinDefault, const PresetListEntry& a, const PresetListEntry& b);

// The key to load when none is given.
juce::String chooseDefaultPresetKey (const std::vector<PresetListEntry>& list, const PresetFileResolver& fileForKey);

// The key loaded after the current user preset was deleted.
juce::String choosePresetAfterDelete (const std::vector<PresetListEntry>& list, const PresetFileResolver& fileForKey);

// The presets in the order the preset menu shows them, which is also the arrows' order.
std::vector<PresetListEntry> presetsInMenuOrder (const std::vector<PresetListEntry>& list);

// Where the arrows go on from. After an arrow reached a preset that failed to load, the
// next press starts from that preset, as long as the slot still holds the key it held.
struct PresetStepAnchor
{
    int slot = -1;
    juce::String heldKey, failedKey;

    juce::String startKey (int activeSlot, const juce::String& activeKey) const
    {
        return activeSlot == slot && activeKey == heldKey ? failedKey : activeKey;
    }
};

// Index of the preset one step (delta +1 or -1) from currentKey, wrapping; a key not in
// the list counts as the first entry. -1 for an empty list.
int stepPresetIndex (const std::vector<PresetListEntry>& list, const juce::String& currentKey, int delta);

// The longest file name, in bytes, the file systems presets live on take.
constexpr int maxFileNameBytes = 255;

// The name a typed preset name is saved under, or an empty String when it is refused.
// Cut to 64 characters, and further until its file name fits maxFileNameBytes.
juce::String cleanPresetName (const juce::String& typed);

// The name proposed when saving from the slot holding currentKey.
juce::String proposePresetName (const juce::String& currentKey);

// The preset menu's rows: folders (Factory first), loose presets under "User", then the
// separator and the two actions.
std::vector<ZuvDialog::PresetCalloutContent::Row> buildPresetMenuRows (const std::vector<PresetListEntry>& list,
                                                                       const juce::String& currentKey);

// Height of the preset menu for those rows: 28 px per visible row, at most 14 rows,
// plus the 8 px margin.
int presetMenuHeightForRows (const std::vector<ZuvDialog::PresetCalloutContent::Row>& rows,
                             const std::map<juce::String, bool>& groupExpanded);

// How long after the toggle closed the preset menu it will not open again.
constexpr juce::uint32 presetMenuReopenGateMs = 220;

// True while now lies in the gate before reopenAfterMs on the wrapping 32-bit
// millisecond counter; 0 means no gate.
bool presetMenuReopenBlocked (juce::uint32 now, juce::uint32 reopenAfterMs);

// Title and message of the dialog shown for a failed save status.
struct PresetDialogText
{
    juce::String title;
    juce::String message;
};

// Save statuses the editor adds to the preset manager's 2 to 7: a name it refuses,
// and a name whose file is a link leading out of the user folder.
constexpr int refusedNameStatus = 1;
constexpr int linkLeadsOutStatus = 8;

PresetDialogText describeSaveFailure (int status);
