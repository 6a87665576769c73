/*
 * Exercises what a plugin start does to the factory presets on disk: it installs the shipped
 * files, retires those that are listed in the marker file but no longer shipped, then rewrites the
 * marker. Most tests start one manager to get a good installation, tamper with the presets root,
 * start another and look at the files, the marker and the static failure flag. The last two tests
 * check the path rules and the resource lookup without starting a manager.
 */
#include "PresetManagerFixture.h"

#include <iterator>

namespace
{
using FactoryPresets = PresetManagerFixture;
namespace presets = talve::presets;

const char* const shippedNames[] = { "808 On Fire.zuv",        "Bass Madness.zuv",   "Classic Pedal Saturation.zuv",
                                     "Crunchy Drum Rooms.zuv", "Default.zuv",        "Grindy Pedal.zuv",
                                     "Kick Slammer.zuv",       "Natural Crunch.zuv", "Slight Push.zuv",
                                     "Spitty Pedal.zuv" };

// Paths are relative to the presets root, use forward slashes and end in LF, the last one
// included. Tests compare the whole text, so the order of lines counts too.
const char* const expectedMarker = "Factory/808 On Fire.zuv\n"
                                   "Factory/Bass Madness.zuv\n"
                                   "Factory/Classic Pedal Saturation.zuv\n"
                                   "Factory/Crunchy Drum Rooms.zuv\n"
                                   "Factory/Default.zuv\n"
                                   "Factory/Grindy Pedal.zuv\n"
                                   "Factory/Kick Slammer.zuv\n"
                                   "Factory/Natural Crunch.zuv\n"
                                   "Factory/Slight Push.zuv\n"
                                   "Factory/Spitty Pedal.zuv\n";

// Decodes the marker's bytes without changing line ends, so a marker written with CR LF would not
// equal expectedMarker.
juce::String markerText (const juce::File& root)
{
    const auto bytes = readBytes (root.getChildFile (presets::markerFileName));
    return juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());
}

TEST_F (FactoryPresets, FirstStartInstallsTheTenPresetsAndTheMarker)
{
    // The flag is static and outlives a manager. Setting it first proves that a successful start
    // clears it, rather than finding it false already.
    PresetManager::factoryPresetUpdateFailed = true;
    auto& presetManager = makeManager();

    EXPECT_FALSE (PresetManager::factoryPresetUpdateFailed);
    EXPECT_TRUE (presetManager.userFolder.isDirectory());
    EXPECT_EQ (presetManager.factoryFolder, root / "Factory");

    // Counts folders as well as files, so a leftover of any kind in the factory folder would make
    // this more than ten. The marker lies one level up, in the root, and is not counted.
    EXPECT_EQ (presetManager.factoryFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 10);
    for (const auto* name : shippedNames)
    {
        const auto onDisk = readBytes (presetManager.factoryFolder.getChildFile (name));
        const auto embedded = embeddedPreset (name);
        // Without this, a missing file and a missing resource could compare equal as two empty
        // blocks.
        ASSERT_GT (embedded.getSize(), 0u) << name;
        EXPECT_EQ (onDisk, embedded) << name;

        // Two presets ship with LF line ends, the others with CR LF; the copies keep them.
        const auto text = onDisk.toString();
        const bool lfOnly = juce::String (name) == "Default.zuv" || juce::String (name) == "Kick Slammer.zuv";
        EXPECT_EQ (text.contains ("\r\n"), ! lfOnly) << name;
    }

    EXPECT_EQ (markerText (root), expectedMarker);
    // The order is part of the check: the suppression is requested before the default preset is
    // reported as loaded.
    EXPECT_EQ (events, (std::vector<std::string> { "suppress 60", "loaded Factory/Default" }));
}

TEST_F (FactoryPresets, RewriteAlteredOrMissingPresetsAndLeaveMatchingOnesAlone)
{
    auto& first = makeManager();
    const auto altered = first.factoryFolder.getChildFile ("Bass Madness.zuv");
    const auto missing = first.factoryFolder.getChildFile ("Slight Push.zuv");
    // The processor made first claimed the once-per-process refresh of Default.zuv, so
    // a later instance leaves a matching default alone as well.
    const juce::File untouched[] = { first.factoryFolder.getChildFile ("Grindy Pedal.zuv"),
                                     first.factoryFolder.getChildFile ("Default.zuv") };

    writeText (altered, defaultPresetWith ("value=\"5.0\"", "value=\"1.0\""));
    missing.deleteFile();
    // Rewriting a matching preset would leave the same bytes, so only the file time can reveal it.
    // Months count from 0 in juce::Time, which makes this noon on 1 January 2001.
    const auto longAgo = juce::Time (2001, 0, 1, 12, 0);
    for (const auto& file : untouched)
        ASSERT_TRUE (file.setLastModificationTime (longAgo));

    makeManager();

    EXPECT_EQ (readBytes (altered), embeddedPreset ("Bass Madness.zuv"));
    EXPECT_EQ (readBytes (missing), embeddedPreset ("Slight Push.zuv"));
    for (const auto& file : untouched)
        EXPECT_EQ (file.getLastModificationTime(), longAgo) << file.getFileName();
    EXPECT_FALSE (PresetManager::factoryPresetUpdateFailed);
}

