/*
 * Turns preset files into keys, a sorted list and the rows of the preset menu, and decides which
 * preset comes next. A key is the path below the preset root without ".zuv", and it identifies a
 * preset throughout; the shorter name is for display. scanPresetFolder makes the list,
 * buildPresetMenuRows groups and orders it, and presetsInMenuOrder reads those rows back so that
 * stepping can follow the menu. Nothing is kept between calls, and whether a key has a file is
 * asked of the resolver the caller passes in.
 */
#include "ui/editor/PresetList.h"

#include "state/PresetFolders.h"
#include "state/SlotFormat.h"
#include "ui/editor/PresetNameOrder.h"

#include <algorithm>

namespace
{
using Row = ZuvDialog::PresetCalloutContent::Row;
using RowKind = ZuvDialog::PresetCalloutContent::RowKind;

using talve::state::defaultPresetKey;
constexpr int maxPresetNameLength = 64;

bool naturalLess (const juce::String& a, const juce::String& b) { return comparePresetNames (a, b) < 0; }

bool existsAsPresetFile (const PresetFileResolver& fileForKey, const juce::String& key)
{
    if (fileForKey == nullptr)
        return false;

    const auto file = fileForKey (key);
    return file != juce::File() && file.existsAsFile();
}

// The part after the last "/", or the whole key when it has none or ends with its only "/".
juce::String baseNameOf (const juce::String& key)
{
    // "Factory/Keys/Pad" gives "Pad", "Pad/" stays "Pad/", and "A/B/" gives an empty string.
    const auto slash = key.lastIndexOfChar ('/');
    if (slash < 0 || (slash == key.length() - 1 && key.indexOfChar ('/') == slash))
        return key;
    return key.substring (slash + 1);
}

bool isReservedDeviceName (const juce::String& name)
{
    // Windows reserves these names whatever the extension, so "con.txt" is tested as "CON". "COM1"
    // to "COM9" and "LPT1" to "LPT9" match, but "COM10" has five characters and passes.
    const auto stem = name.toUpperCase().upToFirstOccurrenceOf (".", false, false);

    for (const auto* reserved : { "CON", "PRN", "AUX", "NUL" })
        if (stem == reserved)
            return true;

    return stem.length() == 4 && (stem.startsWith ("COM") || stem.startsWith ("LPT"))
           && juce::String ("123456789").containsChar (stem[3]);
}

// Forbidden and control characters become spaces, white-space runs one space.
juce::String replaceForbiddenCharacters (const juce::String& text)
{
    juce::String out;
    bool lastWasSpace = false;

    // For "a / b" the slash turns into a space, the run of three shrinks to one, and the result is
    // "a b".
    for (auto t = text.getCharPointer(); ! t.isEmpty(); ++t)
    {
        auto c = *t;
        if (c < 32 || juce::String ("/\\:*?\"<>|").containsChar (c))
            c = ' ';

        const bool space = juce::CharacterFunctions::isWhitespace (c);
        if (space && lastWasSpace)
            continue;

        out += space ? juce::juce_wchar (' ') : c;
        lastWasSpace = space;
    }

    return out.trim();
}

bool isDotName (const juce::String& name) { return name == "." || name == ".."; }

int fileNameBytes (const juce::String& name) { return (int) (name + ".zuv").getNumBytesAsUTF8(); }

Row makeRow (int kind, const juce::String& name, const juce::String& label, bool isCurrent, bool isFactory)
{
    Row row;
    row.kind = kind;
    row.name = name;
    row.label = label;
    row.isCurrent = isCurrent;
    row.isFactory = isFactory;
    return row;
}

void addHeaderRow (std::vector<Row>& rows, const juce::String& folder)
{
    rows.push_back (makeRow (RowKind::header, folder, folder.toUpperCase(), false, false));
}

// The row's name carries the full key and its label the short name; presetsInMenuOrder depends on
// finding the key there.
void addPresetRow (std::vector<Row>& rows, const PresetListEntry& entry, const juce::String& currentKey)
{
    rows.push_back (makeRow (RowKind::preset, entry.key, entry.name, entry.key == currentKey, entry.isFactory));
}

bool containsBaseName (const juce::StringArray& names, const juce::String& key)
{
    return names.contains (baseNameOf (key), true);
}

// Loose presets that only repeat a factory preset's name are left out of the menu.
void dropFactoryDuplicates (std::vector<PresetListEntry>& loose, const std::vector<PresetListEntry>* factoryGroup)
{
    if (factoryGroup == nullptr || factoryGroup->empty())
        return;

    // Base names are compared without case, so a loose "pad" is dropped when the factory group
    // holds "Factory/Keys/Pad".
    juce::StringArray factoryNames;
    for (const auto& entry : *factoryGroup)
        factoryNames.addIfNotAlreadyThere (baseNameOf (entry.key), true);

    loose.erase (std::remove_if (loose.begin(), loose.end(),
                                 [&] (const PresetListEntry& e)
                                 { return containsBaseName (factoryNames, e.key); }),
                 loose.end());
}
} // namespace

