/*
 * Checks the logic behind the preset menu without opening an editor, from cleaning a typed name to
 * choosing the text shown when a save fails. Most tests walk a table of inputs and expected
 * results, and put the input into the failure message. A folder scan gives entries that carry a
 * key, and the functions for ordering, stepping, choosing a default and building menu rows work on
 * such entries. Tests that need no disk make their entries from plain keys and flatten the results
 * to strings, while the scan tests first write small files under a temporary root.
 */
#include "ui/editor/PresetList.h"
#include "ui/editor/PresetNameOrder.h"

#include "state/PresetManagerFixture.h"
#include "support/TempFolder.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>

#include <clocale>

namespace
{
using Row = ZuvDialog::PresetCalloutContent::Row;
using Kind = ZuvDialog::PresetCalloutContent::RowKind;

// The key doubles as the name, as it does in the entries a scan returns. The factory flag comes
// from isFactoryPresetKey, so a change there also shows in the row tests. The order given is kept,
// which lets a test pass an unsorted list.
std::vector<PresetListEntry> entries (std::initializer_list<const char*> keys)
{
    std::vector<PresetListEntry> list;
    for (const auto* key : keys)
        list.push_back ({ key, key, isFactoryPresetKey (key) });
    return list;
}

// Order and duplicates are kept, so comparing the result also catches a wrong order or a preset
// listed twice.
std::vector<juce::String> keysOf (const std::vector<PresetListEntry>& list)
{
    std::vector<juce::String> keys;
    for (const auto& e : list)
        keys.push_back (e.key);
    return keys;
}

// One line per row, such as "H FACTORY", "P Default", "* Lead" (current), "-", "save", "delete".
std::vector<juce::String> describe (const std::vector<Row>& rows)
{
    std::vector<juce::String> out;
    for (const auto& r : rows)
    {
        switch (r.kind)
        {
            case Kind::header:
                out.push_back ("H " + r.label);
                break;
            case Kind::preset:
                // The current mark is written for preset rows only; a header wrongly marked as
                // current would not show here.
                out.push_back ((r.isCurrent ? "* " : "P ") + r.label);
                break;
            case Kind::separator:
                out.push_back ("-");
                break;
            case Kind::saveAction:
                out.push_back ("save");
                break;
            case Kind::deleteAction:
                out.push_back ("delete");
                break;
            default:
                // An unexpected kind still gives a line, so the comparison fails instead of
                // silently losing a row.
                out.push_back ("?");
                break;
        }
    }
    return out;
}

//==============================================================================
struct NameCase
{
    juce::String typed;
    juce::String saved; // empty: refused
};

TEST (PresetNameCleaning, CleansOrRefusesTypedNames)
{
    // 7 times 10 characters make 70, six over the limit of 64.
    const juce::String seventy = juce::String::repeatedString ("abcdefghij", 7);
    // With this character the limit in bytes is reached before the one in characters: 62 of them
    // take 248 bytes, or 252 with ".zuv", and a 63rd would make 256.
    const juce::String emoji (juce::CharPointer_UTF8 ("\xf0\x9f\x94\xa5")); // four bytes in UTF-8
    const juce::String eAcute (juce::CharPointer_UTF8 ("\xc3\xa9"));        // two bytes
    const auto emojis = [&] (int count)
    { return juce::String::repeatedString (emoji, count); };

    // Forbidden characters and control characters turn into spaces, runs of spaces shrink to one,
    // and one extension is cut in upper or lower case: "  My/Lead.ZUV  " becomes "My Lead". Names
    // that Windows reserves for devices are refused even with an ending, as "Aux.old" is, but only
    // as a whole: "lpt1x", "COM0" and "COM10" pass. In the byte cases a character is kept or
    // dropped whole: 248 bytes of emoji, two of "é" and four of extension make 254, so one "a"
    // still fits but a second "é" does not.
    const NameCase cases[] = {
        { "  My/Lead.ZUV  ", "My Lead" },
        { "Lead", "Lead" },
        { "Lead.zuv", "Lead" },
        { "a\\b:c*d?e\"f<g>h|i", "a b c d e f g h i" },
        { "tab\there\nand  more", "tab here and more" },
        { "ends with dots...", "ends with dots" },
        { "trailing . . .", "trailing" },
        { "...", "" },
        { ".", "" },
        { "..", "" },
        { "", "" },
        { "   ", "" },
        { "/\\:*?\"<>|", "" },
        { "con", "" },
        { "CON", "" },
        { "Aux.old", "" },
        { "nul.txt", "" },
        { "prn", "" },
        { "com7", "" },
        { "LPT9", "" },
        { "lpt1.zuv", "" },
        { "lpt1x", "lpt1x" },
        { "COM0", "COM0" },
        { "COM10", "COM10" },
        { "CONSOLE", "CONSOLE" },
        { ".hidden", ".hidden" },
        // A second extension would save over the first one's preset.
        { "Lead.zuv.zuv", "" },
        { "Lead.ZUV.zuv", "" },
        { "Lead.zuvx", "Lead.zuvx" },
        { "~Home", "~Home" },
        // At most 64 characters; trailing dots are not trimmed after the cut.
        { seventy, seventy.substring (0, 64) },
        { juce::String::repeatedString ("a", 63) + " bcdef", juce::String::repeatedString ("a", 63) },
        { juce::String::repeatedString ("a", 63) + ".bcdef", juce::String::repeatedString ("a", 63) + "." },
        // The file name (name and ".zuv") fits the file system's 255 bytes.
        { emojis (40), emojis (40) },
        { emojis (62), emojis (62) },
        { emojis (64), emojis (62) },
        { "a" + emojis (63), "a" + emojis (62) },
        { "ab" + emojis (62), "ab" + emojis (62) },
        { emojis (62) + eAcute + "a", emojis (62) + eAcute + "a" }, // 255 bytes with ".zuv"
        { emojis (62) + eAcute + eAcute, emojis (62) + eAcute },
        { emojis (62) + " " + emoji, emojis (62) }, // trailing space trimmed after the cut
    };

    // The checks do not stop at the first failure, so one run shows each name that is cleaned
    // wrongly.
    for (const auto& c : cases)
        EXPECT_EQ (cleanPresetName (c.typed), c.saved) << "typed: " << c.typed;
}

TEST (PresetNameCleaning, ProposesTheCurrentPresetsName)
{
    // A blank key and the factory default, in either case, give the neutral name. Other keys give
    // the part after the last slash, so "User/Live/Lead" proposes "Lead", and a key without a
    // folder proposes itself. Where that last part is empty, as in "User//", the key comes back
    // unchanged.
    const std::pair<const char*, const char*> cases[] = {
        { "", "My Preset" },
        { "  ", "My Preset" },
        { "Factory/Default", "My Preset" },
        { "factory/default", "My Preset" },
        { "Factory/Kick Slammer", "Kick Slammer" },
        { "User/Live/Lead", "Lead" },
        { " User/Lead ", "Lead" },
        { "Loose", "Loose" },
        { "User//", "User//" },
    };

    for (const auto& [key, proposed] : cases)
        EXPECT_EQ (proposePresetName (key), juce::String (proposed)) << key;
}

//==============================================================================
TEST (EditorPresetKeys, SplitsKeysIntoFolderAndName)
{
    // The folder and name are what the output arguments hold after the call, also when it fails;
    // "-" means that they were left alone.
    struct SplitCase
    {
        const char* key;
        bool ok;
        const char* folder;
        const char* name;
    };

    // The folder ends at the first slash and the name starts after the last one, so
    // "User/Live/Lead" loses "Live". Nothing is trimmed: " User/Lead " keeps a space on each part.
    // "User//" fails but has already written both outputs, so a caller must look at the result
    // before using them.
    const SplitCase cases[] = {
        { "Factory/Default", true, "Factory", "Default" },
        { "User/Live/Lead", true, "User", "Lead" },
        { "User//", false, "User", "" },
        { "User/", false, "-", "-" },
        { "/Lead", false, "-", "-" },
        { "Lead", false, "-", "-" },
        { "", false, "-", "-" },
        { " User/Lead ", true, " User", "Lead " },
    };

    for (const auto& c : cases)
    {
        // Set afresh for each case, so that a value left by the case before cannot pass for an
        // output.
        juce::String folder ("-"), name ("-");
        EXPECT_EQ (splitPresetKey (c.key, folder, name), c.ok) << c.key;
        EXPECT_EQ (folder, juce::String (c.folder)) << c.key;
        EXPECT_EQ (name, juce::String (c.name)) << c.key;
    }
}

TEST (EditorPresetKeys, TellsFactoryKeysFromUserKeys)
{
    // A key counts as factory when it has a folder and that folder is not "User", compared without
    // case and after trimming. The whole folder name counts, so "Users/Lead" is factory, and a
    // backslash separates as well as a slash does. A key with no folder, such as "Default", is not
    // factory.
    const std::pair<const char*, bool> cases[] = {
        { "Factory/Default", true },
        { "Factory\\Default", true },
        { "Bass/Thick", true },
        { "User/Lead", false },
        { "  user/lead  ", false },
        { "USER/Sub/Lead", false },
        { "Default", false },
        { "", false },
        { "Users/Lead", true },
    };

    for (const auto& [key, factory] : cases)
        EXPECT_EQ (isFactoryPresetKey (key), factory) << key;
}

//==============================================================================
class PresetFolderScan : public ::testing::Test
{
protected:
    TempFolder temp;
    // Built from temp, which must therefore be declared first. This only names the folder; it does
    // not exist until a test writes into it.
    juce::File root = temp / "Presets";

