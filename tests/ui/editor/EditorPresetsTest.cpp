/*
 * Drives the preset part of the editor through real window events and checks the outcome in three
 * places: the files on disk, the editor's cached slot keys and the processor's slot presets. A
 * fixture owns a processor and an editor, turns simulated mouse events into clicks, and pumps the
 * message loop so that dialogs and fades can run. The tests combine its helpers: they open the
 * window, set a parameter, start a save, delete, load or step, answer the dialog that appears,
 * then compare. Files that must be in the first preset scan are placed before the window is shown.
 */
#include "core/BrelkTalveAudioProcessor.h"
#include "state/PresetManager.h"
#include "support/MessagePump.h"
#include "support/TempFolder.h"
#include "support/Watchdog.h"
#include "ui/dialogs/BareDisplay.h"
#include "ui/dialogs/FadeWait.h"
#include "ui/dialogs/PresetCalloutContent.h"
#include "ui/editor/BrelkTalveAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <clocale>

namespace
{
// Searches depth first and tests the root itself before its children, so the first match in child
// order wins. The predicate is called just for components that really are of the wanted type.
template <typename Type>
Type* findChild (juce::Component* root, const std::function<bool (Type&)>& matches)
{
    // A closed dialog or menu arrives here as null; the search then finds nothing and the caller's
    // check fails or passes without a crash.
    if (root == nullptr)
        return nullptr;

    // The null test has to come before matches, which takes a reference.
    if (auto* t = dynamic_cast<Type*> (root); t != nullptr && matches (*t))
        return t;

    for (auto* child : root->getChildren())
        if (auto* found = findChild<Type> (child, matches))
            return found;

    return nullptr;
}

// The target path is set at build time by a macro. Creating a folder that already exists does no
// harm, so each caller can ask for it without checking.
juce::File snapshotFolder()
{
    const auto folder = juce::File (TALVE_GALLERY_DIR);
    folder.createDirectory();
    return folder;
}

// The editor in a window of its own, in a home folder of the test's own, driven
// through its peer as a person would.
struct PresetEditorWindow : ::testing::Test
{
    bareDisplay::ExclusiveFocus focusLock; // windows of other test processes keep out of the focus meanwhile
    TempFolder home;
    // Members are built in the order they are declared and destroyed in reverse. The home folder
    // therefore has to stand above the processor, which then lives entirely within it.
    ScopedHome scopedHome { home.folder };
    std::unique_ptr<BrelkTalveAudioProcessor> processor = std::make_unique<BrelkTalveAudioProcessor>();
    std::unique_ptr<BrelkTalveAudioProcessorEditor> editor;
    // Borrowed from the editor's window: null until show() has run and no longer valid once the
    // editor is reset.
    juce::ComponentPeer* peer = nullptr;
    // Time stamp in milliseconds for the simulated events. It starts at the present and is moved
    // on by mouse(), not by the real clock.
    juce::int64 clock = juce::Time::currentTimeMillis();

    PresetManager& manager() { return *processor->presetManager; }
    // Works before show() as well, because the manager belongs to the processor and not to the
    // editor.
    juce::File userFile (const juce::String& name) { return manager().userFolder.getChildFile (name); }

    // Has to run before anything that clicks, since the clicks go through the peer fetched at its
    // end. It returns void because the ASSERT macros need that.
    void show()
    {
        editor = std::make_unique<BrelkTalveAudioProcessorEditor> (*processor);
        editor->setTopLeftPosition (60, 60);
        // Gives the editor a native window of its own; without one getPeer() would return null.
        editor->addToDesktop (0);
        editor->setVisible (true);
        pumpMessages (150);
        peer = editor->getPeer();
        ASSERT_NE (peer, nullptr);
    }

    void TearDown() override
    {
        // The editor refers to the processor, so it goes first. The short pump afterwards handles
        // messages left over from closing while the processor and the home folder still exist.
        editor.reset();
        pumpMessages (5);
    }

    // Sends one raw event to the window. The position is relative to the editor's top left corner,
    // and mods carries the buttons held down at that moment.
    void mouse (juce::Point<float> position, juce::ModifierKeys mods)
    {
        // Gives successive events rising times, 40 ms apart, however fast the test itself runs.
        clock += 40;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                clock);
    }

    void clickAt (juce::Point<float> at)
    {
        // Three events make one click: a move with no button, the same place with the left button
        // down, then with it up again. The peer works out press and release from the change in the
        // buttons.
        mouse (at, {});
        mouse (at, juce::ModifierKeys::leftButtonModifier);
        mouse (at, {});
        pumpMessages (40);
    }

    void click (juce::Component& target)
    {
        // The peer expects editor coordinates, so the target's centre is converted first. Whatever
        // lies on top at that point receives the click, so an open dialog can keep it from the
        // target.
        clickAt (editor->getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat());
    }

    // Null while no dialog is open, which findChild accepts.
    juce::Component* dialog() { return editor->newestDialogHost.getComponent(); }