//==============================================================================
juce::String presetKeyForRelativePath (const juce::String& relativePath)
{
    return relativePath.endsWith (".zuv") ? relativePath.dropLastCharacters (4) : relativePath;
}

std::vector<PresetListEntry> scanPresetFolder (const juce::File& root, const PresetFileResolver& fileForKey,
                                               const juce::Array<juce::File>& linkedFolders)
{
    std::vector<PresetListEntry> list;

    for (const auto& file : talve::presets::findPresetFiles (root, linkedFolders))
    {
        const auto key = presetKeyForRelativePath (file.getRelativePathFrom (root));
        // A file is listed only if its key resolves back to that same file, so a listed key never
        // stands for a file other than the resolver's. Without a resolver, every file found is
        // listed.
        if (fileForKey == nullptr || fileForKey (key) == file)
            list.push_back ({ key, key, isFactoryPresetKey (key) });
    }

    std::sort (list.begin(), list.end(),
               [] (const PresetListEntry& a, const PresetListEntry& b)
               { return naturalLess (a.key, b.key); });
    return list;
}

// Takes the first folder and the last part: "Factory/Keys/Pad" gives "Factory" and "Pad". Keys
// such as "Pad", "/Pad" and "Pad/" fail. So does "A/B/", but folder and name have been written by
// then, so read them only when the result is true.
bool splitPresetKey (const juce::String& key, juce::String& folder, juce::String& name)
{
    const auto first = key.indexOfChar ('/');
    if (first <= 0 || first == key.length() - 1)
        return false;

    folder = key.substring (0, first);
    name = key.substring (key.lastIndexOfChar ('/') + 1);
    return folder.isNotEmpty() && name.isNotEmpty();
}

bool isFactoryPresetKey (const juce::String& key)
{
    // Any folder other than "User" counts as factory: "Keys/Pad" does, "User/Pad" and a plain
    // "Pad" do not.
    const auto k = key.trim().replaceCharacter ('\\', '/');
    return k.containsChar ('/') && ! k.startsWithIgnoreCase ("User/");
}

juce::String presetDisplayName (const juce::String& key)
{
    juce::String folder, name;
    return splitPresetKey (key, folder, name) ? name : key;
}

bool comparePresetEntries (bool pinDefault, const PresetListEntry& a, const PresetListEntry& b)
{
    if (pinDefault)
    {
        const bool aDef = a.key.equalsIgnoreCase (defaultPresetKey);
        const bool bDef = b.key.equalsIgnoreCase (defaultPresetKey);
        if (aDef != bDef)
            return aDef;
    }

    return naturalLess (a.name, b.name);
}

// Tries defaultPresetKey, then "Default", then the first listed preset that has a file. The last
// fallback is the bare key "Default", so the result may name a preset without a file.
juce::String chooseDefaultPresetKey (const std::vector<PresetListEntry>& list, const PresetFileResolver& fileForKey)
{
    if (fileForKey == nullptr)
        return "Default";

    for (const auto* key : { defaultPresetKey, "Default" })
        if (existsAsPresetFile (fileForKey, key))
            return key;

    for (const auto& entry : list)
        if (entry.key.trim().isNotEmpty() && existsAsPresetFile (fileForKey, entry.key))
            return entry.key;

    return "Default";
}

juce::String choosePresetAfterDelete (const std::vector<PresetListEntry>& list, const PresetFileResolver& fileForKey)
{
    for (const auto* key : { defaultPresetKey, "Default" })
        if (existsAsPresetFile (fileForKey, key))
            return key;

    // Unlike chooseDefaultPresetKey, this takes the first entry without asking for its file, so
    // the list must no longer hold the deleted preset.
    return list.empty() ? juce::String ("Default") : list.front().key;
}

