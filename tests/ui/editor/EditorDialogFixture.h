/*
 * Base for tests that open the editor's dialogs and work them through the window. The lookups
 * start from the editor's newest dialog host and search the direct children of its content, giving
 * an empty string or null when no dialog is there. Dialogs fade, so a test waits with settle or
 * checks dialogOnScreen before relying on what it finds.
 */
#pragma once

#include "EditorWindow.h"
#include "state/PresetManager.h"
#include "support/TempFolder.h"
#include "ui/dialogs/EmbeddedDialogHost.h"
#include "ui/dialogs/FadeWait.h"

#include <gtest/gtest.h>

namespace editorTest
{
// The editor in a window, with a home folder of the test's own for its presets, and
// ways to find the newest dialog and what it shows.
struct EditorDialogFixture : ::testing::Test
{
    // The order of these members matters. The folder exists and is set as home before the window
    // creates the processor, and since members are destroyed in reverse, the editor and processor
    // are gone before the home is restored and the folder goes.
    TempFolder home;
    ScopedHome scopedHome { home.folder };
    EditorWindow window;
    BrelkTalveAudioProcessorEditor& editor = *window.editor;
    BrelkTalveAudioProcessor& processor = *window.processor;

    EditorDialogFixture()
    {
        bareDisplay::focusWindow (editor.getWindowHandle());
        pumpMessages (100);
    }

    ZuvDialog::EmbeddedDialogHost* dialog() const
    {
        return dynamic_cast<ZuvDialog::EmbeddedDialogHost*> (editor.newestDialogHost.getComponent());
    }

    juce::String dialogTitle() const
    {
        if (auto* host = dialog())
            for (auto* label : host->getContent()->getChildren())
                if (auto* l = dynamic_cast<juce::Label*> (label); l != nullptr && l->getText().isNotEmpty()
                                                                  && ! l->getText().startsWith ("zuvrik"))
                    return l->getText();
        return {};
    }

    // Open, done fading in, and the card drawn at full strength.
    bool dialogOnScreen() const
    {
        auto* host = dialog();
        return host != nullptr && host->isShowing() && ! host->isClosing() && ! host->isTransitionRunning()
               && host->getContainer()->getAlpha() >= 1.0f;
    }

    juce::Button* findButton (const juce::String& name) const
    {
        if (auto* host = dialog())
            for (auto* child : host->getContent()->getChildren())
                if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getName() == name)
                    return button;
        return nullptr;
    }

    juce::TextEditor* nameField() const
    {
        if (auto* host = dialog())
            for (auto* child : host->getContent()->getChildren())
                if (auto* field = dynamic_cast<juce::TextEditor*> (child))
                    return field;
        return nullptr;
    }

    // Sends one key press per character, passing the character as key code and also as text,
    // because a text field inserts the text character.
    void type (const juce::String& text)
    {
        for (auto c : text)
            window.press (juce::KeyPress ((int) c, {}, c));
    }

    juce::File userFile (const juce::String& name) const
    {
        return processor.presetManager->userFolder.getChildFile (name + ".zuv");
    }

    void setDrive (float value)
    {
        // The host call expects a normalised value, so the drive in its own units is converted
        // first.
        auto* p = processor.apvts.getParameter ("talveDrive");
        p->setValueNotifyingHost (p->convertTo0to1 (value));
    }

    // A spot of the editor where a click changes nothing.
    juce::Point<int> blankSpot() const
    {
        // Scans in steps of 4 pixels from the bottom left upwards. getComponentAt returns the
        // deepest component at a point, so getting the editor itself means no child would take the
        // click. If no such point exists, the result is (0, 0).
        for (int y = editor.getHeight() - 4; y > 0; y -= 4)
            for (int x = 4; x < editor.getWidth(); x += 4)
                if (editor.getComponentAt (x, y) == &editor)
                    return { x, y };
        return {};
    }

    static void settle (int ms = 300) { dialogTest::settleFades (ms); }
};
} // namespace editorTest