    bool showsText (const juce::String& text)
    {
        // Compares the whole label text, so line breaks and quotation marks in the expected string
        // count too.
        return findChild<juce::Label> (dialog(), [&] (juce::Label& l)
                                       { return l.getText() == text; })
               != nullptr;
    }

    // Answers the open dialog with the button of that name, as a click would.
    void answer (const juce::String& buttonName)
    {
        // Upper and lower case are ignored, so "Cancel" and "CANCEL" reach the same button.
        // Buttons that are not showing are passed over, as a click could not reach them.
        auto* button = findChild<juce::Button> (dialog(), [&] (juce::Button& b)
                                                { return b.getName().equalsIgnoreCase (buttonName) && b.isShowing(); });
        // A missing button ends this helper but not the test that called it.
        ASSERT_NE (button, nullptr) << "no button " << buttonName;
        click (*button);
        dialogTest::settleFades (350); // the closing fade
    }

    juce::TextEditor* nameField()
    {
        return findChild<juce::TextEditor> (dialog(), [] (juce::TextEditor&)
                                            { return true; });
    }

    // The whole save flow up to the question that follows the name dialog.
    void saveAs (const juce::String& typed)
    {
        // Opens the name dialog, waits until it has faded in, types and presses SAVE. A new name
        // is saved at once; a name that exists or is refused leaves a second dialog open, which
        // the caller has to answer.
        editor->doSavePreset();
        dialogTest::settleFades (300);
        ASSERT_TRUE (showsText ("Save Preset"));
        ASSERT_NE (nameField(), nullptr);
        nameField()->setText (typed);
        answer ("SAVE");
    }

    // Reads the editor's own cache. Several tests write to that cache directly to put a slot on a
    // key without loading it, so the processor's view is checked separately through getSlotPreset.
    juce::String activeKey() { return editor->cachedSlotKeys[editor->activeSlotIndex]; }

