/*
 * Runs a preset manager against real files in a temporary presets folder and checks the results
 * from outside. Loading tests write a variation of the default preset, load it, and compare the
 * parameter values, the recorded callbacks and the flag that is up while state is applied. Saving
 * tests call the save, then look at the returned status and at what lies on disk, leftovers
 * included. Both groups share one fixture, so each test has its own root and processor and makes
 * its manager before acting. The last two tests need no manager and check the save result and the
 * atomic write directly.
 */
#include "PresetManagerFixture.h"

#include "state/PresetFileIO.h"
#include "support/OddFiles.h"

#include <sys/stat.h>

#include <cmath>
#include <stdexcept>

namespace
{
using PresetLoading = PresetManagerFixture;
using PresetSaving = PresetManagerFixture;

TEST_F (PresetLoading, AppliesThePresetAndKeepsTheLiveBypass)
{
    auto& presets = makeManager();

    struct Case
    {
        float liveBypass;
        const char* presetBypass;
    };
    // Both directions are tried: with only live 1 against preset 0, a load that always switched
    // bypass on would pass, and with only live 0 against preset 1, one that always switched it off
    // would.
    for (const auto& c : { Case { 1.0f, "0.0" }, Case { 0.0f, "1.0" } })
    {
        const auto file = root / "User/Hot.zuv";
        writeText (file, defaultPresetWith ("id=\"talveDrive\" value=\"5.0\"", "id=\"talveDrive\" value=\"9.5\"")
                             .replace ("id=\"bypassOn\" value=\"0.0\"",
                                       juce::String ("id=\"bypassOn\" value=\"") + c.presetBypass + "\""));
        setValue ("bypassOn", c.liveBypass);
        // The second round starts with the drive at 9.5 from the first load, so it is moved back
        // to 2.0 to make the new load visible.
        setValue ("talveDrive", 2.0f);

        ASSERT_TRUE (presets.loadPresetFile (file));
        EXPECT_FLOAT_EQ (value ("talveDrive"), 9.5f);
        EXPECT_EQ (value ("bypassOn"), c.liveBypass);
    }
}

TEST_F (PresetLoading, ReplacesTheStateWithTheApplyingFlagSetThenReportsTheKey)
{
    auto& presets = makeManager();
    const auto file = root / "User/Hot.zuv";
    writeText (file, defaultPresetWith ("id=\"talveDrive\" value=\"5.0\"", "id=\"talveDrive\" value=\"9.5\""));

    struct Spy : juce::AudioProcessorValueTreeState::Listener
    {
        // The spy writes into the same list as the manager's callbacks, so a single comparison
        // proves the order across all of them.
        Spy (talve::state::ApplyingStateFlag& f, std::vector<std::string>& e)
            : flag (f)
            , events (e)
        {
        }
        void parameterChanged (const juce::String&, float) override
        {
            events.push_back (flag.load() ? "changed while applying" : "changed");
        }
        talve::state::ApplyingStateFlag& flag;
        std::vector<std::string>& events;
    } spy { processor.getSlotModel().applyingStateFlag(), events };

    processor.apvts.addParameterListener ("talveDrive", &spy);
    // Setting up the manager may already have recorded something; only what the load itself causes
    // is to be compared.
    events.clear();
    const bool loaded = presets.loadPresetFile (file);
    // The listener comes off before the first ASSERT, because a failing ASSERT returns at once and
    // the processor would keep a pointer to a spy that has gone out of scope.
    processor.apvts.removeParameterListener ("talveDrive", &spy);

    ASSERT_TRUE (loaded);
    // The suppress callback comes before the first parameter change, and the key is reported last,
    // once the new values are in place.
    EXPECT_EQ (events, (std::vector<std::string> { "suppress 60", "changed while applying", "loaded User/Hot" }));
    EXPECT_FALSE (processor.getSlotModel().isApplyingState());
}

// An exception while the state is replaced must neither leave the plug-in nor leave
// the applying flag up, which would pass audio through unprocessed for good.
TEST_F (PresetLoading, LowersTheApplyingFlagWhenTheReplacementThrows)
{
    auto& presets = makeManager();
    const auto file = root / "User/Hot.zuv";
    writeText (file, defaultPresetWith ("id=\"talveDrive\" value=\"5.0\"", "id=\"talveDrive\" value=\"9.5\""));

    struct Thrower : juce::AudioProcessorValueTreeState::Listener
    {
        void parameterChanged (const juce::String&, float) override { throw std::runtime_error ("listener failed"); }
    } thrower;

    processor.apvts.addParameterListener ("talveDrive", &thrower);
    // Starting from true means that only a returned false can pass the check below. If the call
    // threw, the assignment would be skipped and both expectations would fail.
    bool loaded = true;
    EXPECT_NO_THROW (loaded = presets.loadPresetFile (file));
    processor.apvts.removeParameterListener ("talveDrive", &thrower);

    EXPECT_FALSE (loaded);
    EXPECT_FALSE (processor.getSlotModel().isApplyingState());
}

TEST_F (PresetLoading, FillsMissingParametersAndTakesFilterValuesAsWritten)
{
    auto& presets = makeManager();
    // The value is moved away from 100 first; otherwise a load that simply skipped the missing
    // parameter would look the same as one that filled it in.
    setValue ("globalMix", 40.0f);

    const auto file = root / "User/Old.zuv";
    // Three edits to the default text: the globalMix line goes, the version attribute on the
    // filters goes, and hpfHz becomes 10.0. Even without that attribute, the 10.0 must arrive as
    // 10 Hz and not be turned into another value.
    writeText (file, defaultPresetWith ("  <PARAM id=\"globalMix\" value=\"100.0\"/>\n", "")
                         .replace (" filterOffSentinelsVersion=\"1\"", "")
                         .replace ("id=\"hpfHz\" value=\"0.0\"", "id=\"hpfHz\" value=\"10.0\""));

    ASSERT_TRUE (presets.loadPresetFile (file));
    EXPECT_FLOAT_EQ (value ("globalMix"), 100.0f);
    EXPECT_NEAR (value ("hpfHz"), 10.0f, 0.01f);
}

TEST_F (PresetLoading, RefusesBadFilesAndChangesNothing)
{
    auto& presets = makeManager();

    // 50,000 elements opened and never closed make 350,015 bytes, far below the mebibyte of the
    // oversized case, so depth and not size is what this text puts to the test.
    const auto deep = "<TALVEParamsV1>" + juce::String::repeatedString ("<PARAM>", 50000);

    struct Case
    {
        const char* name;
        juce::String text;
    };
    // Most texts are the default preset with one defect, so the refusal can be pinned on that
    // defect. In the misspelt case talveDrive is missing as well, but a missing parameter alone is
    // accepted, as the test above shows, so the unknown name must be the cause.
    const Case cases[] = {
        { "value that is not a number", defaultPresetWith ("value=\"5.0\"", "value=\"abc\"") },
        { "unknown parameter", defaultPresetWith ("id=\"talveDrive\"", "id=\"talveDrivel\"") },
        { "foreign element", defaultPresetWith ("<PARAM id=\"bypassOn\"", "<OTHER/><PARAM id=\"bypassOn\"") },
        { "other root", defaultPresetWith ("TALVEParamsV1", "TALVEStateV1") },
        { "repeated parameter with two values",
          defaultPresetWith ("<PARAM id=\"bypassOn\"",
                             "<PARAM id=\"talveDrive\" value=\"7.0\"/><PARAM id=\"bypassOn\"") },
        { "not XML", "drive = 9" },
        { "empty", "" },
        { "nested beyond reason", deep },
        { "document type", "<! DOCTYPE TALVEParamsV1 SYSTEM \"/etc/passwd\">" +
                               defaultPresetWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>", "") },
        { "processing instruction followed by text (the parser would never return)",
          defaultPresetWith ("<PARAM id=\"bypassOn\"", "<?x?>a<PARAM id=\"bypassOn\"") },
        { "over a mebibyte",
          defaultPresetWith ("\n\n<TALVE", "\n\n<!--" + juce::String::repeatedString ("x", 1 << 20) + "-->\n<TALVE") },
    };

    // Set once for all cases, so a value that leaks in from any of them also shows up in those
    // that follow. 2.0 differs from the 5.0 in the default text and the 7.0 of the repeated
    // parameter.
    setValue ("talveDrive", 2.0f);
    for (const auto& c : cases)
    {
        const auto file = root / "User/Bad.zuv";
        writeText (file, c.text);
        // An empty list afterwards means that a refused file neither suppressed anything nor
        // reported a key.
        events.clear();

        EXPECT_FALSE (presets.loadPresetFile (file)) << c.name;
        EXPECT_FLOAT_EQ (value ("talveDrive"), 2.0f) << c.name;
        EXPECT_TRUE (events.empty()) << c.name;
    }

    // No path at all, a path with nothing there, and a folder: each must give false in the same
    // way as bad content.
    for (const auto& missing : { juce::File(), root / "User/Missing.zuv", root / "User" })
        EXPECT_FALSE (presets.loadPresetFile (missing)) << missing.getFullPathName();
}

TEST_F (PresetLoading, RefusesAPipeWithoutWaitingForIt)
{
    auto& presets = makeManager();
    const auto pipe = root / "User/Pipe.zuv";
    // Opening a pipe for reading normally blocks until someone opens it for writing, and nobody
    // does here. A load that waited would hang this test instead of failing it.
    ASSERT_EQ (mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);

    EXPECT_FALSE (presets.loadPresetFile (pipe));
}

// A preset or marker that is not a small regular file is refused without waiting on it,
// and nothing is written into it.
TEST_F (PresetLoading, RefusesOddFilesAtOnceAndLeavesThemAsTheyAre)
{
    auto& presets = makeManager();
    setValue ("talveDrive", 2.0f);

    for (const auto& c : oddFiles::cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = root / (juce::String ("User/Odd ") + c.name + ".zuv");
        // The size limit is handed over so that a case can be built relative to the limit the
        // loader really uses.
        ASSERT_TRUE (oddFiles::make (file, c.kind, talve::presets::maxPresetFileBytes));
        const auto pipe = oddFiles::pipeFor (file, c.kind);
        // Declared before the timed load, so it lives through the load and is destroyed at the end
        // of each round.
        const oddFiles::PipeReleaser releaser ({ pipe });
        events.clear();

        // A second is far more than a refusal takes, yet short enough to expose a load that waits
        // on the file.
        EXPECT_LT (oddFiles::millisecondsFor ([&]
                                              { EXPECT_FALSE (presets.loadPresetFile (file)); }),
                   1000.0);
        EXPECT_FLOAT_EQ (value ("talveDrive"), 2.0f);
        EXPECT_TRUE (events.empty());
        // Only some kinds involve a pipe; for the others pipeFor gives an empty file. Where there
        // is one, it must still be a pipe and not have been replaced by a regular file.
        if (pipe != juce::File())
        {
            EXPECT_TRUE (oddFiles::isPipe (pipe));
        }
    }
}

TEST_F (PresetLoading, OddMarkerDoesNotHoldTheStartAndRetiresNothing)
{
    for (const auto& c : oddFiles::cases)
    {
        SCOPED_TRACE (c.name);
        // Each round starts from an empty root, or the marker and factory presets left by the
        // previous round would decide the result.
        root.deleteRecursively();
        const auto oldPreset = root / "Factory/Old Preset.zuv";
        writeText (oldPreset, "old");
        const auto marker = root.getChildFile (talve::presets::markerFileName);
        ASSERT_TRUE (oddFiles::make (marker, c.kind, talve::presets::maxPresetFileBytes));
        const oddFiles::PipeReleaser releaser ({ oddFiles::pipeFor (marker, c.kind) });

        // Making the manager is what reads the marker and installs the factory presets, so the
        // construction itself is timed.
        EXPECT_LT (oddFiles::millisecondsFor ([&]
                                              { makeManager(); }),
                   1000.0);
        EXPECT_TRUE (oldPreset.existsAsFile()) << "an unreadable marker lists nothing to retire";
        // The odd marker stops only the retiring of old presets; the current ones are still
        // installed with their embedded bytes.
        EXPECT_EQ (readBytes (root / "Factory/Default.zuv"), embeddedPreset ("Default.zuv"));
    }
}

TEST_F (PresetLoading, AcceptsTheSizeLimitItself)
{
    auto& presets = makeManager();
    auto text = defaultPresetWith ("id=\"talveDrive\" value=\"5.0\"", "id=\"talveDrive\" value=\"9.5\"");
    // The comment adds 8 bytes besides its padding: 4 for the opening, 3 for the closing and 1 for
    // the extra line break. Each x is one byte in UTF-8, so the file ends up exactly at the limit,
    // and the ASSERT on its size catches a replacement that found nothing.
    const auto padding = (int) talve::presets::maxPresetFileBytes - (int) text.getNumBytesAsUTF8() - 8;
    text = text.replace ("\n\n<TALVE", "\n\n<!--" + juce::String::repeatedString ("x", padding) + "-->\n<TALVE");

    const auto file = root / "User/Big.zuv";
    writeText (file, text);
    ASSERT_EQ (file.getSize(), talve::presets::maxPresetFileBytes);
    EXPECT_TRUE (presets.loadPresetFile (file));
    EXPECT_FLOAT_EQ (value ("talveDrive"), 9.5f);
}

TEST_F (PresetSaving, WritesTheFactoryFormatByteForByte)
{
    auto& presets = makeManager();

    // Loading a shipped preset and saving it again gives back the shipped bytes (for
    // presets whose values survive the parameters' own rounding unchanged).
    for (const auto* name : { "Grindy Pedal", "Slight Push", "Spitty Pedal" })
    {
        ASSERT_TRUE (presets.loadPresetFile (presets.getFileForKey (juce::String ("Factory/") + name))) << name;

        const auto target = root / (juce::String ("User/") + name + ".zuv");
        const auto result = presets.savePresetFile (target);
        ASSERT_EQ (result.status, 0) << name;
        EXPECT_TRUE (result.message.isEmpty());
        // Raw bytes are compared, so line endings, attribute order and number formatting all have
        // to match the shipped file.
        EXPECT_EQ (readBytes (target), embeddedPreset ((juce::String (name) + ".zuv").toRawUTF8())) << name;
    }
}

TEST_F (PresetSaving, WritesDeclarationBlankLineAndCrLfLines)
{
    auto& presets = makeManager();
    const auto target = root / "User/Plain.zuv";
    ASSERT_EQ (presets.savePresetFile (target).status, 0);

    const auto text = target.loadFileAsString();
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<TALVEParamsV1 "));
    EXPECT_TRUE (text.endsWith ("</TALVEParamsV1>\r\n"));
    // With every CR LF pair taken out, any line feed or carriage return still found would be one
    // standing alone.
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\n'), -1);
    EXPECT_EQ (text.replace ("\r\n", "").indexOfChar ('\r'), -1);
    EXPECT_LT (text.indexOf ("id=\"bypassOn\""), text.indexOf ("id=\"channelMode\""));
    // isStateA belongs to the saved host state, where it tells which slot is active; a preset must
    // not carry it.
    EXPECT_EQ (text.indexOf ("isStateA"), -1);
}

// A preset saved while a parameter holds a value that is no number loads: that value is
// written as the parameter's default, the value the audio uses in its place. It used to be
// written as "nan", and the preset was refused.
TEST_F (PresetSaving, WritesAValueThatIsNoNumberAsItsDefaultSoThePresetLoads)
{
    auto& presets = makeManager();
    // Two ordinary values accompany the bad one, to show that only the bad one falls back to its
    // default.
    setValue ("outputGain", 12.0f);
    setValue ("globalMix", 40.0f);
    // The NaN goes in directly as the normalised value, past the range conversion that setValue
    // does.
    processor.apvts.getParameter ("talveDrive")->setValueNotifyingHost (std::nanf (""));

    const auto target = root / "User/After NaN.zuv";
    ASSERT_EQ (presets.savePresetFile (target).status, 0);
    EXPECT_FALSE (target.loadFileAsString().containsIgnoreCase ("nan")) << target.loadFileAsString();

    // Both values are moved off what was saved, so only the load can bring back 12 and 40. The
    // drive is left alone and must come out as 5.0.
    setValue ("outputGain", 0.0f);
    setValue ("globalMix", 100.0f);
    ASSERT_TRUE (presets.loadPresetFile (target));
    EXPECT_FLOAT_EQ (value ("outputGain"), 12.0f);
    EXPECT_FLOAT_EQ (value ("globalMix"), 40.0f);
    EXPECT_FLOAT_EQ (value ("talveDrive"), 5.0f);
}

TEST_F (PresetSaving, CreatesMissingFoldersAndLeavesNoTemporaryFiles)
{
    auto& presets = makeManager();
    const auto target = root / "User/New/Deeper/Song.zuv";

    const auto result = presets.savePresetFile (target);
    EXPECT_EQ (result.status, 0);
    EXPECT_TRUE (target.existsAsFile());

    // Hidden entries are not filtered out of this search, which matters because temporary names
    // start with a dot.
    const auto files = target.getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false, "*",
                                                                   juce::File::FollowSymlinks::no);
    ASSERT_EQ (files.size(), 1);
    EXPECT_EQ (files[0], target);
}

TEST_F (PresetSaving, ReportsFailuresWithTheirMessages)
{
    auto& presets = makeManager();
    // A regular file in the place of a parent folder makes creating the folders below it fail,
    // whatever the user's permissions.
    writeText (temp / "plain-file", "not a folder");

    // A folder with something in it takes the preset's own name, and a file cannot be renamed over
    // that.
    const auto occupied = root / "User/Occupied.zuv";
    writeText (occupied.getChildFile ("inside"), "keeps the folder from being replaced");

    struct Case
    {
        juce::File target;
        int status;
        const char* message;
    };
    // Each target gets one step further than the one before: the parent folder cannot be made, the
    // target cannot be written, and finally the replacement fails after the temporary file was
    // written.
    const Case cases[] = {
        { temp / "plain-file/Below/Song.zuv", 2, "Failed to create preset parent directory." },
        { juce::File(), 3, "Write access denied for preset target." },
        { occupied, 6, "Failed to replace preset target with temporary file." },
    };

    for (const auto& c : cases)
    {
        const auto result = presets.savePresetFile (c.target);
        EXPECT_EQ (result.status, c.status) << c.target.getFullPathName();
        EXPECT_EQ (result.message, c.message) << c.target.getFullPathName();
    }

    // The failed replacement must leave the folder's content alone and clear away its own
    // temporary file.
    EXPECT_TRUE (occupied.getChildFile ("inside").existsAsFile());
    EXPECT_EQ (occupied.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.tmp").size(), 0);
}

// The temporary name must fit wherever the preset's name fits (file names end at 255 bytes).
TEST_F (PresetSaving, SavesUnderTheLongestNameTheFileSystemTakes)
{
    auto& presets = makeManager();
    // 251 letters and the 4 of ".zuv" make 255 bytes, so a temporary name formed by adding to this
    // one would be too long to create.
    const auto target = root / ("User/" + juce::String::repeatedString ("n", 251) + ".zuv");

    EXPECT_EQ (presets.savePresetFile (target).status, 0);
    EXPECT_TRUE (target.existsAsFile());
    EXPECT_EQ (target.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*"), 1);
}

// Saving over a preset keeps what the user set up around it: its permissions, and a
// link in place of the file stays a link to the file it names.
TEST_F (PresetSaving, KeepsTheTargetsPermissionsAndLinks)
{
    auto& presets = makeManager();
    const auto shared = root / "User/Shared.zuv";
    const auto elsewhere = temp / "Library/Kept.zuv";
    const auto link = root / "User/Linked.zuv";
    writeText (shared, "old");
    writeText (elsewhere, "old");
    ASSERT_TRUE (elsewhere.createSymbolicLink (link, false));
    // Two different modes, set after the files are written so that the umask has no say. A save
    // that gave every file one fixed mode would miss at least one of them.
    ASSERT_EQ (chmod (shared.getFullPathName().toRawUTF8(), 0640), 0);
    ASSERT_EQ (chmod (elsewhere.getFullPathName().toRawUTF8(), 0600), 0);

    const auto modeOf = [] (const juce::File& file)
    {
        // Zeroed first, so a failing stat yields mode 0 and the comparison fails instead of
        // reading leftovers. The mask keeps the permission bits and drops the file type.
        struct stat info
        {
        };
        stat (file.getFullPathName().toRawUTF8(), &info);
        return info.st_mode & 07777;
    };

    EXPECT_EQ (presets.savePresetFile (shared).status, 0);
    EXPECT_EQ (presets.savePresetFile (link).status, 0);

    EXPECT_EQ (modeOf (shared), 0640u);
    EXPECT_TRUE (link.isSymbolicLink());
    EXPECT_EQ (link.getLinkedTarget(), elsewhere);
    EXPECT_EQ (modeOf (elsewhere), 0600u);
    for (const auto& file : { shared, elsewhere })
        EXPECT_TRUE (file.loadFileAsString().contains ("TALVEParamsV1")) << file.getFullPathName();
    // The folder the link leads to must hold the preset alone, with no temporary file left beside
    // it.
    EXPECT_EQ (elsewhere.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles, "*"), 1);
}

TEST_F (PresetSaving, RefusesAReadOnlyTarget)
{
    auto& presets = makeManager();
    const auto target = root / "User/Locked.zuv";
    writeText (target, "kept");
    target.setReadOnly (true);

    // Some users, root for one, may write to files marked read-only, and then there is no refusal
    // to test.
    if (target.hasWriteAccess())
        GTEST_SKIP() << "read-only files stay writable for this user";

    const auto result = presets.savePresetFile (target);
    EXPECT_EQ (result.status, 3);
    EXPECT_EQ (result.message, "Write access denied for preset target.");
    // Renaming over a file needs write access to its folder, not to the file, so without a check
    // of the target itself the rename could replace this content.
    EXPECT_EQ (target.loadFileAsString(), "kept");
}

TEST (PresetSaveResult, CarriesTheFixedMessageOfEachStatus)
{
    // The numbers and texts are spelled out here, so changing either in the code breaks this test.
    // Only status 0 counts as success.
    const std::pair<int, const char*> table[] = {
        { 0, "" },
        { 2, "Failed to create preset parent directory." },
        { 3, "Write access denied for preset target." },
        { 4, "Failed to open temporary preset file." },
        { 5, "Failed while writing temporary preset file." },
        { 6, "Failed to replace preset target with temporary file." },
        { 7, "Could not serialise preset state." },
    };

    for (const auto& [status, message] : table)
    {
        const auto result = PresetSaveResult::withStatus (status);
        EXPECT_EQ (result.status, status);
        EXPECT_EQ (result.message, message);
        EXPECT_EQ (result.wasOk(), status == 0);
    }
}

TEST (AtomicPresetWrites, UseTemporaryNamesThatAreNeverPresets)
{
    TempFolder temp;
    const auto target = temp / "Default.zuv";

    const auto sibling = talve::presets::createTemporarySibling (target);
    EXPECT_EQ (sibling.getParentDirectory(), temp.folder);
    // A preset search keeps only names ending in ".zuv", so a temporary file left by an
    // interrupted write would not be listed as a preset.
    EXPECT_FALSE (sibling.getFileName().endsWithIgnoreCase (".zuv"));
    EXPECT_TRUE (sibling.getFileName().startsWithChar ('.'));

    const char bytes[] = "abc";
    // The length is 3 although the array holds 4 bytes, which keeps the terminating zero out of
    // the file.
    EXPECT_TRUE (talve::presets::writeFileAtomically (target, bytes, 3));
    // Zero bytes or a null pointer is refused before the target is touched, so "abc" from the
    // first write must still be there.
    EXPECT_FALSE (talve::presets::writeFileAtomically (target, bytes, 0));
    EXPECT_FALSE (talve::presets::writeFileAtomically (target, nullptr, 3));
    EXPECT_EQ (target.loadFileAsString(), "abc");
    EXPECT_EQ (temp.folder.getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), 1);
}
} // namespace