TEST_F (FactoryPresets, RetireOnlyFactoryFilesThatAreNoLongerShipped)
{
    makeManager();

    // Each file tests one reason to stay or go. Hand Copied.zuv is a preset in the factory folder
    // that the marker does not list, Notes.txt is listed but has another extension, and Mine.zuv
    // and Outside.zuv lie outside the factory folder. Only the two old presets are both listed and
    // eligible.
    const auto mine = root / "User/Mine.zuv";
    const auto copiedByHand = root / "Factory/Hand Copied.zuv";
    const auto notes = root / "Factory/Notes.txt";
    const auto oldPreset = root / "Factory/Old Preset.zuv";
    const auto oldInSubfolder = root / "Factory/Sub/Older.zuv";
    const auto outside = temp / "Outside.zuv";
    for (const auto& file : { mine, copiedByHand, notes, oldPreset, oldInSubfolder, outside })
        writeText (file, "<kept " + file.getFileName() + ">");

    // Only the first two lines may delete anything; the second does so once its backslashes become
    // slashes. The others climb out of the factory folder, name something that is no preset file
    // there, or spell a shipped preset differently. For example, "Factory//Kick Slammer.zuv" is
    // still Kick Slammer.zuv, which must not be taken for a retired file.
    const char* const markerLines[] = {
        "Factory/Old Preset.zuv",
        "Factory\\Sub\\Older.zuv",
        "./User/Mine.zuv",
        "User/Mine.zuv",
        "user/Mine.zuv",
        "//User/Mine.zuv",
        "Factory/../User/Mine.zuv",
        "Factory/./../User/Mine.zuv",
        "./Factory/../User/Mine.zuv",
        "Factory/./Default.zuv",
        "./Factory/Default.zuv",
        "Factory//Kick Slammer.zuv",
        "Factory/Notes.txt",
        "Factory/",
        "Factory/Sub",
        "../Outside.zuv",
        "Presets/../../Outside.zuv",
        "C:/Outside.zuv",
    };
    // Joined with CR LF and with no line end after the last entry, so the reader has to cope with
    // both.
    writeText (root.getChildFile (presets::markerFileName), juce::StringArray (markerLines, (int) std::size (markerLines)).joinIntoString ("\r\n"));

    makeManager();

    EXPECT_FALSE (oldPreset.exists());
    EXPECT_FALSE (oldInSubfolder.exists());
    for (const auto& file : { mine, copiedByHand, notes, outside })
        EXPECT_EQ (file.loadFileAsString(), "<kept " + file.getFileName() + ">") << file.getFullPathName();
    for (const auto* name : shippedNames)
        EXPECT_EQ (readBytes (root.getChildFile ("Factory").getChildFile (name)), embeddedPreset (name)) << name;

    EXPECT_EQ (markerText (root), expectedMarker);
    EXPECT_FALSE (PresetManager::factoryPresetUpdateFailed);
}

// A link inside the factory folder, to a folder or to a file, is never a way to delete
// what lies behind it.
TEST_F (FactoryPresets, RetireNothingThroughALink)
{
    makeManager();

    const auto mine = root / "User/Mine.zuv";
    const auto other = root / "User/Other.zuv";
    const auto outside = temp / "Elsewhere/Far.zuv";
    for (const auto& file : { mine, other, outside })
        writeText (file, "<kept " + file.getFileName() + ">");

    const auto linkedFolder = root / "Factory/Linked";
    const auto linkedFile = root / "Factory/Old Link.zuv";
    const auto linkedOutside = root / "Factory/Far";
    // Called on the target, with the link's place as the argument; false means an existing file is
    // not replaced. Fatal, because without the links the rest of the test would prove nothing.
    ASSERT_TRUE ((root / "User").createSymbolicLink (linkedFolder, false));
    ASSERT_TRUE (other.createSymbolicLink (linkedFile, false));
    ASSERT_TRUE (outside.getParentDirectory().createSymbolicLink (linkedOutside, false));

    // These lines start with Factory/, end in .zuv and contain no "..", so their text gives no
    // ground to refuse them. Only a look at the disk shows that a link lies on the way.
    writeText (root.getChildFile (presets::markerFileName),
               "Factory/Linked/Mine.zuv\nFactory/Old Link.zuv\nFactory/Far/Far.zuv\n");

    makeManager();

    EXPECT_FALSE (PresetManager::factoryPresetUpdateFailed);
    for (const auto& file : { mine, other, outside })
        EXPECT_EQ (file.loadFileAsString(), "<kept " + file.getFileName() + ">") << file.getFullPathName();
    // The link itself has to stay as well, not just the file it points to.
    EXPECT_TRUE (linkedFile.isSymbolicLink());
    EXPECT_EQ (markerText (root), expectedMarker);
}

