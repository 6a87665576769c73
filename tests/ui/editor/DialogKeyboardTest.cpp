// The keyboard while a dialog is open over the editor in a real window: keys reach a
// question only once it is on screen, Tab never carries the focus out of the dialog,
// and the editor's shortcuts wait until the dialog is gone.

#include "EditorDialogFixture.h"

namespace
{
using namespace editorTest;
using juce::KeyPress;
using juce::ModifierKeys;

const KeyPress returnKey (KeyPress::returnKey);
const KeyPress escapeKey (KeyPress::escapeKey);

// Adds nothing to the fixture; TEST_F needs a type of this name to group the tests, and the case
// tables' lambdas take it as their parameter.
struct DialogKeyboard : EditorDialogFixture
{
};

//==============================================================================
// A second key pressed quickly after the one that raised a question must not answer it
// while it is still fading in: the file stays and the question stays on screen.
TEST_F (DialogKeyboard, AKeyDuringTheOpeningFadeAnswersNothing)
{
    // What the Return pressed after the question is fully shown must lead to. It proves that the
    // earlier Return was ignored because of the fade, not because the key does nothing here.
    enum class AfterYes
    {
        overwritten,
        deleted,
        // Return accepts the proposed name "Lead"; a preset of that name exists, so a second
        // question follows instead of a save.
        asksToOverwrite
    };

    struct Case
    {
        const char* name;
        // Optional. It runs before the fade clock is held, so a dialog it opens fades in normally
        // and can take typed text.
        std::function<void (DialogKeyboard&)> prepare;
        // Runs with the fade clock held, so the question's fade starts at zero and moves on only
        // by what the test adds.
        std::function<void (DialogKeyboard&)> raiseQuestion;
        const char* title;
        AfterYes afterYes;
    };

    const Case cases[] = {
        { "Return twice over an existing name",
          [] (DialogKeyboard& t)
          {
              t.editor.doSavePreset();
              settle();
              ASSERT_NE (t.nameField(), nullptr);
              ASSERT_TRUE (t.nameField()->hasKeyboardFocus (false));
              t.type ("Lead");
          },
          [] (DialogKeyboard& t)
          { t.window.press (returnKey); }, // answers the name dialog and raises the question
          "Overwrite Preset", AfterYes::overwritten },
        { "Return right after the name dialog opens", {}, [] (DialogKeyboard& t)
          { t.editor.doSavePreset(); }, // proposes the current preset's name, "Lead"
          "Save Preset",
          AfterYes::asksToOverwrite },
        { "Return right after the delete question", {}, [] (DialogKeyboard& t)
          { t.editor.confirmAndDeleteCurrent(); },
          "Delete Preset",
          AfterYes::deleted },
    };

    // Takes the fades out of real time between hold() and release(), so "40 ms into the fade"
    // holds however slowly the machine runs.
    dialogTest::FadeClock fades (editor);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Two drive values keep file and editor apart: 3 goes to disk, 9 is set afterwards. An
        // overwrite would store the 9, so the file's text would change. Saving at the top of the
        // loop also gives every case its own "Lead" to start from.
        setDrive (3.0f);
        editor.savePresetWithName ("Lead");
        settle();
        const auto saved = userFile ("Lead").loadFileAsString();
        // A missing file reads as an empty string. With a baseline that is not empty, the one text
        // comparison further down catches a deletion as well as an overwrite.
        ASSERT_TRUE (saved.isNotEmpty());
        setDrive (9.0f);
        if (c.prepare)
            c.prepare (*this);

        // A quick second press, 40 ms into the question's fade: the card is still nearly
        // transparent.
        fades.hold();
        c.raiseQuestion (*this);
        pumpMessages (40);
        // In the first case the name dialog is still open when Return is pressed, so waiting for
        // the title makes sure the next key meets the new question and not the old dialog.
        ASSERT_TRUE (pumpUntil ([&]
                                { return dialogTitle() == c.title; }));
        fades.advance (40);
        // Called by hand so that the card takes on the advanced time now, without waiting for a
        // timer tick.
        dialog()->timerCallback();
        ASSERT_LT (dialog()->getContainer()->getAlpha(), 0.1f);
        // Precondition of the test: the key below has to arrive while the question does not yet
        // count as shown. If this failed, Return would rightly answer it.
        ASSERT_FALSE (dialogOnScreen());
        EXPECT_TRUE (window.press (returnKey)) << "swallowed, not passed to the editor";

        fades.release();
        settle();
        // Covers all three cases: neither the overwrite nor the delete has happened.
        EXPECT_EQ (userFile ("Lead").loadFileAsString(), saved);
        EXPECT_EQ (dialogTitle(), c.title);
        EXPECT_TRUE (dialogOnScreen());
        // Exactly one: the question neither closed nor raised another, and in the first case the
        // name dialog it came from is gone.
        EXPECT_EQ (editor.getOpenDialogCount(), 1);
        window.saveSnapshot ("dialog-after-quick-return-" + juce::String (c.title).replace (" ", "-").toLowerCase());

        // Once shown, Return answers it.
        window.press (returnKey);
        settle();

        switch (c.afterYes)
        {
            case AfterYes::overwritten:
                EXPECT_NE (userFile ("Lead").loadFileAsString(), saved);
                break;
            case AfterYes::deleted:
                EXPECT_FALSE (userFile ("Lead").exists());
                break;
            case AfterYes::asksToOverwrite:
                EXPECT_EQ (dialogTitle(), "Overwrite Preset");
                // Cancels the follow-up question, so the file must still hold the first text and
                // the next case starts with no dialog open.
                window.press (escapeKey);
                settle();
                EXPECT_EQ (userFile ("Lead").loadFileAsString(), saved);
                break;
        }

        EXPECT_EQ (editor.getOpenDialogCount(), 0);
    }
}

