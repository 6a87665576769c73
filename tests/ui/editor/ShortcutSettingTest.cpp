/*
 * Checks how the setting for keyboard shortcuts is stored in a small file, read back and passed on
 * to other open editors. The file holds "1" or "0" and a line feed, which reach the processor as 3
 * for on and 2 for off; a new processor holds 1 until a setting is read or made. Each test works
 * in its own temporary home folder, so the real setting is not touched. Changing the setting
 * updates the processor in memory, writes the file and tells subscribed editors that run under the
 * same kind of plug-in wrapper.
 */
#include "ui/editor/ShortcutSetting.h"
#include "EditorTestSupport.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <optional>

namespace
{
using editorTest::makeProcessor;

struct ShortcutSetting : ::testing::Test
{
    // Declared before scopedHome, which uses its path and is destroyed first.
    TempFolder home;
    ScopedHome scopedHome { home.folder };

    juce::File settingsFile() const { return zuvUiShortcuts::getSettingsFile ("TALVE"); }

    void writeRaw (const juce::MemoryBlock& bytes) const
    {
        // A new home has no config folder yet, and the write needs one.
        settingsFile().getParentDirectory().createDirectory();
        // Given no bytes, JUCE deletes the file instead of writing an empty one, so the empty case
        // below reads a missing file.
        settingsFile().replaceWithData (bytes.getData(), bytes.getSize());
    }
};

TEST_F (ShortcutSetting, LivesBesideTheScaleSettingInTheUserConfigFolder)
{
    EXPECT_EQ (settingsFile(), home.folder.getChildFile (".config/zuvrik/Rescale-TALVE-Shortcuts.pref"));
}

TEST_F (ShortcutSetting, ReadsOnlyTheExactBytes)
{
    struct Case
    {
        const char* bytes;
        size_t size;
        std::optional<int> expected;
    };

    // The size is given because one case holds a zero byte, which would end a plain C string
    // early. Only "1" or "0" with one line feed counts; a missing line feed, a carriage return or
    // anything extra gives no value.
    for (const auto& c : { Case { "1\n", 2, 3 }, Case { "0\n", 2, 2 }, Case { "1", 1, std::nullopt },
                           Case { "1\r\n", 3, std::nullopt }, Case { "\n1", 2, std::nullopt },
                           Case { "1\n\n", 3, std::nullopt }, Case { "", 0, std::nullopt },
                           Case { "2\n", 2, std::nullopt }, Case { "0\r", 2, std::nullopt },
                           Case { "1\n0\n", 4, std::nullopt }, Case { "\0\n", 2, std::nullopt } })
    {
        writeRaw (editorTest::bytesOf (c.bytes, c.size));
        EXPECT_EQ (zuvUiShortcuts::readSettingFile (settingsFile()), c.expected) << juce::String::toHexString (c.bytes, (int) c.size);

        // The editor's reading step: only a valid file replaces the processor's value.
        auto processor = makeProcessor();
        // No file can give 1, so the value shows whether it was replaced.
        processor->uiShortcutsEnabled = 1;
        zuvUiShortcuts::readSetting (*processor);
        EXPECT_EQ (processor->uiShortcutsEnabled.load(), c.expected.value_or (1));
    }
}

TEST_F (ShortcutSetting, MissingFileChangesNothing)
{
    auto processor = makeProcessor();
    // Differs from a new processor's 1, so a reset to the default would be noticed too.
    processor->uiShortcutsEnabled = 2;
    zuvUiShortcuts::readSetting (*processor);
    EXPECT_EQ (processor->uiShortcutsEnabled.load(), 2);
}

TEST_F (ShortcutSetting, WritesTwoBytesAndLeavesNoTemporaryFile)
{
    // Longer than two bytes, so that writing over it without cutting the rest would fail the size
    // check.
    writeRaw (editorTest::bytesOf ("an older, longer file", 21));

    // Goes both ways, so each value has to replace the other in an existing file.
    for (const auto enabled : { false, true, false })
    {
        auto processor = makeProcessor();
        zuvUiShortcuts::setShortcutsEnabled (*processor, enabled);

        EXPECT_EQ (processor->uiShortcutsEnabled.load(), enabled ? 3 : 2);
        const auto bytes = readBytes (settingsFile());
        ASSERT_EQ (bytes.getSize(), 2u);
        EXPECT_EQ ((int) bytes[0], enabled ? 0x31 : 0x30);
        EXPECT_EQ ((int) bytes[1], 0x0A);

        // (The folder also holds the presets' folder.)
        const auto left = settingsFile().getParentDirectory().findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no);
        // A leftover temporary file would make this two. The test stops here on a mismatch, as the
        // next line needs the first element.
        ASSERT_EQ (left.size(), 1);
        EXPECT_EQ (left[0], settingsFile());
    }
}