    void setParameter (const char* id, float value)
    {
        // Callers give the value in the parameter's own units, while the host side works in 0 to
        // 1, hence the conversion. The id must exist, as the pointer is used unchecked.
        auto* p = processor->apvts.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    float parameter (const char* id)
    {
        // The reverse of setParameter: the stored 0 to 1 value is turned back into the parameter's
        // own units.
        auto* p = processor->apvts.getParameter (id);
        return p->convertFrom0to1 (p->getValue());
    }

    // Searches subfolders too, so a file written to an unexpected place below the user folder is
    // counted as well. Folders are not counted.
    int userFileCount() { return (int) manager().userFolder.findChildFiles (juce::File::findFiles, true).size(); }

    // A user preset with the values of a factory preset.
    void copyFactory (const char* factoryKey, const juce::String& userName)
    {
        // An existing file of that name is replaced, which lets a test restore its files between
        // cases.
        manager().getFileForKey (factoryKey).copyFileTo (userFile (userName));
    }

    // What the preset menu lists, read from its rows; the menu is closed again.
    std::vector<juce::String> menuKeys()
    {
        click (editor->presetNameButton);
        // EXPECT and not ASSERT, because this method returns a value. If the menu does not open,
        // the list comes back empty and the caller has to allow for that.
        EXPECT_TRUE (pumpUntil ([this]
                                { return editor->presetCallout != nullptr; }));
        std::vector<juce::String> keys;
        if (auto* content = findChild<ZuvDialog::PresetCalloutContent> (editor->presetCallout.getComponent(),
                                                                        [] (auto&)
                                                                        { return true; }))
            for (const auto& row : content->allRows)
                if (row.kind == ZuvDialog::PresetCalloutContent::RowKind::preset)
                    keys.push_back (row.name);
        editor->dismissPresetCallouts();
        pumpMessages (300); // past the gate that keeps a closed menu from reopening at once
        return keys;
    }

    // The keys the next arrow reaches, pressed once per preset, starting from the first.
    std::vector<juce::String> arrowKeys (const juce::String& first, size_t count)
    {
        // The first key comes from a load, the rest from clicks: for a count of 16 the arrow is
        // pressed 15 times.
        editor->loadPresetByName (first);
        std::vector<juce::String> keys { activeKey() };
        while (keys.size() < count)
        {
            click (editor->nextPresetButton);
            keys.push_back (activeKey());
        }
        return keys;
    }
};

//==============================================================================
TEST_F (PresetEditorWindow, SavesANewPresetUnderItsCleanedNameAndLoadsIt)
{
    show();
    setParameter ("talveDrive", 7.0f);

    editor->doSavePreset();
    dialogTest::settleFades (300);
    ASSERT_NE (nameField(), nullptr);
    EXPECT_EQ (nameField()->getText(), "My Preset"); // proposed while the slot holds Factory/Default
    EXPECT_TRUE (showsText ("Enter a name for the new preset"));

    // Exercises the cleaning in one go: the outer spaces go, the slash becomes a space and the
    // extension goes although it is in capitals. "  My/Lead.ZUV " ends up as "My Lead", stored in
    // "My Lead.zuv".
    nameField()->setText ("  My/Lead.ZUV ");
    answer ("SAVE");

    EXPECT_TRUE (userFile ("My Lead.zuv").existsAsFile());
    EXPECT_EQ (activeKey(), "User/My Lead");
    // The processor must hold the key as well as the editor.
    EXPECT_EQ (processor->getSlotPreset (0), "User/My Lead");
    EXPECT_EQ (editor->getOpenDialogCount(), 0);
    // The new preset has to be in the editor's list straight after the save, with no rescan asked
    // for by the test.
    EXPECT_NE (std::find_if (editor->presetList.begin(), editor->presetList.end(),
                             [] (const PresetListEntry& e)
                             { return e.key == "User/My Lead"; }),
               editor->presetList.end());

    // Saving again proposes the user preset's own name.
    editor->doSavePreset();
    dialogTest::settleFades (300);
    EXPECT_EQ (nameField()->getText(), "My Lead");
    answer ("CANCEL");
    // The cancelled second save must not have left another file.
    EXPECT_EQ (userFileCount(), 1);
}

TEST_F (PresetEditorWindow, OverwritingAsksAndCancelKeepsTheFile)
{
    show();
    setParameter ("talveDrive", 3.0f);
    saveAs ("Lead");
    const auto before = readBytes (userFile ("Lead.zuv"));
    // Without this, two failed reads would give equal empty blocks and the comparison after CANCEL
    // would pass for nothing.
    ASSERT_GT (before.getSize(), 0u);

    // The drive moves from 3 to 9 so that a write would change the bytes; saving the same state
    // again could not be told from no save.
    setParameter ("talveDrive", 9.0f);
    saveAs ("Lead");
    EXPECT_TRUE (showsText ("Overwrite Preset"));
    EXPECT_TRUE (showsText ("\"Lead\" already exists. Overwrite it?"));
    answer ("CANCEL");
    EXPECT_EQ (readBytes (userFile ("Lead.zuv")), before);
    EXPECT_EQ (activeKey(), "User/Lead");

    saveAs ("Lead");
    answer ("OVERWRITE");
    EXPECT_NE (readBytes (userFile ("Lead.zuv")), before);
    EXPECT_EQ (activeKey(), "User/Lead");
    // After a successful save the slot counts as unchanged, although the drive was altered just
    // before.
    EXPECT_FALSE (editor->cachedSlotDirty[0]);
}

TEST_F (PresetEditorWindow, RefusedNamesCreateNoFile)
{
    show();
    saveAs ("Lead");
    const auto lead = readBytes (userFile ("Lead.zuv"));
    // Makes the current state differ from the stored file, so that an unwanted write to Lead.zuv
    // shows up in the last comparison.
    setParameter ("talveDrive", 9.0f);

    // "Lead.zuv.zuv" would otherwise be written to Lead.zuv without a question.
    for (const auto* typed : { "...", "con", "lpt1.zuv", "/\\:*?", "Lead.zuv.zuv", "   " })
    {
        saveAs (typed);
        EXPECT_TRUE (showsText ("Invalid Name")) << typed;
        EXPECT_TRUE (showsText ("This preset name can't be used. Please choose another name.")) << typed;
        answer ("OK");
        // The one file is the Lead saved at the start.
        EXPECT_EQ (userFileCount(), 1) << typed;
    }

    EXPECT_EQ (readBytes (userFile ("Lead.zuv")), lead);
}

// A name whose file name would pass 255 bytes is cut to fit, as one over 64 characters is;
// a name handed straight to the save that cannot fit is refused as a name.
TEST_F (PresetEditorWindow, ANameTooLongInBytesIsCutToFitOrRefused)
{
    // One character that takes four bytes in UTF-8, so the length in characters and the length in
    // bytes drift far apart.
    const juce::String emoji (juce::CharPointer_UTF8 ("\xf0\x9f\x94\xa5"));
    show();

    // 64 characters pass the character limit, but 64 x 4 + 4 bytes for ".zuv" make 260, over 255.
    // With 62 the sum is 248 + 4 = 252, which fits.
    saveAs (juce::String::repeatedString (emoji, 64));
    const auto cut = juce::String::repeatedString (emoji, 62);
    EXPECT_EQ (editor->getOpenDialogCount(), 0);
    EXPECT_TRUE (userFile (cut + ".zuv").existsAsFile());
    EXPECT_EQ (activeKey(), "User/" + cut);

    // Skips the name dialog and with it the cutting. 63 x 4 + 4 = 256 is one byte too many, the
    // smallest number of these characters that has to be refused.
    editor->savePresetWithName (juce::String::repeatedString (emoji, 63));
    dialogTest::settleFades (300);
    EXPECT_TRUE (showsText ("Invalid Name"));
    answer ("OK");
    EXPECT_EQ (userFileCount(), 1);
    EXPECT_EQ (activeKey(), "User/" + cut);
}

TEST_F (PresetEditorWindow, ANameThatLooksLikeAHomePathStaysInTheUserFolder)
{
    show();
    saveAs ("~Lead");
    // getChildFile would itself read "~Lead.zuv" as a home folder.
    EXPECT_TRUE (juce::File (manager().userFolder.getFullPathName() + "/~Lead.zuv").existsAsFile());
    // The second place to look: nothing may have been written to the home folder under the name
    // without its tilde.
    EXPECT_FALSE (home.folder.getChildFile ("Lead.zuv").exists());
    EXPECT_EQ (activeKey(), "User/~Lead");
}

//==============================================================================
TEST_F (PresetEditorWindow, DeletingAsksAndDeletesOnlyOnDelete)
{
    show();
    saveAs ("Doomed");
    ASSERT_EQ (activeKey(), "User/Doomed");

    editor->confirmAndDeleteCurrent();
    dialogTest::settleFades (300);
    EXPECT_TRUE (showsText ("Delete Preset"));
    EXPECT_TRUE (showsText ("Are you sure you want to permanently delete\n\"Doomed\"?"));
    answer ("Cancel");
    EXPECT_TRUE (userFile ("Doomed.zuv").existsAsFile());

    editor->confirmAndDeleteCurrent();
    dialogTest::settleFades (300);
    answer ("Delete");
    EXPECT_FALSE (userFile ("Doomed.zuv").exists());
    // With its preset gone, the slot falls back to the factory default and does not keep a key
    // that has no file.
    EXPECT_EQ (activeKey(), "Factory/Default");
    EXPECT_EQ (editor->getOpenDialogCount(), 0);
}

TEST_F (PresetEditorWindow, DeletingAPresetWhoseFileVanishedSucceeds)
{
    show();
    saveAs ("Gone");
    // Removed behind the editor's back, so the slot still names the preset when the question
    // opens.
    userFile ("Gone.zuv").deleteFile();

    editor->confirmAndDeleteCurrent();
    dialogTest::settleFades (300);
    answer ("Delete");
    EXPECT_EQ (activeKey(), "Factory/Default");
    EXPECT_EQ (editor->getOpenDialogCount(), 0); // no failure message
}

// The preset to delete is settled when the question opens, not when it is answered. If the answer
// looked up the active slot again, Other.zuv would be lost here.
TEST_F (PresetEditorWindow, DeleteDeletesThePresetTheQuestionNamedAfterASlotSwitch)
{
    show();
    saveAs ("Asked");
    ASSERT_EQ (activeKey(), "User/Asked");

    editor->confirmAndDeleteCurrent();
    dialogTest::settleFades (300);

    // Behind the question the host switches to slot B, which holds another user preset.
    userFile ("Other.zuv").replaceWithData (readBytes (userFile ("Asked.zuv")).getData(), readBytes (userFile ("Asked.zuv")).getSize());
    processor->selectSlotB();
    processor->setSlotPreset (1, "User/Other");
    // The editor follows the processor's slot by way of the message loop, so the test waits for
    // it. Answering earlier would not test the switch at all.
    ASSERT_TRUE (pumpUntil ([&]
                            { return editor->activeSlotIndex == 1; }));
    ASSERT_EQ (activeKey(), "User/Other");

    answer ("Delete");
    EXPECT_FALSE (userFile ("Asked.zuv").exists());
    EXPECT_TRUE (userFile ("Other.zuv").existsAsFile());
    EXPECT_EQ (activeKey(), "User/Other"); // slot B keeps its preset
}

TEST_F (PresetEditorWindow, FactoryAndEmptyKeysAreNotDeleted)
{
    show();
    const std::pair<const char*, const char*> cases[] = {
        { "Factory/Default", "Factory presets cannot be deleted." },
        { "", "No preset selected. Select a preset to delete." },
    };

    for (const auto& [key, message] : cases)
    {
        // Sets the cache directly, since an empty key cannot be reached by loading a preset.
        editor->cachedSlotKeys[editor->activeSlotIndex] = key;
        editor->confirmAndDeleteCurrent();
        dialogTest::settleFades (300);
        EXPECT_TRUE (showsText (message)) << key;
        answer ("OK");
    }

    EXPECT_TRUE (manager().getFileForKey ("Factory/Default").existsAsFile());
}

//==============================================================================
TEST_F (PresetEditorWindow, AFailedLoadShowsWhyAndKeepsTheKey)
{
    show();
    editor->loadPresetByName ("Factory/Kick Slammer");
    ASSERT_EQ (activeKey(), "Factory/Kick Slammer");

    // Two kinds of failure follow: "User/Missing" has no file whatever, while Upper.ZUV exists but
    // does not contain a preset.
    writeText (userFile ("Upper.ZUV"), "<not a preset/>");
    for (const auto* key : { "User/Missing", "User/Upper.ZUV" })
    {
        editor->loadPresetByName (key);
        dialogTest::settleFades (300);
        EXPECT_TRUE (showsText ("Preset not loaded")) << key;
        EXPECT_TRUE (showsText ("We couldn't load this preset. Please try again.")) << key;
        answer ("OK");
        EXPECT_EQ (activeKey(), "Factory/Kick Slammer");
        // The failed load must leave the processor's slot alone too, not just the editor's cache.
        EXPECT_EQ (processor->getSlotPreset (0), "Factory/Kick Slammer");
    }
}

TEST_F (PresetEditorWindow, AnInnerExtensionLoadsItsOwnFile)
{
    show();
    const auto copy = [this] (const char* factoryKey, const char* userName)
    { manager().getFileForKey (factoryKey).copyFileTo (userFile (userName)); };
    copy ("Factory/Kick Slammer", "Lead.zuv");
    copy ("Factory/Slight Push", "Lead.zuvx.zuv");

    editor->loadPresetByName ("Factory/Slight Push");
    const auto slightPushDrive = parameter ("talveDrive");
    // Leaves the other preset's drive in place. The check below proves that the two values differ,
    // so the final comparison can tell which file was loaded.
    editor->loadPresetByName ("Factory/Kick Slammer");
    ASSERT_NE (parameter ("talveDrive"), slightPushDrive);

    // The files were copied after the window had opened, so the list needs a fresh scan.
    editor->scanPresetList();
    const auto listed = [this] (const char* key)
    {
        return std::any_of (editor->presetList.begin(), editor->presetList.end(),
                            [key] (const PresetListEntry& e)
                            { return e.key == key; });
    };
    // Just the last ".zuv" is dropped: "Lead.zuvx.zuv" is listed as "Lead.zuvx". Cutting at an
    // earlier match would turn both files into "Lead".
    EXPECT_TRUE (listed ("User/Lead.zuvx"));
    EXPECT_TRUE (listed ("User/Lead"));

    editor->loadPresetByName ("User/Lead.zuvx");
    EXPECT_EQ (parameter ("talveDrive"), slightPushDrive);
}

// The user's "Lead" next to hand-placed "Lead.zuv.zuv" and "Lead.ZUV.zuv": each listed
// entry and each key a slot may hold deletes the one file its question names.
TEST_F (PresetEditorWindow, DeleteRemovesOnlyTheFileTheQuestionNamed)
{
    // Two of these names differ only in case, so the test needs a file system that tells them
    // apart.
    const char* const files[] = { "A.zuv", "A.zuv.zuv", "A.ZUV.zuv" };
    const auto placeFiles = [&]
    {
        for (const auto* name : files)
            writeText (userFile (name), juce::String());
        copyFactory ("Factory/Kick Slammer", "A.zuv");
        copyFactory ("Factory/Slight Push", "A.zuv.zuv");
        copyFactory ("Factory/Grindy Pedal", "A.ZUV.zuv");
    };

    placeFiles();
    show();
    // Going from key to file and back must give the same key. If two entries led to one file, at
    // least one of them would come back changed.
    for (const auto& entry : editor->presetList)
        EXPECT_TRUE (manager().getKeyForFile (manager().getFileForKey (entry.key)) == entry.key
                     || entry.key.startsWith ("Factory/"))
            << entry.key << " is listed for another file";

    struct DeleteCase
    {
        const char* slotKey;
        const char* named;   // the name in the question
        const char* deleted; // the one file gone afterwards
    };

    // A key ending in lower-case ".zuv" already carries its extension, so "User/A.zuv.zuv" means
    // A.zuv.zuv and "User/A.zuv" means A.zuv. Others get it added: "User/A.ZUV" becomes A.ZUV.zuv.
    const DeleteCase cases[] = {
        { "User/A", "A", "A.zuv" },
        { "User/A.ZUV", "A.ZUV", "A.ZUV.zuv" },
        { "User/A.zuv.zuv", "A.zuv", "A.zuv.zuv" },
        { "User/A.zuv", "A", "A.zuv" }, // an older session's key for Lead.zuv.zuv
    };

    for (const auto& c : cases)
    {
        // The case before has deleted one of the three files, so they are put back first.
        placeFiles();
        editor->cachedSlotKeys[editor->activeSlotIndex] = c.slotKey;
        editor->confirmAndDeleteCurrent();
        dialogTest::settleFades (300);
        EXPECT_TRUE (showsText ("Are you sure you want to permanently delete\n\"" + juce::String (c.named) + "\"?"))
            << c.slotKey;
        answer ("Delete");

        // Checks the survivors too: a file must exist exactly when it is not the one named in the
        // case.
        for (const auto* name : files)
            EXPECT_EQ (userFile (name).existsAsFile(), juce::String (name) != c.deleted) << c.slotKey << ": " << name;
    }
}

// A linked folder in the user folder leads outside it: nothing below it is deleted.
TEST_F (PresetEditorWindow, DeleteReachesNothingThroughALinkedFolder)
{
    const auto outside = home / "Outside";
    writeText (outside / "Keep.zuv", "keep");
    show();
    // Makes "Out" in the user folder a link to the outside folder. The false means that an
    // existing file is not replaced.
    ASSERT_TRUE (outside.createSymbolicLink (userFile ("Out"), false));

    // This key resolves to a path that looks as if it lay in the user folder but reaches Keep.zuv
    // through the link.
    editor->cachedSlotKeys[editor->activeSlotIndex] = "User/Out/Keep";
    editor->confirmAndDeleteCurrent();
    dialogTest::settleFades (300);
    answer ("Delete");

    EXPECT_TRUE (showsText ("We couldn't delete this preset. Please try again."));
    answer ("OK");
    EXPECT_TRUE ((outside / "Keep.zuv").existsAsFile());
}

// Saving over a link whose target lies outside the user folder writes and creates
// nothing there: the save is refused before any question.
TEST_F (PresetEditorWindow, SavingOverALinkOutOfTheUserFolderChangesNothingOutside)
{
    const auto outside = home / "Outside";
    writeText (outside / "Kept.zuv", "kept");
    show();

    struct LinkCase
    {
        const char* name;
        // Kept as text and not as a File, because a relative target has to reach the link
        // unresolved.
        juce::String target;
    };

    // "Missing" and "New" do not exist, so a save that followed those links would have to create
    // folders first. The relative target is resolved from the folder that holds the link, five
    // levels up.
    const LinkCase cases[] = {
        { "Dangling", (outside / "Missing/Dangling.zuv").getFullPathName() },
        { "Relative", "../../../../../Outside/New/Relative.zuv" },
        { "File", (outside / "Kept.zuv").getFullPathName() },
        { "Chain", "Dangling.zuv" }, // a link to the dangling link
    };

    // Lists folders as well as files, so that a folder created on the way to a link's target is
    // noticed even if no file follows.
    const auto outsideFiles = [&]
    {
        std::vector<juce::String> found;
        for (const auto& f : outside.findChildFiles (juce::File::findFilesAndDirectories, true, "*",
                                                     juce::File::FollowSymlinks::no))
            found.push_back (f.getRelativePathFrom (outside));
        return found;
    };
    const auto before = outsideFiles();

    for (const auto& c : cases)
        ASSERT_TRUE (juce::File::createSymbolicLink (userFile (juce::String (c.name) + ".zuv"), c.target, false)) << c.name;

    for (const auto& c : cases)
    {
        saveAs (c.name);
        EXPECT_TRUE (showsText ("Preset not saved")) << c.name;
        EXPECT_TRUE (showsText ("This name is a link that leads out of the User folder. Please choose another name."))
            << c.name;
        // True for the first case alone, as the loop variable is a reference into the array; one
        // picture of the message is enough.
        if (&c == cases)
        {
            auto file = snapshotFolder().getChildFile ("preset-save-link-refused.png");
            // An output stream on an existing file appends to it, so the old picture has to go
            // first.
            file.deleteFile();
            if (auto stream = file.createOutputStream())
                juce::PNGImageFormat().writeImageToStream (editor->createComponentSnapshot (editor->getLocalBounds()),
                                                           *stream);
        }
        answer ("OK");

        // The link itself must survive: replacing it with a plain file would also leave the
        // outside untouched but lose the user's link.
        EXPECT_TRUE (userFile (juce::String (c.name) + ".zuv").isSymbolicLink()) << c.name;
        EXPECT_EQ (outsideFiles(), before) << c.name;
        EXPECT_EQ ((outside / "Kept.zuv").loadFileAsString(), "kept") << c.name;
        EXPECT_EQ (activeKey(), "Factory/Default") << c.name;
    }
}

// A link to another preset inside the user folder is saved through, after the question.
TEST_F (PresetEditorWindow, SavingOverALinkInsideTheUserFolderWritesItsTarget)
{
    show();
    setParameter ("talveDrive", 3.0f);
    saveAs ("Real");
    const auto before = readBytes (userFile ("Real.zuv"));
    // The file the method is called on is the target and the argument is the new link, so
    // Alias.zuv points to Real.zuv.
    ASSERT_TRUE (userFile ("Real.zuv").createSymbolicLink (userFile ("Alias.zuv"), false));

    setParameter ("talveDrive", 8.0f);
    saveAs ("Alias");
    EXPECT_TRUE (showsText ("Overwrite Preset"));
    answer ("OVERWRITE");

    EXPECT_TRUE (userFile ("Alias.zuv").isSymbolicLink());
    EXPECT_NE (readBytes (userFile ("Real.zuv")), before);
    // The slot takes the name that was typed, not the name of the file behind the link.
    EXPECT_EQ (activeKey(), "User/Alias");
}

//==============================================================================
// A preset that fails to load is stepped over: the message shows, and the next press
// reaches the preset after it, in both directions.
TEST_F (PresetEditorWindow, ArrowsStepOverAPresetThatFailsToLoad)
{
    copyFactory ("Factory/Kick Slammer", "Step 1.zuv");
    // Stands between two good presets, so both arrows run into it.
    writeText (userFile ("Step 2.zuv"), "<not a preset/>");
    copyFactory ("Factory/Slight Push", "Step 3.zuv");
    show();
    editor->loadPresetByName ("User/Step 1");

    struct Press
    {
        juce::Component* arrow;
        bool fails;
        const char* activeAfter;
    };

    // The position moves on even though the key does not. From Step 1 the first press tries Step
    // 2, fails and keeps the key; the second goes on to Step 3 and does not try Step 2 again. The
    // way back mirrors this.
    const Press presses[] = {
        { &editor->nextPresetButton, true, "User/Step 1" },
        { &editor->nextPresetButton, false, "User/Step 3" },
        { &editor->prevPresetButton, true, "User/Step 3" },
        { &editor->prevPresetButton, false, "User/Step 1" },
        { &editor->nextPresetButton, true, "User/Step 1" }, // still there on the next round
    };

    for (const auto& press : presses)
    {
        click (*press.arrow);
        dialogTest::settleFades (300);
        // Checked in both directions: a press that should succeed must not show the message
        // either.
        EXPECT_EQ (showsText ("Preset not loaded"), press.fails) << press.activeAfter;
        if (press.fails)
            answer ("OK");
        EXPECT_EQ (activeKey(), press.activeAfter);
        EXPECT_EQ (processor->getSlotPreset (0), press.activeAfter);
    }
}

// The arrows walk the presets in the order the menu lists them, and neither order
// follows the process locale, which hosts switch while the plug-in runs.
TEST_F (PresetEditorWindow, ArrowsFollowTheMenuOrderInEveryLocale)
{
    // The names mix upper and lower case with accented letters, the points where sorting rules
    // differ between locales. They are UTF-8 text and need fromUTF8 below.
    for (const auto* name : { "überdrive", "Zap", "Ärger", "apple", "Éclat", "Ölig" })
        copyFactory ("Factory/Slight Push", juce::String::fromUTF8 (name) + ".zuv");

    show(); // a window of its own may set the locale from the environment

    // Reads the menu under the given locale, checks that the arrows walk the same order, and
    // returns it so that two locales can be compared.
    const auto ordersIn = [this] (const char* locale)
    {
        // setlocale returns null for a locale the system does not have; the comparison would then
        // run under the old one.
        EXPECT_NE (std::setlocale (LC_ALL, locale), nullptr) << locale;
        const auto menu = menuKeys();
        if (menu.empty())
            return menu;
        EXPECT_EQ (arrowKeys (menu.front(), menu.size()), menu) << locale;
        return menu;
    };

    // Copied into a string because a later setlocale call may overwrite the text behind the
    // returned pointer.
    const std::string previous = std::setlocale (LC_ALL, nullptr);
    const auto menuBefore = ordersIn ("C");
    // Ten factory presets and the six copied above. A stop here also keeps the step back by six
    // from the end within the list.
    ASSERT_EQ (menuBefore.size(), 16u);
    EXPECT_EQ (ordersIn ("C.UTF-8"), menuBefore);
    // The locale belongs to the whole process, so tests that run later would otherwise inherit
    // this one.
    std::setlocale (LC_ALL, previous.c_str());

    std::vector<juce::String> userOrder;
    // Case does not count, so apple comes before Zap although a capital Z has the lower code.
    // Accented letters follow the plain alphabet by code: Ä, É, Ö, ü.
    for (const auto* key : { "User/apple", "User/Zap", "User/Ärger", "User/Éclat", "User/Ölig", "User/überdrive" })
        userOrder.push_back (juce::String::fromUTF8 (key));
    EXPECT_EQ (std::vector<juce::String> (menuBefore.end() - 6, menuBefore.end()), userOrder);
}

// A link to / or to the home folder inside the user folder neither keeps the editor
// from opening nor lists a preset twice.
TEST_F (PresetEditorWindow, OpensWithLinksUpToTheRootAndHome)
{
    copyFactory ("Factory/Slight Push", "Mine.zuv");
    ASSERT_TRUE (juce::File::createSymbolicLink (userFile ("Root"), "/", false));
    ASSERT_TRUE (home.folder.createSymbolicLink (userFile ("Home"), false));
    // Leads back to the folder above the presets, so a scan that followed links would meet Mine
    // again on every round.
    ASSERT_TRUE (manager().presetsRoot.createSymbolicLink (userFile ("Presets"), false));

    {
        // The inner block limits the watchdog to the opening, which is where a scan that followed
        // the links would run on.
        const Watchdog watchdog (std::chrono::seconds (60), "opening the editor with links to / and home");
        show();
    }

    EXPECT_EQ (editor->presetList.size(), 11u); // ten factory presets and Mine
    EXPECT_EQ (menuKeys().size(), 11u);
}

TEST_F (PresetEditorWindow, LoadingKeepsTheBypassAndStepsInNaturalOrder)
{
    show();
    setParameter ("bypassOn", 1.0f);
    // The order of saving matters: Preset 2 comes last and is therefore the active one when the
    // stepping starts.
    saveAs ("Preset 10");
    saveAs ("Preset 2");
    EXPECT_EQ (parameter ("bypassOn"), 1.0f);

    editor->stepPreset (+1);
    // Numbers in names are compared as numbers, so 10 follows 2. Sorted as plain text, "Preset 10"
    // would come first and this step would go elsewhere.
    EXPECT_EQ (activeKey(), "User/Preset 10");
    editor->stepPreset (-1);
    EXPECT_EQ (activeKey(), "User/Preset 2");

    editor->loadPresetByName ("Factory/Kick Slammer");
    EXPECT_EQ (parameter ("bypassOn"), 1.0f);
    EXPECT_TRUE (editor->presetFlashOverlay.isVisible());

    editor->cachedSlotKeys[editor->activeSlotIndex] = "User/Not There";
    editor->stepPreset (+1);
    // A key that is not in the list counts as the first position, so one step forward lands on the
    // second preset, index 1.
    EXPECT_EQ (activeKey(), presetsInMenuOrder (editor->presetList).at (1).key);
}

TEST_F (PresetEditorWindow, MenuOpensOnAClickOnTheNameAndLoadsTheClickedRow)
{
    show();
    // The click reaches the editor's button dispatch; here it goes straight to the toggle.
    editor->presetNameButton.onClick = [this]
    { editor->togglePresetMenuViaMouse(); };

    click (editor->presetNameButton);
    pumpMessages (400); // placement repeats and the fade-in
    auto* box = dynamic_cast<juce::CallOutBox*> (editor->presetCallout.getComponent());
    ASSERT_NE (box, nullptr);
    // Exact pixels, relative to the editor: a change to the menu's size or to the position of the
    // name button has to be matched here.
    EXPECT_EQ (box->getBounds(), juce::Rectangle<int> (54, 55, 406, 400));
    EXPECT_TRUE (pumpUntil ([box]
                            { return juce::exactlyEqual (box->getAlpha(), 1.0f); }))
        << "the fade-in ends at full strength";
    // Set on the button while its menu is open.
    EXPECT_TRUE (editor->presetNameButton.getProperties()["menuHoverLock"]);

    auto* content = findChild<ZuvDialog::PresetCalloutContent> (box, [] (auto&)
                                                                { return true; });
    ASSERT_NE (content, nullptr);
    EXPECT_FALSE (content->deleteEnabled); // Factory/Default is current

    const auto image = editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f);
    auto file = snapshotFolder().getChildFile ("preset-menu-open.png");
    file.deleteFile();
    if (auto stream = file.createOutputStream())
        juce::PNGImageFormat().writeImageToStream (image, *stream);