// Only the sign of delta matters: any value moves one place, and 0 counts as forward.
int stepPresetIndex (const std::vector<PresetListEntry>& list, const juce::String& currentKey, int delta)
{
    const auto n = (int) list.size();
    if (n == 0)
        return -1;

    auto current = currentKey.trim();
    if (current.isEmpty())
        current = list.front().key;

    // The exact key first: with "User/a" and "User/A" both listed, a match ignoring case
    // alone would send the arrows from "User/A" back to it for ever.
    const auto indexOf = [&] (auto&& matches)
    {
        for (int j = 0; j < n; ++j)
            if (matches (list[(size_t) j].key))
                return j;
        return -1;
    };

    auto i = indexOf ([&] (const juce::String& key)
                      { return key == current; });
    // A key that isn't listed counts as index 0, so a forward step from it goes to the second
    // entry, if there is one.
    if (i < 0)
        i = juce::jmax (0, indexOf ([&] (const juce::String& key)
                                    { return key.equalsIgnoreCase (current); }));

    // Wraps at both ends: with five entries, forward from 4 gives 5 % 5 = 0, and back from 0 gives
    // (0 - 1 + 5) % 5 = 4.
    return delta >= 0 ? (i + 1) % n : (i - 1 + n) % n;
}

// Returns an empty string for a name that can't be used, so callers must test for it. For example,
// " Lead: 1.zuv " loses its outer spaces and extension, and the colon becomes a space that merges
// with the next one, leaving "Lead 1".
juce::String cleanPresetName (const juce::String& typed)
{
    auto name = typed.trim();
    if (name.endsWithIgnoreCase (".zuv"))
        name = name.dropLastCharacters (4).trim();

    name = replaceForbiddenCharacters (name);

    // Windows drops trailing dots and spaces from file names, so the file would end up with
    // another name than the preset. "Pad. ." ends as "Pad".
    while (name.endsWithChar ('.') || name.endsWithChar (' '))
        name = name.dropLastCharacters (1).trimEnd();

    if (name.isEmpty() || isDotName (name))
        return {};

    if (name.length() > maxPresetNameLength)
        name = name.substring (0, maxPresetNameLength).trimEnd();

    // 64 characters of four bytes each make a file name the file system refuses.
    if (fileNameBytes (name) > maxFileNameBytes)
    {
        while (fileNameBytes (name) > maxFileNameBytes)
            name = name.dropLastCharacters (1);
        name = name.trimEnd();
    }

    // Tested on the finished text, since earlier steps can create such a name: "CON?" becomes
    // "CON" only after replacement and trimming.
    if (name.isEmpty() || isDotName (name) || isReservedDeviceName (name))
        return {};

    // A second extension would be read as the first one's preset ("A.zuv" saved as "A").
    if (name.endsWithIgnoreCase (".zuv"))
        return {};

    return name;
}

juce::String proposePresetName (const juce::String& currentKey)
{
    const auto key = currentKey.trim();
    if (key.isEmpty() || key.equalsIgnoreCase (defaultPresetKey))
        return "My Preset";

    const auto name = presetDisplayName (key);
    return name.isEmpty() ? juce::String ("My Preset") : name;
}

