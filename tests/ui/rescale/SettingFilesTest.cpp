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
// Has to name the same file as the editor does. With other names the odd files would lie where
// nothing reads them, and the tests would pass without testing anything.
juce::PropertiesFile::Options scaleOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Rescale-TALVE";
    options.filenameSuffix = "settings";
    options.folderName = "zuvrik";
    options.osxLibrarySubFolder = "Application Support";
    return options;
}

// Permission bits of the file, or -1 if it cannot be examined, which matches no mode a test
// expects. The mask drops the file type bits that st_mode also carries; stat follows a link, so
// the result describes the target.
int permissionsOf (const juce::File& file)
{
    struct stat info;
    return stat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 07777) : -1;
}

// Gives each test a home folder of its own. The order of the members matters: scopedHome is built
// from home.folder, and on destruction it goes first, while the folder still exists.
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
        // Both settings files lie below this folder, so each kind of odd file starts from an empty
        // place.
        home.folder.getChildFile (".config").deleteRecursively();
        ASSERT_TRUE (oddFiles::make (shortcutFile(), c.kind, 2));
        ASSERT_TRUE (oddFiles::make (scaleFile(), c.kind, 64 * 1024));
        const oddFiles::PipeReleaser releaser ({ oddFiles::pipeFor (shortcutFile(), c.kind),
                                                 oddFiles::pipeFor (scaleFile(), c.kind) });

        auto processor = editorTest::makeProcessor();
        // The value 1 means on and 2 means off in memory, while the file holds "1\n" or "0\n".
        // Starting at 1 shows whether something read from the odd file was taken for a setting.
        processor->uiShortcutsEnabled = 1;
        std::unique_ptr<juce::AudioProcessorEditor> editor;

        EXPECT_LT (oddFiles::millisecondsFor ([&]
                                              { editor.reset (processor->createEditor()); }),
                   1000.0);
        // The odd scale file must not cost the user the rescaling wrapper: the editor still comes
        // up inside it, at the default of 100.
        auto* wrapper = dynamic_cast<zuvRescale::Editor*> (editor.get());
        ASSERT_NE (wrapper, nullptr);
        EXPECT_EQ (processor->uiShortcutsEnabled.load(), 1) << "nothing read counts as a setting";
        EXPECT_EQ (wrapper->getSurface().getCurrentPercent(), 100);

        // Writing is timed separately from opening, because it opens the paths again and could be
        // held up on its own.
        EXPECT_LT (oddFiles::millisecondsFor (
                       [&]
                       {
                           zuvUiShortcuts::setShortcutsEnabled (*processor, false);
                           zuvRescale::scaleSetting::write (scaleOptions(), 150);
                       }),
                   1000.0);
        EXPECT_EQ (processor->uiShortcutsEnabled.load(), 2) << "the setting still holds in memory";

        // Closing the editor and running its posted messages comes before the checks, so that a
        // write made late would be seen as well.
        editor.reset();
        pumpMessages (5);

        if (c.kind == oddFiles::Kind::oversized)
        {
            EXPECT_EQ (shortcutFile().loadFileAsString(), "0\n") << "a file too long to be valid is replaced";
            EXPECT_EQ (zuvRescale::scaleSetting::read (scaleOptions()), 150);
            // The checks below are about things that must survive; the oversized file has just
            // been shown to be replaced.
            continue;
        }

        for (const auto& file : { shortcutFile(), scaleFile() })
        {
            // Compares in both directions: a link has to be a link still, and the other kinds must
            // not have turned into one. The folder check works in the same way.
            EXPECT_EQ (file.isSymbolicLink(), c.kind == oddFiles::Kind::linkToPipe) << file.getFileName();
            EXPECT_EQ (file.isDirectory(), c.kind == oddFiles::Kind::folder) << file.getFileName();
            // An empty File means that this kind involves no pipe, and then there is nothing to
            // look at.
            if (const auto pipe = oddFiles::pipeFor (file, c.kind); pipe != juce::File())
            {
                EXPECT_TRUE (oddFiles::isPipe (pipe)) << file.getFileName();
            }
        }
    }
}

// A settings file kept elsewhere (a dotfiles folder) and linked into place stays linked;
// the file it points to gets the new value and keeps its permissions. A file the user
// made read-only, linked or not, is left as it is (the value then lives in memory),
// judged by its mode, so even a process running as root leaves it.
TEST_F (SettingFiles, WritesThroughALinkAndLeavesAReadOnlyFileAsItIs)
{
    // One settings file with what the test needs to treat both alike. The write goes through the
    // setting's own function, which finds the path by itself, while holdsNewValue looks at the
    // target directly and so shows where the value really went.
    struct Setting
    {
        const char* name;
        std::function<juce::File (const SettingFiles&)> path;
        const char* oldText;
        std::function<void()> write;
        std::function<bool (const juce::File&)> holdsNewValue;
    };

    const Setting settings[] = {
        { "shortcut setting", [] (const SettingFiles& f)
          { return f.shortcutFile(); },
          "1\n",
          []
          {
              auto processor = editorTest::makeProcessor();
              zuvUiShortcuts::setShortcutsEnabled (*processor, false);
              EXPECT_EQ (processor->uiShortcutsEnabled.load(), 2) << "the setting holds in memory";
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

    struct Placement
    {
        const char* name;
        bool linked;
        int mode;
        bool written;
    };

    // Mode 0464 lets the group write but not the owner. A check for any write bit at all would
    // take that file for writable; the owner's bit has to decide.
    const Placement placements[] = {
        { "linked, writable", true, 0600, true },
        { "read-only", false, 0444, false },
        { "read-only for its owner", false, 0464, false },
        { "linked, read-only", true, 0444, false },
    };

    for (const auto& setting : settings)
    {
        for (const auto& placement : placements)
        {
            SCOPED_TRACE (juce::String (setting.name) + ", " + placement.name);
            const auto path = setting.path (*this);
            // Clears the link or file of the previous placement along with its folder, so a
            // read-only leftover cannot get in the way of the next one.
            path.getParentDirectory().deleteRecursively();
            (home / "dotfiles").deleteRecursively();

            const auto target = placement.linked ? home / (juce::String ("dotfiles/") + path.getFileName()) : path;
            writeText (target, setting.oldText);
            // Set after the text is written, since a read-only mode could already block that.
            // chmod also sets the exact bits regardless of the process's umask.
            ASSERT_EQ (chmod (target.getFullPathName().toRawUTF8(), (mode_t) placement.mode), 0);
            if (placement.linked)
            {
                // With a link, the text went to the dotfiles folder, so the folder that is to hold
                // the link does not exist yet.
                path.getParentDirectory().createDirectory();
                ASSERT_TRUE (target.createSymbolicLink (path, true));
            }

            setting.write();

            EXPECT_EQ (path.isSymbolicLink(), placement.linked) << "a link stays a link";
            EXPECT_EQ (setting.holdsNewValue (target), placement.written) << target.loadFileAsString();
            if (! placement.written)
            {
                EXPECT_EQ (target.loadFileAsString(), juce::String (setting.oldText));
            }
            // Replacing the target by a new file would typically lose the mode; 0600 and the
            // read-only modes must all come out unchanged.
            EXPECT_EQ (permissionsOf (target), placement.mode);
            // The one file counted is the target itself.
            EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*"), 1)
                << "no temporary file is left beside the target";
        }
    }
}
} // namespace
