#include "state/PresetFolders.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

namespace
{
using talve::presets::findPresetFiles;
using talve::presets::liesReallyInside;

class PresetFolders : public ::testing::Test
{
protected:
    TempFolder temp;
    juce::File root = temp / "Presets";

    juce::StringArray namesFound (talve::presets::PresetWalkLimits limits)
    {
        juce::StringArray names;
        for (const auto& file : findPresetFiles (root, {}, limits))
            names.add (file.getFileName());
        names.sort (false);
        return names;
    }
};

// However big or deep the folders below the root, the walk stops at its limits.
TEST_F (PresetFolders, WalkStopsAtItsDepthAndEntryLimits)
{
    writeText (root / "Top.zuv", "x");
    writeText (root / "A/One.zuv", "x");
    writeText (root / "A/B/Two.zuv", "x");
    writeText (root / "A/B/C/Three.zuv", "x");

    EXPECT_EQ (namesFound ({ 10, 1000 }), juce::StringArray ({ "One.zuv", "Three.zuv", "Top.zuv", "Two.zuv" }));
    EXPECT_EQ (namesFound ({ 2, 1000 }), juce::StringArray ({ "One.zuv", "Top.zuv", "Two.zuv" }));
    EXPECT_EQ (namesFound ({ 0, 1000 }), juce::StringArray ({ "Top.zuv" }));

    for (int i = 0; i < 40; ++i)
        writeText (root / ("Many/P" + juce::String (i) + ".zuv"), "x");
    EXPECT_LE (namesFound ({ 10, 20 }).size(), 20);
    EXPECT_EQ (namesFound ({ 10, 1000 }).size(), 44);
}

// Only ".zuv" files, in any case of the extension; folders named like presets are no presets.
TEST_F (PresetFolders, WalkKeepsOnlyPresetFiles)
{
    for (const auto* path : { "User/Lead.zuv", "User/Caps.ZUV", "User/notes.txt", "User/Folder.zuv/Inner.zuv" })
        writeText (root / path, "x");

    EXPECT_EQ (namesFound ({}), juce::StringArray ({ "Caps.ZUV", "Inner.zuv", "Lead.zuv" }));
}

// Where a path really lies decides whether a save or a delete may touch it.
TEST_F (PresetFolders, TellsWhereAPathReallyLies)
{
    const auto user = root / "User";
    const auto outside = temp / "Outside";
    writeText (user / "Mine.zuv", "x");
    writeText (outside / "Far.zuv", "x");
    ASSERT_TRUE (outside.createSymbolicLink (user / "Out", false));
    ASSERT_TRUE ((outside / "Far.zuv").createSymbolicLink (user / "FarLink.zuv", false));
    ASSERT_TRUE (juce::File::createSymbolicLink (user / "Gone", (temp / "Nowhere").getFullPathName(), false));

    struct PlaceCase
    {
        juce::File file;
        bool inside;
    };

    const PlaceCase cases[] = {
        { user / "Mine.zuv", true },
        { user / "New.zuv", true },
        { user / "Sub/Deeper/New.zuv", true },
        { juce::File (user.getFullPathName() + "/~Lead.zuv"), true },
        { user / "FarLink.zuv", true }, // the link itself lies inside; it is not followed
        { user / "Out/Far.zuv", false },
        { user / "Out/New/New.zuv", false },
        { user / "Gone/New.zuv", false },
        { outside / "Far.zuv", false },
        { user, false },
        { juce::File(), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (liesReallyInside (c.file, user), c.inside) << c.file.getFullPathName();

    // The folder may itself be a link, to a synced folder say.
    const auto linkedUser = temp / "LinkedUser";
    ASSERT_TRUE (user.createSymbolicLink (linkedUser, false));
    EXPECT_TRUE (liesReallyInside (linkedUser / "Mine.zuv", linkedUser));
    EXPECT_TRUE (liesReallyInside (user / "Mine.zuv", linkedUser));
}
} // namespace
