// The two small settings files (scale and keyboard shortcuts) as the editor meets them
// in a user's folder: odd things at their paths, and links to files kept elsewhere.

#include "../editor/EditorTestSupport.h"
#include "support/MessagePump.h"
#include "support/OddFiles.h"
#include "support/TempFolder.h"
#include "ui/editor/ShortcutSetting.h"
#include "ui/rescale/RescaleEditor.h"
#include "ui/rescale/ScaleSetting.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

namespace
{
juce::PropertiesFile::Options scaleOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Rescale-TALVE";
    options.filenameSuffix = "settings";
    options.folderName = "zuvrik";
    options.osxLibrarySubFolder = "Application Support";
    return options;
}

int permissionsOf (const juce::File& file)
{
    struct stat info;
    return stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 07777) : -1;
}

struct SettingFiles : ::testing::Test
{
    TempFolder home;
    ScopedHome scopedHome { home.folder };

    juce::File shortcutFile() const { return zuvUiShortcuts::getSettingsFile ("TALVE"); }
    juce::File scaleFile() const { return zuvRescale::scaleSetting::fileFor (scaleOptions()); }
};

// A pipe must not hold the editor in open() (a host's message thread), and a write
// must not replace what the user put there; an oversized regular file is simply ignored.
TEST_F (SettingFiles, OddFilesAtTheSettingsPathsNeitherHoldTheEditorNorGetReplaced)
{
    for (const auto& c : oddFiles::cases)
    {
        SCOPED_TRACE (c.name);
        home.folder.getChildFile (".config").deleteRecursively();
        ASSERT_TRUE (oddFiles::make (shortcutFile(), c.kind, 2));
        ASSERT_TRUE (oddFiles::make (scaleFile(), c.kind, 64 * 1024));
        const oddFiles::PipeReleaser releaser ({ oddFiles::pipeFor (shortcutFile(), c.kind),
                                                 oddFiles::pipeFor (scaleFile(), c.kind) });

        auto processor = editorTest::makeProcessor();
        processor->uiShortcutsEnabled = 1;
        std::unique_ptr<juce::AudioProcessorEditor> editor;

        EXPECT_LT (oddFiles::millisecondsFor ([&]
                                              { editor.reset (processor->createEditor()); }),
                   1000.0);
        auto* wrapper = dynamic_cast<zuvRescale::Editor*> (editor.get());
        ASSERT_NE (wrapper, nullptr);
        EXPECT_EQ (processor->uiShortcutsEnabled.load(), 1) << "nothing read counts as a setting";
        EXPECT_EQ (wrapper->getSurface().getCurrentPercent(), 100);

        EXPECT_LT (oddFiles::millisecondsFor (
                       [&]
                       {
                           zuvUiShortcuts::setShortcutsEnabled (*processor, false);
                           zuvRescale::scaleSetting::write (scaleOptions(), 150);
                       }),
                   1000.0);
        EXPECT_EQ (processor->uiShortcutsEnabled.load(), 2) << "the setting still holds in memory";

        editor.reset();
        pumpMessages (5);

        if (c.kind == oddFiles::Kind::oversized)
        {
            EXPECT_EQ (shortcutFile().loadFileAsString(), "0\n") << "a file too long to be valid is replaced";
            EXPECT_EQ (zuvRescale::scaleSetting::read (scaleOptions()), 150);
            continue;
        }

        for (const auto& file : { shortcutFile(), scaleFile() })
        {
            EXPECT_EQ (file.isSymbolicLink(), c.kind == oddFiles::Kind::linkToPipe) << file.getFileName();
            EXPECT_EQ (file.isDirectory(), c.kind == oddFiles::Kind::folder) << file.getFileName();
            if (const auto pipe = oddFiles::pipeFor (file, c.kind); pipe != juce::File())
            {
                EXPECT_TRUE (oddFiles::isPipe (pipe)) << file.getFileName();
            }
        }
    }
}

// A settings file kept elsewhere (a dotfiles folder) and linked into place stays linked;
// the file it points to gets the new value and keeps its permissions.
TEST_F (SettingFiles, WritesThroughALinkKeepingTheTargetsPermissions)
{
    struct Case
    {
        const char* name;
        std::function<juce::File (const SettingFiles&)> path;
        const char* oldText;
        std::function<void()> write;
        std::function<bool (const juce::File&)> holdsNewValue;
    };

    const Case cases[] = {
        { "shortcut setting", [] (const SettingFiles& f)
          { return f.shortcutFile(); },
          "1\n",
          []
          {
              auto processor = editorTest::makeProcessor();
              zuvUiShortcuts::setShortcutsEnabled (*processor, false);
          },
          [] (const juce::File& target)
          { return zuvUiShortcuts::readSettingFile (target) == 2; } },
        { "scale setting", [] (const SettingFiles& f)
          { return f.scaleFile(); },
          "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES><VALUE name=\"percent\" val=\"100\"/></PROPERTIES>\n",
          []
          { zuvRescale::scaleSetting::write (scaleOptions(), 150); },
          [] (const juce::File& target)
          { return target.loadFileAsString().contains ("val=\"150\""); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto link = c.path (*this);
        const auto target = home / (juce::String ("dotfiles/") + c.name + "/" + link.getFileName());
        writeText (target, c.oldText);
        ASSERT_EQ (chmod (target.getFullPathName().toRawUTF8(), 0600), 0);
        link.getParentDirectory().createDirectory();
        ASSERT_TRUE (target.createSymbolicLink (link, true));

        c.write();

        EXPECT_TRUE (link.isSymbolicLink()) << "the link stays a link";
        EXPECT_EQ (link.getLinkedTarget(), target);
        EXPECT_TRUE (c.holdsNewValue (target)) << target.loadFileAsString();
        EXPECT_EQ (permissionsOf (target), 0600);
        EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1)
            << "no temporary file is left beside the target";
    }
}
} // namespace