//==============================================================================
// Neither Tab nor a press on a dialog button that slid off it moves a focus the user
// cannot see: afterwards Return and Escape answer the dialog as before.
TEST_F (DialogKeyboard, TabOrAnAbandonedPressLeavesTheKeysWithTheDialog)
{
    struct Case
    {
        const char* name;
        bool nameDialog;
        int tabs;
        bool shift;
        bool pressCancelAndSlideOff;
        KeyPress answerKey;
        // The result the callback must receive: 1 for the confirming button, 0 for cancel.
        int expected; // -1: the dialog stays open
    };

    // The Tab counts differ so that the focus, if Tab could move it, would rest on different
    // controls when the answer key comes. Had one Tab put it on CANCEL, say, Return could press
    // that button and give 0 instead of the expected 1.
    const Case cases[] = {
        { "confirm, one Tab, Return", false, 1, false, false, returnKey, 1 },
        { "confirm, two Tabs, Return", false, 2, false, false, returnKey, 1 },
        { "confirm, three Tabs, Return", false, 3, false, false, returnKey, 1 },
        { "confirm, three Tabs, Escape", false, 3, false, false, escapeKey, 0 },
        { "confirm, eight Tabs, Escape", false, 8, false, false, escapeKey, 0 },
        { "confirm, two Shift+Tabs, Return", false, 2, true, false, returnKey, 1 },
        { "confirm, CANCEL pressed and left, Return", false, 0, false, true, returnKey, 1 },
        { "name, one Tab, Return", true, 1, false, false, returnKey, 1 },
        { "name, three Tabs, Return", true, 3, false, false, returnKey, 1 },
        { "name, two Shift+Tabs, Return", true, 2, true, false, returnKey, 1 },
        { "name, three Tabs, Escape stays with the field", true, 3, false, false, escapeKey, -1 },
        { "name, CANCEL pressed and left, Return", true, 0, false, true, returnKey, 1 },
    };

    // The active slot's preset key. It would change if a Tab carried the focus to a header button
    // and the answer key then loaded another preset.
    const auto keyBefore = editor.cachedSlotKeys[editor.activeSlotIndex];

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A list rather than a single value, so a callback that ran twice for one dialog shows up
        // as two entries. The callbacks hold it by reference, so a dialog must be gone before its
        // iteration ends.
        std::vector<std::pair<int, juce::String>> results;

        if (c.nameDialog)
            editor.showPresetNameModal ("Save Preset", "Enter a name for the new preset", "Draft",
                                        [&] (int r, const juce::String& text)
                                        { results.emplace_back (r, text); });
        else
            editor.showConfirmModal ("Overwrite Preset", "\"Lead\" already exists. Overwrite it?", "OVERWRITE",
                                     "CANCEL", [&] (int r)
                                     { results.emplace_back (r, juce::String()); });
        settle();
        auto* host = dialog();
        ASSERT_NE (host, nullptr);

        for (int i = 0; i < c.tabs; ++i)
            window.press (KeyPress (KeyPress::tabKey, c.shift ? ModifierKeys::shiftModifier : ModifierKeys(), 0));

        // Press on CANCEL, drag 60 pixels up with the button held, then release there. A press
        // like this could take the focus to the button without ever clicking it.
        if (c.pressCancelAndSlideOff)
        {
            auto* cancel = findButton ("CANCEL");
            ASSERT_NE (cancel, nullptr);
            const auto at = window.centreOf (*cancel);
            window.moveTo (at);
            window.mouse (at, ModifierKeys::leftButtonModifier);
            window.pointAt (at.translated (0, -60));
            window.mouse (at.translated (0, -60), ModifierKeys::leftButtonModifier);
            window.mouse (at.translated (0, -60), {});
            // The modifiers are global to the process; a left button left marked as down would
            // colour the key presses that follow.
            juce::ModifierKeys::currentModifiers = {};
            EXPECT_TRUE (results.empty()) << "released off the button: no click";
        }

        // The keyboard stays where a person would expect it: with the field, or with the
        // dialog as a whole, never on a button that shows no focus.
        const auto* expectedFocus = c.nameDialog ? static_cast<juce::Component*> (nameField()) : host;
        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), expectedFocus);
        // Typed with no selecting first: the result must be "X" and not "DraftX", which shows that
        // the proposed name was still selected after the Tabs or the abandoned press.
        if (c.nameDialog)
            type ("X"); // still typed into the field

        window.press (c.answerKey);
        settle();

        // Escape left the name dialog open: nothing was answered and the very same host is still
        // there. Return then has to confirm it, which also closes it for the next case.
        if (c.expected < 0)
        {
            EXPECT_TRUE (results.empty());
            ASSERT_EQ (dialog(), host);
            window.press (returnKey);
            settle();
            ASSERT_EQ (results.size(), 1u);
            EXPECT_EQ (results[0].first, 1);
        }
        else
        {
            ASSERT_EQ (results.size(), 1u);
            EXPECT_EQ (results[0].first, c.expected);
            if (c.nameDialog)
            {
                EXPECT_EQ (results[0].second, "X");
            }
        }

        EXPECT_EQ (editor.getOpenDialogCount(), 0);
        EXPECT_EQ (editor.cachedSlotKeys[editor.activeSlotIndex], keyBefore) << "no header button behind the dim";
    }
}