    // Row 0 is FACTORY, row 1 Default, row 2 808 On Fire.
    const auto row = content->list.getRowPosition (2, false);
    const auto rowCentre = editor->getLocalPoint (&content->list, row.getCentre()).toFloat();
    // A move with no button pressed, to check the hover highlight on its own before the click.
    mouse (rowCentre, {});
    pumpMessages (20);
    EXPECT_EQ (content->list.hoverRow, 2);

    clickAt (rowCentre);
    // The choice takes effect through the message loop, so the key is awaited and not read at
    // once.
    EXPECT_TRUE (pumpUntil ([&]
                            { return activeKey() == "Factory/808 On Fire"; }));
    EXPECT_EQ (processor->getSlotPreset (0), "Factory/808 On Fire");
    EXPECT_EQ (editor->presetCallout.getComponent(), nullptr);

    // A toggle right after a toggle-close does nothing; later it opens again.
    click (editor->presetNameButton);
    pumpMessages (100);
    ASSERT_NE (editor->presetCallout.getComponent(), nullptr);
    // Closes the open menu. The next toggle comes at once and is ignored; the one after it comes
    // at least 50 + 250 = 300 ms after the close and opens the menu again.
    editor->togglePresetMenuViaMouse();
    EXPECT_EQ (editor->presetCallout.getComponent(), nullptr);
    editor->togglePresetMenuViaMouse();
    pumpMessages (50);
    EXPECT_EQ (editor->presetCallout.getComponent(), nullptr);
    pumpMessages (250);
    editor->togglePresetMenuViaMouse();
    pumpMessages (50);
    EXPECT_NE (editor->presetCallout.getComponent(), nullptr);
}

TEST_F (PresetEditorWindow, MenuOpensAfterTheCounterWrappedPastAnOldGate)
{
    show();
    // The unsigned sum wraps at 32 bits. Now minus this gate is 0x80000000 - 1000 = 2147482648,
    // positive as a signed number, so the gate counts as past. A plain "now is less than gate"
    // test could keep the menu shut for more than 24 days.
    editor->presetMenuReopenAfterMs = juce::Time::getMillisecondCounter() + 0x80000000u + 1000u;
    editor->togglePresetMenuViaMouse();
    pumpMessages (50);
    EXPECT_NE (editor->presetCallout.getComponent(), nullptr);
}
} // namespace
