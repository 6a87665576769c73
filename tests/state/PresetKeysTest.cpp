/*
 * Checks the mapping between preset keys, which are paths below the presets root without the
 * extension, and the files they stand for. Keys are turned into files, files into keys, and
 * finally files into keys and back. Keys that would leave the root must give an empty file.
 */
#include "PresetManagerFixture.h"

namespace
{
using PresetKeys = PresetManagerFixture;

TEST_F (PresetKeys, LeadFromKeysToFilesBelowTheRoot)
{
    auto& presets = makeManager();
    // A key without a folder is looked up in User first. This file exists, so "Mine" leads there,
    // while "Default" has no file in User and stays directly below the root.
    writeText (root / "User/Mine.zuv", "x");

    struct Case
    {
        const char* key;
        const char* relativePath;
    };
    const Case cases[] = {
        { "Factory/Default", "Factory/Default.zuv" },
        { " Factory/Default.zuv ", "Factory/Default.zuv" },
        { "User/Song", "User/Song.zuv" },
        { "Mine", "User/Mine.zuv" },
        { " Mine.zuv ", "User/Mine.zuv" },
        { "Default", "Default.zuv" },
        { "Crunch.ZUV", "Crunch.ZUV.zuv" },
        { "a.zuv.zuv", "a.zuv.zuv" },
        { "Factory/Deep/Er/Preset", "Factory/Deep/Er/Preset.zuv" },
        { "Factory/./Default", "Factory/Default.zuv" },
        { "User/../Factory/Default", "Factory/Default.zuv" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (presets.getFileForKey (c.key), root.getChildFile (c.relativePath)) << c.key;
}

TEST_F (PresetKeys, RefuseKeysThatLeadOutsideTheRoot)
{
    auto& presets = makeManager();

    // What counts is where the path ends up: "User/../Factory/Default" above stays inside, but in
    // "User/../../x" the first ".." cancels User and the second climbs out of the root.
    for (const auto* key : { "/abs/x", "/", "~/x", "~", "~root/x", "User/../../x", "../x", "./../x",
                             "Factory/../../../etc/passwd", "User/../../.." })
        EXPECT_EQ (presets.getFileForKey (key), juce::File()) << key;
}

TEST_F (PresetKeys, LeadFromFilesToKeys)
{
    auto& presets = makeManager();

    struct Case
    {
        juce::File file;
        const char* key;
    };
    // Below the root the key keeps the folders; outside it only the bare file name remains.
    const Case cases[] = {
        { root / "User/Song.zuv", "User/Song" },
        { root / "Factory/Default.zuv", "Factory/Default" },
        { root / "Factory/Deep/Preset.zuv", "Factory/Deep/Preset" },
        { root / "Loose.zuv", "Loose" },
        { temp / "Elsewhere/Song.zuv", "Song" },
        { juce::File ("/Song.zuv"), "Song" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (presets.getKeyForFile (c.file), c.key) << c.file.getFullPathName();
}

TEST_F (PresetKeys, LeadBackToTheSameFile)
{
    auto& presets = makeManager();
    writeText (root / "User/Song.zuv", "x");

    for (const auto* relativePath :
         { "Factory/Default.zuv", "User/Song.zuv", "User/Sub/Deeper.zuv", "Top.zuv", "Factory/With Blanks.zuv" })
    {
        const auto file = root.getChildFile (relativePath);
        EXPECT_EQ (presets.getFileForKey (presets.getKeyForFile (file)), file) << relativePath;
    }
}
} // namespace