//==============================================================================
// What a shortcut could change behind the dialog.
struct EditorView
{
    // The processor's whole saved state as bytes, so a change to any parameter or slot stored in
    // it shows without being listed here.
    juce::MemoryBlock hostState;
    juce::String slotKeys[2];
    int activeSlot;
    bool extrasOpen;
    bool presetMenuOpen;

    static EditorView of (BrelkTalveAudioProcessorEditor& e, BrelkTalveAudioProcessor& p)
    {
        // The braces fill the members in the order they are declared, so a new member needs its
        // value at the same place here and a line in operator==. The host state starts empty
        // because getStateInformation writes into a block it is given.
        EditorView v { {}, { e.cachedSlotKeys[0], e.cachedSlotKeys[1] }, e.activeSlotIndex, e.extrasPanel.isVisible(), e.presetCallout != nullptr };
        p.getStateInformation (v.hostState);
        return v;
    }

    bool operator== (const EditorView& o) const
    {
        return hostState == o.hostState && slotKeys[0] == o.slotKeys[0] && slotKeys[1] == o.slotKeys[1]
               && activeSlot == o.activeSlot && extrasOpen == o.extrasOpen && presetMenuOpen == o.presetMenuOpen;
    }
};

TEST_F (DialogKeyboard, ShortcutsDoNothingBehindADialog)
{
    const auto shift = ModifierKeys (ModifierKeys::shiftModifier);
    // The third argument is the character typed. Letters carry it as a real key press would, and
    // the arrows have none, hence 0.
    const std::pair<const char*, KeyPress> keys[] = {
        { "a", KeyPress ('a', {}, 'a') },
        { "b", KeyPress ('b', {}, 'b') },
        { "c", KeyPress ('c', {}, 'c') },
        { "i", KeyPress ('i', {}, 'i') },
        { "m", KeyPress ('m', {}, 'm') },
        { "M", KeyPress ('M', shift, 'M') },
        { "p", KeyPress ('p', {}, 'p') },
        { "Shift+Left", KeyPress (KeyPress::leftKey, shift, 0) },
        { "Shift+Right", KeyPress (KeyPress::rightKey, shift, 0) },
    };

    // With this bit clear the shortcuts would be off anyway, and the test would pass without
    // showing anything about dialogs.
    ASSERT_NE (processor.uiShortcutsEnabled.load() & 1, 0);
    // Slot B differs from A, so a copy would show in the host state.
    processor.selectSlotB();
    // Changes slot B only, as B is the active slot here; slot A is selected again before the keys
    // are tried.
    setDrive (8.0f);
    processor.selectSlotA();
    pumpMessages (60);

    for (const auto nameDialog : { false, true })
    {
        SCOPED_TRACE (nameDialog ? "name dialog whose field lost the keyboard" : "confirm dialog");
        std::vector<int> results;

        if (nameDialog)
            editor.showPresetNameModal ("Save Preset", "Enter a name for the new preset", "Draft",
                                        [&] (int r, const juce::String&)
                                        { results.push_back (r); });
        else
            editor.showConfirmModal ("Overwrite Preset", "\"Lead\" already exists. Overwrite it?", "OVERWRITE",
                                     "CANCEL", [&] (int r)
                                     { results.push_back (r); });
        settle();
        auto* host = dialog();
        ASSERT_NE (host, nullptr);
        if (nameDialog)
        {
            // In the text field the letters would simply be typed as text. With the focus on the
            // host they take the path on which a shortcut could slip through to the editor.
            host->grabKeyboardFocus();
            ASSERT_TRUE (host->hasKeyboardFocus (false));
        }

        for (const auto& [name, key] : keys)
        {
            // Taken anew for each key, so a failure names the key that caused it and does not
            // spread to those after it.
            const auto before = EditorView::of (editor, processor);
            window.press (key);
            pumpMessages (60); // the preset menu would open on a posted call
            EXPECT_TRUE (EditorView::of (editor, processor) == before) << name;
            EXPECT_EQ (dialog(), host) << name;
        }

        // The dialog still has the keyboard: Escape cancels it.
        window.press (escapeKey);
        settle();
        // A single 0 says two things: Escape cancelled the dialog, and none of the keys before it
        // had answered it.
        EXPECT_EQ (results, std::vector<int> { 0 });
        EXPECT_EQ (editor.getOpenDialogCount(), 0);
    }

    // With the dialog gone the shortcuts work again.
    window.press (KeyPress ('b', {}, 'b'));
    // The counter-check: the same "b" that did nothing behind the dialogs now turns the bypass on,
    // so it was the dialog that held it back.
    EXPECT_GT (processor.apvts.getParameter ("bypassOn")->getValue(), 0.5f);
}