TEST_F (ShortcutSetting, FailedWriteKeepsTheSettingInMemory)
{
    // ~/.config is a file, so the folder cannot be made.
    home.folder.getChildFile (".config").replaceWithText ("not a folder");

    auto processor = makeProcessor();
    EXPECT_FALSE (zuvUiShortcuts::writeSettingFile (settingsFile(), false));
    // The choice must still hold for this session when it cannot be saved.
    zuvUiShortcuts::setShortcutsEnabled (*processor, false);
    EXPECT_EQ (processor->uiShortcutsEnabled.load(), 2);
    // What stands in the way of the folder must survive the failed write.
    EXPECT_EQ (home.folder.getChildFile (".config").loadFileAsString(), "not a folder");
}

TEST_F (ShortcutSetting, BroadcastReachesOtherEditorsOfTheSameWrapperOnly)
{
    using W = juce::AudioProcessor;
    auto vst3A = makeProcessor (W::wrapperType_VST3);
    auto vst3B = makeProcessor (W::wrapperType_VST3);
    auto lv2 = makeProcessor (W::wrapperType_LV2);
    auto standalone = makeProcessor (W::wrapperType_Standalone);

    int calledA = 0, calledB = 0, calledLv2 = 0, calledStandalone = 0;
    // Declared after the counters that the callbacks capture by reference, so the subscriptions
    // are destroyed before them.
    zuvUiShortcuts::Subscription subA, subB, subLv2, subStandalone;
    zuvUiShortcuts::subscribe (subA, *vst3A, [&]
                               { ++calledA; });
    zuvUiShortcuts::subscribe (subB, *vst3B, [&]
                               { ++calledB; });
    zuvUiShortcuts::subscribe (subLv2, *lv2, [&]
                               { ++calledLv2; });
    zuvUiShortcuts::subscribe (subStandalone, *standalone, [&]
                               { ++calledStandalone; });

    EXPECT_TRUE (subA.isRegistered());
    EXPECT_FALSE (subStandalone.isRegistered()) << "never under Standalone";

    // No messages are pumped before the checks, so the other editor must have been told by the
    // time this call returns.
    zuvUiShortcuts::setShortcutsEnabled (*vst3A, false);
    EXPECT_EQ (vst3A->uiShortcutsEnabled.load(), 2);
    EXPECT_EQ (vst3B->uiShortcutsEnabled.load(), 2);
    EXPECT_EQ (lv2->uiShortcutsEnabled.load(), 1);
    EXPECT_EQ (standalone->uiShortcutsEnabled.load(), 1);
    EXPECT_EQ (calledA, 0) << "the editor that clicked refreshes itself";
    EXPECT_EQ (calledB, 1);
    EXPECT_EQ (calledLv2, 0);

    // Standalone writes the file but tells no one.
    zuvUiShortcuts::setShortcutsEnabled (*standalone, true);
    EXPECT_EQ (standalone->uiShortcutsEnabled.load(), 3);
    EXPECT_EQ (zuvUiShortcuts::readSettingFile (settingsFile()), 3);
    EXPECT_EQ (vst3B->uiShortcutsEnabled.load(), 2);
    EXPECT_EQ (calledB, 1);

    // A closed editor is no longer told.
    zuvUiShortcuts::unsubscribe (subB);
    // After unsubscribing, vst3B keeps 2 while vst3A goes to 3: the new value travels with the
    // subscription, not just the callback.
    zuvUiShortcuts::setShortcutsEnabled (*vst3A, true);
    EXPECT_EQ (vst3B->uiShortcutsEnabled.load(), 2);
    EXPECT_EQ (calledB, 1);
    EXPECT_EQ (calledStandalone, 0);
}
} // namespace
