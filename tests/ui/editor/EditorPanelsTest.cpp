/*
 * Drives complete editor windows with clicks, commands and direct calls, and checks the panels,
 * knob labels, AAX automation shield, shortcuts switch, web buttons and state menus. An
 * EditorWindow brings its own processor and editor, so tests that need two instances simply build
 * two windows. Fades, callouts and posted work need the message loop, which is why steps are
 * separated by pumpMessages or pumpUntil. The state clipboard and the shortcuts file are shared
 * between windows, so the tests that use them clear the one and redirect the home folder for the
 * other.
 */
#include "EditorWindow.h"
#include "FakeXdgOpen.h"
#include "support/StateBlobs.h"
#include "support/TempFolder.h"
#include "ui/editor/EditorCommandIds.h"
#include "ui/editor/SmallKnobLabelController.h"
#include "ui/editor/StateClipboard.h"
#include "ui/editor/ZuvStateMenu.h"

#include <gtest/gtest.h>

namespace
{
using namespace editorTest;

TEST (EditorPanels, ReopeningDuringTheFadeOutEndsOpen)
{
    EditorWindow window;
    auto& e = *window.editor;
    // The panels' fades run on the animator's own clock: wait for them to end.
    const auto fadesEnded = [&]
    {
        // Without an argument isAnimating covers every component the animator moves, so this waits
        // for all fades and not just one panel's.
        return pumpUntil ([&]
                          { return ! e.panelAnimator.isAnimating(); });
    };

    // The first opening shows the panel at once.
    e.handleCommandMessage (editorCommands::toggleExtrasPanel);
    EXPECT_TRUE (e.extrasPanel.isVisible());
    EXPECT_FLOAT_EQ (e.extrasPanel.getAlpha(), 1.0f);

    // This toggle starts the fade-out and the next one arrives before it has ended. The last
    // request must win: if the end of the first fade still hid the panel, the checks after
    // fadesEnded would fail.
    e.handleCommandMessage (editorCommands::toggleExtrasPanel);
    ASSERT_TRUE (e.panelAnimator.isAnimating (&e.extrasPanel)) << "fading out";
    e.handleCommandMessage (editorCommands::toggleExtrasPanel);
    ASSERT_TRUE (fadesEnded());
    EXPECT_EQ (e.extrasButton.getButtonText(), "-");
    EXPECT_TRUE (e.extrasPanel.isVisible());
    EXPECT_NEAR (e.extrasPanel.getAlpha(), 1.0f, 0.01f);

    // A completed fade-out leaves the panel hidden; the next opening fades in.
    e.handleCommandMessage (editorCommands::toggleExtrasPanel);
    ASSERT_TRUE (fadesEnded());
    EXPECT_FALSE (e.extrasPanel.isVisible());
    e.handleCommandMessage (editorCommands::toggleExtrasPanel);
    // Read right after the command, before the fade has got far: a low alpha proves that the panel
    // starts transparent instead of appearing at once as on the first opening.
    EXPECT_LT (e.extrasPanel.getAlpha(), 0.5f);
    ASSERT_TRUE (fadesEnded());
    EXPECT_NEAR (e.extrasPanel.getAlpha(), 1.0f, 0.01f);

    // The same for the information panel and its hit area.
    window.click (e.infoPanelHitbox);
    EXPECT_TRUE (e.infoPanel.isVisible());
    window.click (e.infoPanelHitbox);
    ASSERT_TRUE (e.panelAnimator.isAnimating (&e.infoPanel)) << "fading out";
    window.click (e.infoPanelHitbox);
    ASSERT_TRUE (fadesEnded());
    EXPECT_TRUE (e.infoPanel.isVisible());
    EXPECT_NEAR (e.infoPanel.getAlpha(), 1.0f, 0.01f);
}

TEST (EditorPanels, ClickOutsideClosesOnlyTheInformationPanel)
{
    EditorWindow window;
    auto& e = *window.editor;
    e.toggleInfoPanel();
    e.handleCommandMessage (editorCommands::toggleExtrasPanel);
    // Long enough for both panels to finish opening, so the clicks and the snapshot meet a settled
    // layout.
    pumpMessages (300);
    window.saveSnapshot ("editor-panels-open");

    // Inside the panel: it stays.
    window.click (e.infoPanel.getBounds().getTopLeft() + juce::Point<int> (3, 3));
    EXPECT_TRUE (e.infoPanel.isVisible());

    // Anywhere else: it goes, the extras panel stays.
    const auto elsewhere = e.getLocalBounds().getBottomRight() - juce::Point<int> (4, 4);
    // Guards the test itself: if the layout ever let the panel reach this corner, the click would
    // no longer count as outside.
    ASSERT_FALSE (e.infoPanel.getBounds().contains (elsewhere));
    window.click (elsewhere);
    EXPECT_FALSE (e.infoPanel.isVisible());
    EXPECT_TRUE (e.extrasPanel.isVisible());

    // The hit area's own toggle opens it again rather than fighting the listener.
    window.click (e.infoPanelHitbox);
    EXPECT_TRUE (e.infoPanel.isVisible());
}

// Checks the text rule in two ways: through the static valueTextFor with the exact value, and
// through makeValueText with whatever the knob holds. The two 50% rows pin rounding of halves to
// the even number: 49.5 goes up to 50 and 50.5 goes down to 50. The filter rows sit on either side
// of the switch to OFF, for instance 20000 against 20001 for the low-pass.
TEST (EditorLabels, ValueTextsOfTheSmallKnobs)
{
    EditorWindow window;
    auto& e = *window.editor;

    struct Case
    {
        // Borrowed from the editor, so a Case is valid only while the window lives.
        BrelkTalveAudioProcessorEditor::SmallKnobLabelController* controller;
        double value;
        const char* text;
    };

    for (const auto& c : { Case { e.hpfLabelController.get(), 0.0, "OFF" }, Case { e.hpfLabelController.get(), 10.0, "10 Hz" },
                           Case { e.lpfLabelController.get(), 20001.0, "OFF" },
                           Case { e.lpfLabelController.get(), 20000.0, "20000 Hz" },
                           Case { e.mixLabelController.get(), 49.5, "50%" }, Case { e.mixLabelController.get(), 50.5, "50%" } })
    {
        c.controller->knob->setValue (c.value, juce::sendNotificationSync);
        // The knob may hold the value on its own step; the text rule is checked on the value itself too.
        const auto onKnob = c.controller->knob->getValue();
        EXPECT_EQ (BrelkTalveAudioProcessorEditor::SmallKnobLabelController::valueTextFor (
                       c.value, c.controller->percentMode == 1, c.controller->knob->textFromValueFunction),
                   c.text)
            << c.value;
        // A knob that snapped to its step holds another number than the table's, and its text
        // would rightly differ, so makeValueText is compared only when the value was kept.
        if (juce::approximatelyEqual (onKnob, c.value))
        {
            EXPECT_EQ (c.controller->makeValueText(), c.text) << c.value;
        }
    }

    using Controller = BrelkTalveAudioProcessorEditor::SmallKnobLabelController;
    // With no text function the number is rounded and the unit added, so 123.4 gives 123Hz. With a
    // function its text is used: " off " is trimmed and put in capitals, and a bare "5" still gets
    // its unit.
    EXPECT_EQ (Controller::valueTextFor (123.4, false, {}), "123Hz");
    EXPECT_EQ (Controller::valueTextFor (5.0, false, [] (double)
                                         { return juce::String (" off "); }),
               "OFF");
    EXPECT_EQ (Controller::valueTextFor (5.0, false, [] (double)
                                         { return juce::String ("5"); }),
               "5Hz");
}

TEST (EditorLabels, ValueShowsWhileTurnedAndFadesBackAfterTheLastRelease)
{
    EditorWindow window;
    auto& controller = *window.editor->mixLabelController;
    auto& name = *controller.nameLabel;
    auto& value = *controller.valueLabel;

    controller.onPress();
    // Leaves time for the cross-fade from name to value to end, as the alphas are compared with
    // their final values.
    pumpMessages (320);
    EXPECT_FLOAT_EQ (name.getAlpha(), 0.0f);
    EXPECT_FLOAT_EQ (value.getAlpha(), 1.0f);
    EXPECT_TRUE (value.getText().endsWith ("%"));

    // Release, press again within 650 ms, release: the value stays until 650 ms after the second release.
    controller.onRelease();
    // 400 ms is less than the 650 ms hold, so the second press comes while the first release is
    // still counting down.
    pumpMessages (400);
    controller.onPress();
    controller.onRelease();
    // Now 900 ms after the first release but only 500 ms after the second. A value that is still
    // fully shown proves the second press cancelled the first countdown.
    pumpMessages (500);
    EXPECT_FLOAT_EQ (value.getAlpha(), 1.0f);
    // 1100 ms after the second release: the 650 ms hold has passed and 450 ms were left for the
    // fade back.
    pumpMessages (600);
    EXPECT_FLOAT_EQ (name.getAlpha(), 1.0f);
    EXPECT_FLOAT_EQ (value.getAlpha(), 0.0f);
}

//==============================================================================
TEST (EditorShield, AutomationClickOnTheDriveKnobUnderAaxOnly)
{
    for (const auto type : { juce::AudioProcessor::wrapperType_AAX, juce::AudioProcessor::wrapperType_VST3 })
    {
        EditorWindow window (type);
        auto& e = *window.editor;
        auto* shield = e.getShield();
        const auto drive = parameterIndex (*window.processor, "talveDrive");

        if (type != juce::AudioProcessor::wrapperType_AAX)
        {
            // Outside AAX there is no shield, and the same kind of click leaves no parameter to
            // report.
            EXPECT_EQ (shield, nullptr);
            window.click (e.driveKnob, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
            EXPECT_EQ (e.getControlParameterIndex (e.driveKnob), -1);
            continue;
        }

        ASSERT_NE (shield, nullptr);
        // The shield must be the last child and cover the whole editor, or clicks would reach the
        // controls before it could claim them.
        EXPECT_EQ (e.getChildComponent (e.getNumChildComponents() - 1), shield);
        EXPECT_EQ (shield->getBounds(), e.getLocalBounds());

        // Taken before the click, so the later comparison shows that the knob did not move.
        const auto before = window.processor->apvts.getParameter ("talveDrive")->getValue();
        // In JUCE the command modifier equals ctrl on Windows and Linux but is a separate flag on
        // macOS, so both are passed to get the same click on each platform.
        window.click (e.driveKnob, juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::commandModifier);
        EXPECT_EQ (e.getControlParameterIndex (*shield), drive);
        EXPECT_EQ (window.processor->apvts.getParameter ("talveDrive")->getValue(), before) << "the knob never saw it";

        // A plain click reaches the knob and clears the answer at the next claimed click only.
        window.click (e.getLocalBounds().getCentre().withY (5),
                      juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::commandModifier);
        EXPECT_EQ (e.getControlParameterIndex (e.driveKnob), -1);
    }
}

//==============================================================================
TEST (EditorShortcutButton, ClickWritesTheFileAndTellsTheOtherEditor)
{
    // The home folder is redirected before any window is built, because an editor reads the
    // shortcuts file when it opens. Being declared first, the folder also outlives the windows.
    TempFolder home;
    ScopedHome scopedHome (home.folder);

    EditorWindow first, second;
    EditorWindow standalone (juce::AudioProcessor::wrapperType_Standalone);
    ASSERT_TRUE (second.editor->shortcutsButton.getToggleState());

    first.editor->toggleInfoPanel();
    pumpMessages (250);
    first.click (first.editor->shortcutsButton);

    // After the click 2 goes with a switched-off button and "0" in the file, while 1 is what the
    // standalone keeps. The second plug-in editor follows without being touched; the standalone
    // processor does not.
    EXPECT_EQ (first.processor->uiShortcutsEnabled.load(), 2);
    EXPECT_FALSE (first.editor->shortcutsButton.getToggleState());
    EXPECT_EQ (second.processor->uiShortcutsEnabled.load(), 2);
    EXPECT_FALSE (second.editor->shortcutsButton.getToggleState());
    // The changed setting must also take effect: the second editor no longer handles the key.
    EXPECT_FALSE (second.press (juce::KeyPress ('a')));
    EXPECT_EQ (standalone.processor->uiShortcutsEnabled.load(), 1);
    EXPECT_EQ (readBytes (zuvUiShortcuts::getSettingsFile ("TALVE")).toString(), "0\n");

    // An editor opened afterwards reads the file, whatever its processor held.
    EditorWindow later;
    EXPECT_EQ (later.processor->uiShortcutsEnabled.load(), 2);
    EXPECT_FALSE (later.editor->shortcutsButton.getToggleState());
}

TEST (EditorWebButtons, OpenTheirAddressesThroughXdgOpen)
{
    FakeXdgOpen fake;
    {
        EditorWindow window;
        window.editor->toggleInfoPanel();
        pumpMessages (250);
        window.click (window.editor->manualButton);
        // The opener runs on its own, so the test waits for its output. Each click adds two lines
        // and the count is a running total, 2 and then 4; waiting in between also fixes their
        // order.
        fake.waitForLines (2);
        window.click (window.editor->websiteButton);
        fake.waitForLines (4);
    }

    EXPECT_EQ (fake.lines(), juce::StringArray ({ "1", "https://zuvrik.example/manuals/", "1", "https://zuvrik.example/TALVE" }));
}

//==============================================================================
ZuvStateMenu* openStateMenu (EditorWindow& window, int slot)
{
    // Slot 0 stands for A and anything else for B. The result is null if no callout opened or its
    // first child is not a state menu, so callers assert on it. The menu belongs to the callout,
    // so the pointer must not be used after the menu closes.
    auto& e = *window.editor;
    // A click of its own, not the rest of a double click on the row that acted last.
    EXPECT_TRUE (pumpUntil ([&]
                            { return ! e.menuClickShield.isCovering(); }));
    window.click (slot == 0 ? e.slotAButton : e.slotBButton, juce::ModifierKeys::rightButtonModifier);
    pumpMessages (300);
    auto* callout = dynamic_cast<juce::CallOutBox*> (e.stateMenuCallout.getComponent());
    return callout != nullptr ? dynamic_cast<ZuvStateMenu*> (callout->getChildComponent (0)) : nullptr;
}

// Only visible callouts count, since one that has been dismissed may remain a child for a while.
int countStateMenus (BrelkTalveAudioProcessorEditor& e)
{
    int n = 0;
    for (auto* child : e.getChildren())
        if (auto* callout = dynamic_cast<juce::CallOutBox*> (child); callout != nullptr && callout->isVisible())
            n += dynamic_cast<ZuvStateMenu*> (callout->getChildComponent (0)) != nullptr ? 1 : 0;
    return n;
}

TEST (EditorStateMenu, CopyInOneEditorPasteIntoAnothersInactiveSlot)
{
    // The clipboard is shared by all editors in the process, so content left by another test would
    // enable the paste button too early. It is emptied again at the end for the tests that follow.
    StateClipboard::get().store ({});
    EditorWindow source, target;

    auto* menu = openStateMenu (target, 1);
    ASSERT_NE (menu, nullptr);
    EXPECT_EQ (menu->copyToOtherButton.getButtonText(), "Copy B to A");
    EXPECT_FALSE (menu->pasteStateButton.isEnabled()) << "nothing copied yet";

    // Right-clicking A closes B's menu: one state menu at a time.
    menu = openStateMenu (target, 0);
    ASSERT_NE (menu, nullptr);
    EXPECT_EQ (menu->copyToOtherButton.getButtonText(), "Copy A to B");
    EXPECT_EQ (countStateMenus (*target.editor), 1);
    target.editor->dismissStateContextMenu();
    pumpMessages (400);

    // The value to follow: 8.0 is set in the source's slot A, copied to the clipboard, pasted into
    // the target's slot B, and read back once B is active.
    stateblobs::setReal (*source.processor, "talveDrive", 8.0f);
    source.processor->setSlotPreset (0, "Factory/Bass Madness");
    menu = openStateMenu (source, 0);
    ASSERT_NE (menu, nullptr);
    source.editor->cachedSlotKeys[0] = "Factory/Bass Madness"; // the key as the editor shows it
    // The row's handler is called directly, without a mouse click. It closes the menu, so menu is
    // fetched anew before its next use.
    menu->copyStateButton.onClick();
    pumpMessages (400);
    EXPECT_EQ (source.editor->stateMenuCallout.getComponent(), nullptr) << "a row closes the menu";

    menu = openStateMenu (target, 1);
    ASSERT_NE (menu, nullptr);
    EXPECT_TRUE (menu->pasteStateButton.isEnabled());

    target.saveSnapshot ("editor-state-menu");

    menu->pasteStateButton.onClick();
    pumpMessages (100);
    EXPECT_EQ (target.processor->getSlotPreset (1), "Factory/Bass Madness");
    EXPECT_EQ (target.editor->cachedSlotKeys[1], "Factory/Bass Madness");
    // Pasting into B must not switch to it. The target's parameters still belong to A here, so the
    // drive can be checked only after the switch below.
    EXPECT_TRUE (target.processor->isSlotAActive());
    target.editor->handleCommandMessage (editorCommands::switchSlot);
    EXPECT_FLOAT_EQ (stateblobs::realValue (*target.processor, "talveDrive"), 8.0f);
    StateClipboard::get().store ({});
}

TEST (EditorStateMenu, ResetKeepsBypassAndCopyGoesToTheOtherSlot)
{
    EditorWindow window;
    auto& p = *window.processor;
    // Read before anything changes, so the test does not depend on a particular default.
    const auto defaultDrive = stateblobs::realValue (p, "talveDrive");
    stateblobs::setReal (p, "talveDrive", defaultDrive + 3.0f);
    stateblobs::setReal (p, "bypassOn", 1.0f);

    auto* menu = openStateMenu (window, 0);
    ASSERT_NE (menu, nullptr);
    // The order matters: A, with the drive raised by 3, is copied to B first and reset afterwards.
    // B must then keep the raised drive while A returns to the default.
    menu->copyToOtherButton.onClick();
    pumpMessages (400);
    // The flash covers the B button, showing which slot received the copy.
    EXPECT_EQ (window.editor->clickFlashOverlay.getBounds(), window.editor->slotBButton.getBounds());

    menu = openStateMenu (window, 0);
    ASSERT_NE (menu, nullptr);
    menu->resetButton.onClick();
    pumpMessages (100);
    EXPECT_FLOAT_EQ (stateblobs::realValue (p, "talveDrive"), defaultDrive);
    // Bypass was switched on before the reset and is the one value here that must survive it.
    EXPECT_EQ (stateblobs::realValue (p, "bypassOn"), 1.0f);
    EXPECT_EQ (p.getSlotPreset (0), "Factory/Default");
    EXPECT_FALSE (p.isSlotDirty (0));

    // Makes B the active slot, so that reading the parameter now gives B's drive.
    window.editor->handleCommandMessage (editorCommands::switchSlot);
    EXPECT_FLOAT_EQ (stateblobs::realValue (p, "talveDrive"), defaultDrive + 3.0f) << "B got the copy";
}
} // namespace