//==============================================================================
std::vector<Row> buildPresetMenuRows (const std::vector<PresetListEntry>& list, const juce::String& currentKey)
{
    std::map<juce::String, std::vector<PresetListEntry>> groups; // exact folder text tells groups apart
    std::vector<PresetListEntry> loose;

    for (const auto& entry : list)
    {
        juce::String folder, name;
        if (splitPresetKey (entry.key, folder, name))
            groups[folder].push_back ({ entry.key, name, entry.isFactory });
        else
            loose.push_back (entry);
    }

    // An empty list still gives one preset row, for the current key or, if that is blank, the
    // default.
    if (groups.empty() && loose.empty())
    {
        auto key = currentKey.trim();
        if (key.isEmpty())
            key = defaultPresetKey;
        loose.push_back ({ key, presetDisplayName (key), isFactoryPresetKey (key) });
    }

    juce::StringArray folders;
    for (auto& [folder, entries] : groups)
    {
        const bool pin = folder.equalsIgnoreCase ("Factory");
        std::sort (entries.begin(), entries.end(),
                   [pin] (const auto& a, const auto& b)
                   { return comparePresetEntries (pin, a, b); });
        folders.add (folder);
    }

    std::sort (folders.begin(), folders.end(),
               [] (const juce::String& a, const juce::String& b)
               { return naturalLess (a, b); });

    // Runs after the sort, and the move shifts the others without reordering them: Bass, Factory,
    // User becomes Factory, Bass, User.
    for (int i = 0; i < folders.size(); ++i)
    {
        if (folders[i].equalsIgnoreCase ("Factory"))
        {
            folders.move (i, 0);
            break;
        }
    }

    const auto factory = groups.find ("Factory");
    dropFactoryDuplicates (loose, factory != groups.end() ? &factory->second : nullptr);

    std::sort (loose.begin(), loose.end(),
               [] (const auto& a, const auto& b)
               { return naturalLess (a.key, b.key); });

    std::vector<Row> rows;
    rows.reserve (256);

    for (const auto& folder : folders)
    {
        addHeaderRow (rows, folder);
        for (const auto& entry : groups[folder])
            addPresetRow (rows, entry, currentKey);
    }

    if (! loose.empty())
    {
        addHeaderRow (rows, "User");
        for (const auto& entry : loose)
            addPresetRow (rows, entry, currentKey);
    }

    rows.push_back (makeRow (RowKind::separator, {}, {}, false, false));
    rows.push_back (makeRow (RowKind::saveAction, {}, {}, false, false));
    rows.push_back (makeRow (RowKind::deleteAction, {}, {}, false, false));
    return rows;
}

std::vector<PresetListEntry> presetsInMenuOrder (const std::vector<PresetListEntry>& list)
{
    std::vector<PresetListEntry> ordered;
    if (list.empty())
        return ordered; // the menu's stand-in row for an empty list is no preset to step to

    for (const auto& row : buildPresetMenuRows (list, {}))
        if (row.kind == RowKind::preset)
            ordered.push_back ({ row.name, row.name, row.isFactory });
    return ordered;
}

int presetMenuHeightForRows (const std::vector<Row>& rows, const std::map<juce::String, bool>& groupExpanded)
{
    int count = 0;
    // The state set by a header holds for the preset rows up to the next header; a folder missing
    // from the map counts as expanded. Headers, the separator and the action rows count in either
    // state. A collapsed folder of three, an open one of two and the three closing rows make 1 + 3
    // + 3 = 7.
    bool expanded = true;

    for (const auto& row : rows)
    {
        if (row.kind == RowKind::header)
        {
            const auto state = groupExpanded.find (row.name);
            expanded = state == groupExpanded.end() || state->second;
        }

        if (row.kind != RowKind::preset || expanded)
            ++count;
    }

    return ZuvDialog::PresetCalloutContent::heightForRowCount (count);
}

//==============================================================================
bool presetMenuReopenBlocked (juce::uint32 now, juce::uint32 reopenAfterMs)
{
    // The distance to the gate, taken modulo 2^32, stays right across a counter wrap.
    const auto remaining = reopenAfterMs - now;
    // Zero means no gate. With now at 0xFFFFFFF0 and the gate at 0x10, remaining is 32, and the
    // menu is blocked if presetMenuReopenGateMs is at least 32. Just after the gate has passed,
    // the subtraction wraps to a huge value and the menu may open.
    return reopenAfterMs != 0 && remaining != 0 && remaining <= presetMenuReopenGateMs;
}

PresetDialogText describeSaveFailure (int status)
{
    const juce::String tryAgain ("We couldn't save your preset. Please try again.");

    if (status == refusedNameStatus)
        return { "Invalid Name", "This preset name can't be used. Please choose another name." };
    if (status == linkLeadsOutStatus)
        return { "Preset not saved", "This name is a link that leads out of the User folder. Please choose another name." };
    if (status >= 2 && status <= 6)
        return { "Preset not saved", tryAgain };
    if (status == 7)
        return { "Save Failed", tryAgain };
    // Reached for a status not handled above; the message is empty, so the caller gets only a
    // title.
    return { "Save Failed", {} };
}