TEST_F (FactoryPresets, UnwritableRootSetsTheFlagAndLeavesEverythingElse)
{
    // No folder can be created below a plain file, so this root fails whatever rights the test
    // runs with. The normal start that follows leaves the flag false, so the later true can only
    // come from the bad root.
    writeText (temp / "plain-file", "a file where the presets folder would go");
    makeManager();
    EXPECT_FALSE (PresetManager::factoryPresetUpdateFailed);

    makeManager (temp / "plain-file/Presets");
    EXPECT_TRUE (PresetManager::factoryPresetUpdateFailed);
    EXPECT_TRUE ((temp / "plain-file").existsAsFile());

    // The latest start decides.
    makeManager();
    EXPECT_FALSE (PresetManager::factoryPresetUpdateFailed);
}

TEST_F (FactoryPresets, FailedInstallLeavesTheMarkerAndRetiresNothing)
{
    makeManager();
    const auto marker = root.getChildFile (presets::markerFileName);
    const auto oldPreset = root / "Factory/Old Preset.zuv";
    writeText (oldPreset, "old");
    writeText (marker, "Factory/Old Preset.zuv\n");

    // A folder where a shipped preset belongs cannot be replaced by the file.
    const auto blocked = root / "Factory/Spitty Pedal.zuv";
    // The file has to go before a folder can take its name, and the file inside keeps that folder
    // from being empty.
    blocked.deleteFile();
    writeText (blocked.getChildFile ("inside"), "x");

    makeManager();

    EXPECT_TRUE (PresetManager::factoryPresetUpdateFailed);
    // The old list has to survive a failed install: it is the only record that Old Preset.zuv came
    // from the factory, and a later start needs it to retire the file. The other presets are still
    // installed.
    EXPECT_EQ (markerText (root), "Factory/Old Preset.zuv\n");
    EXPECT_EQ (oldPreset.loadFileAsString(), "old");
    EXPECT_EQ (readBytes (root / "Factory/Default.zuv"), embeddedPreset ("Default.zuv"));
}

TEST_F (FactoryPresets, OversizedMarkerIsReplacedWithoutBeingRead)
{
    makeManager();
    const auto marker = root.getChildFile (presets::markerFileName);
    const auto oldPreset = root / "Factory/Old Preset.zuv";
    writeText (oldPreset, "old");
    // The first line would retire Old Preset.zuv if the marker were read. The 1,048,576 characters
    // after it push the file over the size limit, so the preset's survival shows that the content
    // was ignored. An oversized marker does not count as a failure and is simply written anew.
    writeText (marker, "Factory/Old Preset.zuv\n" + juce::String::repeatedString ("#", 1 << 20));

    makeManager();

    EXPECT_FALSE (PresetManager::factoryPresetUpdateFailed);
    EXPECT_EQ (markerText (root), expectedMarker);
    EXPECT_TRUE (oldPreset.existsAsFile());
}

TEST (FactoryPresetPaths, NormaliseAndCheckMarkerLines)
{
    // The normalised text is checked for refused lines too, since normalising only tidies the
    // spelling and leaves the verdict to the second function.
    struct Case
    {
        const char* line;
        const char* normalised;
        bool valid;
    };
    // Normalising trims white space, turns backslashes into slashes, drops leading slashes and
    // merges repeated ones: "///Factory////Default.zuv" becomes "Factory/Default.zuv". It keeps
    // "..", a drive prefix and a trailing slash, and the validity check then refuses them.
    const Case cases[] = {
        { "Factory/Default.zuv", "Factory/Default.zuv", true },
        { "  Factory\\Default.zuv  ", "Factory/Default.zuv", true },
        { "///Factory////Default.zuv", "Factory/Default.zuv", true },
        { "Default.zuv", "Default.zuv", false },
        { "User/Mine.zuv", "User/Mine.zuv", false },
        { "user\\Mine.zuv", "user/Mine.zuv", false },
        { "Factory/../User/Mine.zuv", "Factory/../User/Mine.zuv", false },
        { "C:/Factory/Default.zuv", "C:/Factory/Default.zuv", false },
        { "Factory/", "Factory/", false },
        { "", "", false },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (presets::normaliseRelativePresetPath (c.line), c.normalised) << c.line;
        EXPECT_EQ (presets::isValidShippedPresetPath (c.line), c.valid) << c.line;
    }
}

TEST (FactoryPresetResources, AreFoundByFileNameInAnyCase)
{
    for (const auto* name : { "Default.zuv", "default.ZUV", "808 On Fire.zuv" })
        EXPECT_FALSE (presets::findResourceByFileName (name).isEmpty()) << name;

    EXPECT_TRUE (presets::findResourceByFileName ("Missing.zuv").isEmpty());
    EXPECT_EQ (presets::findResourceByFileName ("Default.zuv").size, 654);
}
} // namespace