//==============================================================================
// A key pressed while a dialog fades out, after a click on the button that closed it,
// reaches nothing: neither the dialog nor the editor's shortcuts behind it. Once the
// dialog is gone the shortcuts work again.
TEST_F (DialogKeyboard, AKeyDuringTheClosingFadeDoesNothing)
{
    struct Case
    {
        const char* title;
        std::function<void (DialogKeyboard&)> raise;
        const char* button;
    };

    // Runs again for each fade time, so "Lead" is on disk and current whenever the delete or
    // overwrite question is raised.
    const auto saveLead = [] (DialogKeyboard& t)
    {
        t.editor.savePresetWithName ("Lead");
        settle();
        t.setDrive (7.0f);
        settle();
    };
    // Replaces whatever name is proposed and confirms it with Return. "Lead" exists and leads to
    // the overwrite question; ".." is refused and leads to the "Invalid Name" message.
    const auto nameTyped = [] (DialogKeyboard& t, const juce::String& name)
    {
        t.editor.doSavePreset();
        settle();
        ASSERT_NE (t.nameField(), nullptr);
        t.nameField()->selectAll();
        t.type (name);
        t.window.press (returnKey);
    };

    const Case cases[] = {
        { "Delete Preset",
          [&] (DialogKeyboard& t)
          {
              saveLead (t);
              t.editor.confirmAndDeleteCurrent();
          },
          "Cancel" },
        { "Overwrite Preset",
          [&] (DialogKeyboard& t)
          {
              saveLead (t);
              nameTyped (t, "Lead");
          },
          "CANCEL" },
        { "Save Preset", [] (DialogKeyboard& t)
          { t.editor.doSavePreset(); },
          "CANCEL" },
        { "Invalid Name", [&] (DialogKeyboard& t)
          { nameTyped (t, ".."); },
          "OK" },
    };

    // The first three are editor shortcuts; Return is the key that would answer the dialog itself.
    const std::pair<const char*, KeyPress> keys[] = {
        { "b", KeyPress ('b', {}, 'b') },
        { "i", KeyPress ('i', {}, 'i') },
        { "Shift+Right", KeyPress (KeyPress::rightKey, ModifierKeys::shiftModifier, 0) },
        { "Return", returnKey },
    };

    dialogTest::FadeClock fades (editor);

    for (const auto& c : cases)
    {
        // Early and late in the closing fade, so the keys are tried both with the card still
        // largely visible and with it further gone.
        for (const auto intoFadeMs : { 50, 200 })
        {
            SCOPED_TRACE (juce::String (c.title) + ", " + juce::String (intoFadeMs) + " ms into the closing fade");
            c.raise (*this);
            ASSERT_TRUE (pumpUntil ([&]
                                    { return dialogTitle() == c.title && dialogOnScreen(); }));
            settle();
            // The name dialog that led here must be gone too, or the count of 1 checked after each
            // key would not stand for this dialog alone.
            ASSERT_EQ (editor.getOpenDialogCount(), 1);
            auto* host = dialog();
            auto* button = findButton (c.button);
            ASSERT_NE (button, nullptr);
            const auto at = window.centreOf (*button);

            // Held only once the opening fade is over and before the click that starts the closing
            // one. The four keys below pump at least 4 x 60 = 240 ms of real time, in which a
            // running fade could end and the later keys would rightly reach the editor.
            fades.hold();
            window.moveTo (at);
            window.tap (at, 300);
            pumpMessages (20);
            // Precondition: the click has been handled and the dialog is on its way out, yet still
            // exists.
            ASSERT_TRUE (host->isClosing());
            fades.advance (intoFadeMs);
            host->timerCallback();

            for (const auto& [name, key] : keys)
            {
                const auto before = EditorView::of (editor, processor);
                window.press (key);
                pumpMessages (60);
                EXPECT_TRUE (EditorView::of (editor, processor) == before) << name;
                // A closing dialog counts as open until its fade ends, so 1 means that the key
                // neither cut the fade short nor raised another dialog.
                EXPECT_EQ (editor.getOpenDialogCount(), 1) << name;
            }

            // Lets the fade run out in real time, after which the dialog must be gone before the
            // next case raises its own.
            fades.release();
            settle();
            EXPECT_EQ (editor.getOpenDialogCount(), 0);
        }
    }

    window.press (KeyPress ('b', {}, 'b'));
    EXPECT_GT (processor.apvts.getParameter ("bypassOn")->getValue(), 0.5f);
}
} // namespace