    // The scan tests look at paths alone, so the content is just a token.
    void add (const char* relativePath) { writeText (root / relativePath, "<x/>"); }
};

TEST_F (PresetFolderScan, ListsEveryPresetFileInNaturalOrder)
{
    // Nine files go in and seven are expected back: the text file and the temporary file do not
    // end in ".zuv". "User" and "user" side by side need a file system that tells case apart.
    for (const auto* path : { "Factory/Default.zuv", "User/Preset 10.zuv", "User/Preset 2.zuv", "User/Live/Lead.zuv",
                              "User/Upper.ZUV", "User/notes.txt", "User/.Lead.zuv.1234.tmp", "Loose.zuv",
                              "user/lower.zuv" })
        add (path);

    const auto list = scanPresetFolder (root);
    // Whole keys are compared without case, so "user/lower" falls between "User/Live/Lead" and
    // "User/Preset 2". Numbers compare by value, which puts 2 before 10. An upper-case extension
    // is listed but stays in the key.
    const std::vector<juce::String> expected { "Factory/Default", "Loose", "User/Live/Lead", "user/lower",
                                               "User/Preset 2", "User/Preset 10", "User/Upper.ZUV" };
    EXPECT_EQ (keysOf (list), expected);

    for (const auto& e : list)
    {
        // The name is the full key here; the shorter label is made later, when the menu rows are
        // built.
        EXPECT_EQ (e.name, e.key);
        EXPECT_EQ (e.isFactory, isFactoryPresetKey (e.key)) << e.key;
    }
}

TEST_F (PresetFolderScan, CutsOnlyTheTrailingExtension)
{
    // Cutting at the first ".zuv" would turn both files into "User/Lead", and one key would stand
    // for two presets.
    add ("User/Lead.zuvx.zuv");
    add ("User/Lead.zuv");
    EXPECT_EQ (keysOf (scanPresetFolder (root)), (std::vector<juce::String> { "User/Lead", "User/Lead.zuvx" }));
}

TEST_F (PresetFolderScan, MissingRootGivesAnEmptyList)
{
    // Nothing has been written yet, so the root does not exist at this point.
    EXPECT_TRUE (scanPresetFolder (root).empty());
    // The second check needs the root path itself to be taken by a plain file.
    writeText (root, "a file, not a folder");
    EXPECT_TRUE (scanPresetFolder (root).empty());
}

// A link in the preset folders is walked only where it leads to a folder inside them
// not walked yet: a link up to /, the home folder or the presets root, a loop, or a link
// out to a big tree would otherwise keep the scan (and the editor that runs it) busy
// for good or list the presets again and again.
TEST_F (PresetFolderScan, LinksNeitherHangTheScanNorRepeatPresets)
{
    add ("Factory/Default.zuv");
    add ("User/Mine.zuv");

    // 2000 presets outside the root: a scan that followed the link to this folder would list them
    // and fail the comparison.
    const auto big = temp / "Big";
    for (int folder = 0; folder < 20; ++folder)
        for (int file = 0; file < 100; ++file)
            writeText (big / ("F" + juce::String (folder) + "/P" + juce::String (file) + ".zuv"), "<x/>");

    struct LinkCase
    {
        const char* link;
        juce::String target; // as the link stores it: absolute, or relative to the link's folder
    };

    // Relative targets start from the folder that holds the link: ".." in User is the presets
    // root, and "../../User" in User/Sub climbs to the root and comes back down to User, which
    // closes a loop. "../Factory" stays inside the presets, but that folder is walked anyway, so
    // following the link too would list Default twice.
    const LinkCase cases[] = {
        { "User/Root", "/" },
        { "User/Home", temp.folder.getFullPathName() }, // holds the presets root, as the home folder does
        { "User/Presets", root.getFullPathName() },
        { "User/Up", ".." },
        { "User/Sub/Loop", "../../User" },
        { "User/Big", big.getFullPathName() },
        { "User/Favourites", "../Factory" },
    };

    for (const auto& c : cases)
    {
        const auto link = root / c.link;
        // User/Sub does not exist before its case, and a link cannot be made in a missing folder.
        link.getParentDirectory().createDirectory();
        // Without the link the scan would pass without having tested anything, so the test stops
        // here.
        ASSERT_TRUE (juce::File::createSymbolicLink (link, c.target, true)) << c.link;

        // Declared outside the inner block so that the watchdog covers the scan alone and is gone
        // before the comparison.
        std::vector<PresetListEntry> list;
        {
            const Watchdog watchdog (std::chrono::seconds (30), std::string ("a scan with the link ") + c.link);
            list = scanPresetFolder (root);
        }

        EXPECT_EQ (keysOf (list), (std::vector<juce::String> { "Factory/Default", "User/Mine" })) << c.link;
        // Each link is tried alone; one left behind would be walked in the cases after it.
        link.deleteFile();
    }
}

// The user and factory folders themselves may be links, to a synced folder say; that
// folder is walked, but its own links out are not.
TEST_F (PresetFolderScan, WalksAUserFolderThatIsALink)
{
    add ("Factory/Default.zuv");
    // Lies beside the presets root, not in it, as a synced folder would.
    const auto synced = temp / "Synced";
    writeText (synced / "Mine.zuv", "<x/>");
    ASSERT_TRUE (synced.createSymbolicLink (root / "User", false));
    // This link leads to the folder that holds both the presets root and Synced, so following it
    // would come round to the same files again.
    ASSERT_TRUE (temp.folder.createSymbolicLink (synced / "Back", false));

    const Watchdog watchdog (std::chrono::seconds (30), "a scan through a linked user folder");
    // The third argument names the folders that may themselves be links. The keys keep the name of
    // the link, so the file is "User/Mine" and not "Synced/Mine".
    const auto list = scanPresetFolder (root, nullptr, { root / "Factory", root / "User" });
    EXPECT_EQ (keysOf (list), (std::vector<juce::String> { "Factory/Default", "User/Mine" }));
}

// Every listed preset is the file its key loads and deletes; a file whose key leads to
// another file is left out.
class PresetScanKeys : public PresetManagerFixture
{
};

TEST_F (PresetScanKeys, ListOnlyFilesTheirKeysLeadBackTo)
{
    auto& presets = makeManager();
    // "User/A.ZUV.zuv" stays because only the lower-case ending is cut and put back, so its key
    // "User/A.ZUV" leads to the same file. The root's "A.zuv" loses its key to the file in User,
    // while "Loose.zuv" has no such rival.
    for (const auto* path : { "User/A.zuv", "User/A.zuv.zuv", "User/A.ZUV.zuv", "User/B.ZUV", "A.zuv", "Loose.zuv" })
        writeText (root / path, "<x/>");

    // The lambda holds the manager by reference and is used only during this call.
    const auto list = scanPresetFolder (root, [&presets] (const juce::String& key)
                                        { return presets.getFileForKey (key); });

    std::vector<juce::String> userKeys;
    for (const auto& e : list)
    {
        // Only the user keys are compared, so factory presets in the folder cannot upset the
        // result. The file check below covers those entries too.
        if (! e.isFactory)
            userKeys.push_back (e.key);
        EXPECT_TRUE (presets.getFileForKey (e.key).existsAsFile()) << e.key;
    }

    // "A" would load User/A.zuv, "User/A.zuv" the same file, "User/B.ZUV" a file B.ZUV.zuv.
    EXPECT_EQ (userKeys, (std::vector<juce::String> { "Loose", "User/A", "User/A.ZUV" }));
}

//==============================================================================
TEST (PresetOrder, DefaultLeadsTheFactoryGroupThenNaturalOrder)
{
    struct OrderCase
    {
        // Whether the factory default is put ahead of the others.
        bool pin;
        PresetListEntry a, b;
        bool aFirst;
    };

    // The second row proves the pin: "default" comes before "Alpha" against the alphabet, and in
    // lower case too. Without the pin, "Default" leads "Zed" merely by its letters. "apple" before
    // "Banana" shows that case does not decide, since a plain byte comparison would put the
    // capital first.
    const OrderCase cases[] = {
        { true, { "Factory/Zed", "Zed" }, { "Factory/Default", "Default" }, false },
        { true, { "factory/default", "default" }, { "Factory/Alpha", "Alpha" }, true },
        { false, { "Factory/Zed", "Zed" }, { "Factory/Default", "Default" }, false },
        { false, { "Factory/Default", "Default" }, { "Factory/Zed", "Zed" }, true },
        { false, { "User/Preset 2", "Preset 2" }, { "User/Preset 10", "Preset 10" }, true },
        { false, { "User/Preset 10", "Preset 10" }, { "User/Preset 2", "Preset 2" }, false },
        { false, { "User/apple", "apple" }, { "User/Banana", "Banana" }, true },
        { false, { "User/Same", "Same" }, { "User/same", "same" }, false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (comparePresetEntries (c.pin, c.a, c.b), c.aFirst) << c.a.key << " vs " << c.b.key;
}

TEST (PresetOrder, StepsWrapAndTreatUnknownKeysAsTheFirst)
{
    // The expected numbers below are positions in this list, 0 to 2.
    const auto list = entries ({ "Factory/Default", "User/Preset 2", "User/Preset 10" });

    struct StepCase
    {
        const char* current;
        int delta;
        int expected;
    };

    // Stepping wraps at both ends: 2 + 1 gives 0, and 0 - 1 gives 2. A current key that is blank
    // or not listed counts as position 0, so forward gives 1 and back gives 2. A key that differs
    // only in case is still found, so "user/preset 2" steps from 1 to 2.
    const StepCase cases[] = {
        { "Factory/Default", +1, 1 },
        { "User/Preset 2", +1, 2 },
        { "User/Preset 10", +1, 0 },
        { "Factory/Default", -1, 2 },
        { "User/Preset 10", -1, 1 },
        { "user/preset 2", +1, 2 },
        { "User/Gone", +1, 1 },
        { "User/Gone", -1, 2 },
        { "", +1, 1 },
        { "", -1, 2 },
        { "  ", -1, 2 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (stepPresetIndex (list, c.current, c.delta), c.expected) << c.current << " " << c.delta;

    // A single preset wraps onto itself in both directions.
    EXPECT_EQ (stepPresetIndex (entries ({ "User/Only" }), "User/Only", +1), 0);
    EXPECT_EQ (stepPresetIndex (entries ({ "User/Only" }), "User/Only", -1), 0);
    // With nothing to step to the result is -1, so a caller must check it before using it as an
    // index.
    EXPECT_EQ (stepPresetIndex ({}, "User/Only", +1), -1);

    // Keys that differ only in case: each is its own place, or the arrows stop at one.
    const auto twins = entries ({ "User/a", "User/A", "User/b" });
    EXPECT_EQ (stepPresetIndex (twins, "User/A", +1), 2);
    EXPECT_EQ (stepPresetIndex (twins, "User/A", -1), 0);
    // No entry matches "USER/B" exactly, so the match without case finds position 2, and one step
    // back is 1.
    EXPECT_EQ (stepPresetIndex (twins, "USER/B", -1), 1);
}

// The plain juce::String constructor expects ASCII, so the names below have to be decoded as
// UTF-8.
juce::String utf8 (const char* text) { return juce::String::fromUTF8 (text); }

// Hosts switch the process locale while the plug-in runs; the order of preset names
// must stay what it was, or the arrows and the menu part ways.
TEST (PresetOrder, NamesCompareTheSameInEveryLocale)
{
    // Numbers compare by value, so "Preset 9" comes before "Preset 010", and a double space counts
    // as one. Letters beyond ASCII follow "z" and keep to their code point order once case is
    // folded: Latin, then Greek, then Cyrillic.
    const std::pair<const char*, const char*> inOrder[] = {
        { "apple", "Banana" },
        { "Preset 2", "Preset 10" },
        { "Preset  2", "Preset 3" },
        { "Lead", "Lead 2" },
        { "-dash", "alpha" },
        { "Zap", "überdrive" },
        { "Zap", "Überdrive" },
        { "Ärger", "Éclat" },
        { "étude", "Ñu" },
        { "Ölig", "überdrive" },
        { "zz", "Ωmega" },
        { "Ωmega", "Жук" },
        { "Preset 9", "Preset 010" },
    };

    // Case has to fold outside ASCII too, and not by one fixed distance: "Ÿ" and "ÿ" lie much
    // further apart than "É" and "é". Leading spaces and leading zeros make no difference.
    const std::pair<const char*, const char*> equal[] = {
        { "Überdrive", "überdrive" },
        { "ÉCLAT", "éclat" },
        { "ΩMEGA", "ωmega" },
        { "ЖУК", "жук" },
        { "Ŝal", "ŝal" },
        { "Ĺa", "ĺa" },
        { "Žal", "žal" },
        { "Ÿes", "ÿes" },
        { "  Lead", "Lead" },
        { "Preset 02", "Preset 2" },
    };

    // A null locale only asks for the present one. The answer is copied because later setlocale
    // calls may overwrite the text it points to.
    const std::string previous = std::setlocale (LC_ALL, nullptr);
    // "C" comes round again after the UTF-8 locale, so anything carried over from that one would
    // show.
    for (const auto* locale : { "C", "C.UTF-8", "C" })
    {
        // A failed switch leaves the old locale in force, and the checks would then say nothing
        // about this one.
        ASSERT_NE (std::setlocale (LC_ALL, locale), nullptr) << locale;

        for (const auto& [first, second] : inOrder)
        {
            // Both directions are checked, as a sort needs the two answers to agree.
            EXPECT_LT (comparePresetNames (utf8 (first), utf8 (second)), 0) << locale << ": " << first << " < " << second;
            EXPECT_GT (comparePresetNames (utf8 (second), utf8 (first)), 0) << locale << ": " << second << " > " << first;
        }

        for (const auto& [a, b] : equal)
            EXPECT_EQ (comparePresetNames (utf8 (a), utf8 (b)), 0) << locale << ": " << a << " = " << b;
    }
    // The locale belongs to the whole process, so the tests that run after this one would inherit
    // it.
    std::setlocale (LC_ALL, previous.c_str());
}

//==============================================================================
class PresetChoice : public PresetFolderScan
{
protected:
    // Gives a path whether or not a file is there, so "User/Gone" resolves to a file that does not
    // exist.
    PresetFileResolver resolver = [this] (const juce::String& key)
    { return root / (key + ".zuv"); };
};

TEST_F (PresetChoice, DefaultKeyPrefersFactoryDefaultThenDefaultThenAnExistingEntry)
{
    // The blank key and the one without a file stand first, so the choice has to pass over both to
    // reach "User/Here".
    const auto list = entries ({ "  ", "User/Gone", "User/Here" });
    add ("User/Here.zuv");
    EXPECT_EQ (chooseDefaultPresetKey (list, resolver), "User/Here");
    // When no listed preset has a file, the answer is still "Default", although that file is
    // missing as well.
    EXPECT_EQ (chooseDefaultPresetKey (entries ({ "User/Gone" }), resolver), "Default");

    // The files are added from the weakest choice to the strongest, so each must win over those
    // already there.
    add ("Default.zuv");
    EXPECT_EQ (chooseDefaultPresetKey (list, resolver), "Default");

    add ("Factory/Default.zuv");
    EXPECT_EQ (chooseDefaultPresetKey (list, resolver), "Factory/Default");

    // Without a resolver no file can be looked up, so the plain "Default" comes back even though
    // the factory file now exists.
    EXPECT_EQ (chooseDefaultPresetKey (list, nullptr), "Default");
}

TEST_F (PresetChoice, AfterADeleteLoadsTheDefaultOrTheFirstListedPreset)
{
    EXPECT_EQ (choosePresetAfterDelete ({}, resolver), "Default");
    // Unlike the choice above, the first listed key is taken without asking whether its file
    // exists.
    EXPECT_EQ (choosePresetAfterDelete (entries ({ "User/Gone", "User/Other" }), resolver), "User/Gone");

    add ("Default.zuv");
    EXPECT_EQ (choosePresetAfterDelete (entries ({ "User/Other" }), resolver), "Default");

    add ("Factory/Default.zuv");
    EXPECT_EQ (choosePresetAfterDelete (entries ({ "User/Other" }), resolver), "Factory/Default");
}

//==============================================================================
TEST (PresetMenuRows, FreshInstallListsTheFactoryGroupWithDefaultFirst)
{
    // In the alphabetical order a scan gives, so Default starts in fifth place and the row builder
    // has to move it.
    const auto list = entries ({ "Factory/808 On Fire", "Factory/Bass Madness", "Factory/Classic Pedal Saturation",
                                 "Factory/Crunchy Drum Rooms", "Factory/Default", "Factory/Grindy Pedal",
                                 "Factory/Kick Slammer", "Factory/Natural Crunch", "Factory/Slight Push",
                                 "Factory/Spitty Pedal" });

    const auto rows = buildPresetMenuRows (list, "Factory/Default");
    const std::vector<juce::String> expected { "H FACTORY", "* Default", "P 808 On Fire",
                                               "P Bass Madness", "P Classic Pedal Saturation",
                                               "P Crunchy Drum Rooms", "P Grindy Pedal", "P Kick Slammer",
                                               "P Natural Crunch", "P Slight Push", "P Spitty Pedal",
                                               "-", "save", "delete" };
    EXPECT_EQ (describe (rows), expected);

    // A header keeps the folder name as it is in the key, and only its label is in capitals. A
    // preset row's name is the full key.
    EXPECT_EQ (rows[0].name, "Factory");
    EXPECT_EQ (rows[1].name, "Factory/Default");
    EXPECT_TRUE (rows[1].isFactory);
    EXPECT_EQ (presetMenuHeightForRows (rows, {}), 400); // 14 rows
}

TEST (PresetMenuRows, OrdersFoldersAndPutsLoosePresetsUnderATrailingUserHeader)
{
    // The loose "Default" and "grit" are expected to vanish, because the Factory folder already
    // has those names, whatever their case. Factory leads although "Bass" comes first in the list
    // and the alphabet, and "User/Live/Lead" joins the other User presets without its subfolder.
    const auto list = entries ({ "Bass/Thick", "Factory/Default", "Factory/Grit", "User/Preset 10", "User/Preset 2",
                                 "User/Live/Lead", "Default", "grit", "Keeper", "zeta" });

    const auto rows = buildPresetMenuRows (list, "User/Preset 2");
    const std::vector<juce::String> expected {
        "H FACTORY",
        "P Default",
        "P Grit",
        "H BASS",
        "P Thick",
        "H USER",
        "P Lead",
        "* Preset 2",
        "P Preset 10",
        "H USER",
        "P Keeper",
        "P zeta",
        "-",
        "save",
        "delete",
    };
    EXPECT_EQ (describe (rows), expected);

    // Both USER headers fold together.
    EXPECT_EQ (rows[5].name, "User");
    EXPECT_EQ (rows[9].name, "User");
    EXPECT_EQ (rows[6].name, "User/Live/Lead");
    EXPECT_FALSE (rows[6].isFactory);
    EXPECT_TRUE (rows[4].isFactory);
}

TEST (PresetMenuRows, LowerCaseFactoryFolderLeadsButKeepsItsLooseTwins)
{
    // The lower-case folder still comes first with its Default on top. The loose "Zed" and
    // "default" stay, though, where under a folder spelled "Factory" such twins are dropped.
    const auto list = entries ({ "Alpha/One", "factory/Default", "factory/Zed", "Zed", "default" });
    const auto rows = buildPresetMenuRows (list, "factory/default");

    const std::vector<juce::String> expected { "H FACTORY", "P Default", "P Zed", "H ALPHA", "P One",
                                               "H USER", "P default", "P Zed", "-", "save",
                                               "delete" };
    EXPECT_EQ (describe (rows), expected); // the current key differs in case: nothing is current
}

TEST (PresetMenuRows, EmptyListShowsTheCurrentKeyAlone)
{
    // With no entries, one preset row is made from the current key, or from the factory default
    // when that is blank. It sits under USER in both cases. A leading space does not change the
    // label, but the row is then not marked as current.
    const std::pair<const char*, std::vector<juce::String>> cases[] = {
        { "", { "H USER", "P Default", "-", "save", "delete" } },
        { "User/Lead", { "H USER", "* Lead", "-", "save", "delete" } },
        { " User/Lead", { "H USER", "P Lead", "-", "save", "delete" } },
    };

    for (const auto& [current, expected] : cases)
        EXPECT_EQ (describe (buildPresetMenuRows ({}, current)), expected) << current;

    EXPECT_EQ (buildPresetMenuRows ({}, "").at (1).name, "Factory/Default");
}

TEST (PresetMenuRows, HeightCountsHeadersActionsAndUnfoldedPresets)
{
    std::vector<PresetListEntry> list;
    for (int i = 0; i < 9; ++i)
        list.push_back ({ "User/P" + juce::String (i), "User/P" + juce::String (i), false });

    const auto rows = buildPresetMenuRows (list, {}); // header, 9 presets, 3 more: 13 rows
    EXPECT_EQ (presetMenuHeightForRows (rows, {}), 13 * 28 + 8);
    // True means unfolded, and so does a folder that is not in the map, so both heights are 13
    // times 28 plus 8, or 372.
    EXPECT_EQ (presetMenuHeightForRows (rows, { { "User", true } }), 372);
    // Folding hides the nine presets and leaves the header, the separator and the two actions:
    // four rows, 120 high.
    EXPECT_EQ (presetMenuHeightForRows (rows, { { "User", false } }), 4 * 28 + 8);

    list.push_back ({ "User/P9", "User/P9", false });
    // One more preset makes 14 rows, and 14 times 28 plus 8 is 400.
    EXPECT_EQ (presetMenuHeightForRows (buildPresetMenuRows (list, {}), {}), 400);
}
} // namespace

namespace
{
TEST (PresetMenuGate, BlocksOnlyInTheGateBeforeTheDeadlineAcrossTheCounterWrap)
{
    // A reopenAfter of 0 means that no gate is set, whatever the counter says.
    struct GateCase
    {
        juce::uint32 now;
        juce::uint32 reopenAfter;
        bool blocked;
    };

    // The gate is 220 ticks long and its end is already outside it: 1219 is blocked, 1220 is not.
    // Comparing the plain numbers would block 0x100 against 0xFFFFFF00, although the counter has
    // wrapped since. The sign of the difference is not enough either: 0x90000000 is more than half
    // the counter past 1220 and would look earlier than it.
    const GateCase cases[] = {
        { 1000, 0, false },        // never closed by a toggle
        { 0x90000000u, 0, false }, // no gate, even past half the counter
        { 1000, 1220, true },      // just closed
        { 1219, 1220, true },
        { 1220, 1220, false },
        { 5000, 1220, false },
        { 0xFFFFFF00u, 0xFFFFFF00u + 220u, true }, // closed just before the wrap: the gate wraps too
        { 0x00000010u, 0xFFFFFF00u + 220u, false },
        { 0x00000100u, 0xFFFFFF00u, false }, // an old deadline after the wrap never blocks
        { 0x90000000u, 1220, false },        // nor one half a counter old
    };

    for (const auto& c : cases)
        EXPECT_EQ (presetMenuReopenBlocked (c.now, c.reopenAfter), c.blocked) << std::hex << c.now << " " << c.reopenAfter;
}

TEST (PresetSaveFailure, EachStatusHasItsDialog)
{
    const juce::String tryAgain ("We couldn't save your preset. Please try again.");
    // Status 1 and status 8 get a text of their own, while 2 to 7 share one. Numbers outside 1 to
    // 8 still get a title but an empty message.
    const std::tuple<int, const char*, juce::String> cases[] = {
        { 1, "Invalid Name", "This preset name can't be used. Please choose another name." },
        { 2, "Preset not saved", tryAgain },
        { 3, "Preset not saved", tryAgain },
        { 4, "Preset not saved", tryAgain },
        { 5, "Preset not saved", tryAgain },
        { 6, "Preset not saved", tryAgain },
        { 7, "Save Failed", tryAgain },
        { 8, "Preset not saved", "This name is a link that leads out of the User folder. Please choose another name." },
        { 9, "Save Failed", {} },
        { -1, "Save Failed", {} },
    };

    for (const auto& [status, title, message] : cases)
    {
        const auto text = describeSaveFailure (status);
        EXPECT_EQ (text.title, juce::String (title)) << status;
        EXPECT_EQ (text.message, message) << status;
    }
}
} // namespace
