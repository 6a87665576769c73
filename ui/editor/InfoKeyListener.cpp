/*
 * Maps key presses to the editor's command numbers and runs them on the editor at once. Each press
 * first passes the checks for a live editor, open dialogs, text focus and the shortcut setting,
 * and only then is looked up in a fixed key table. A press that fails a check or has no command
 * returns false, so JUCE can offer it to other handlers.
 */
#include "ui/editor/InfoKeyListener.h"

#include "ui/editor/BrelkTalveAudioProcessorEditor.h"
#include "ui/editor/EditorCommandIds.h"

namespace
{
bool textFieldHasFocus()
{
    // Walks up from the focused component, so focus on a child inside a text editor counts as
    // well.
    for (auto* c = juce::Component::getCurrentlyFocusedComponent(); c != nullptr; c = c->getParentComponent())
        if (dynamic_cast<juce::TextEditor*> (c) != nullptr)
            return true;
    return false;
}

bool shortcutsEnabled (const BrelkTalveAudioProcessorEditor& e)
{
    return e.audioProcessor != nullptr && (e.audioProcessor->uiShortcutsEnabled.load() & 1) != 0;
}
} // namespace

InfoKeyListener::InfoKeyListener (BrelkTalveAudioProcessorEditor& e) : editor (&e) {}

int InfoKeyListener::commandForKey (const juce::KeyPress& key)
{
    const auto code = key.getKeyCode();
    const auto shift = key.getModifiers().isShiftDown();

    if (code == juce::KeyPress::rightKey)
        return shift ? editorCommands::nextPreset : 0;
    if (code == juce::KeyPress::leftKey)
        return shift ? editorCommands::previousPreset : 0;

    // Clearing bit 0x20 folds lower case onto upper: 'a' is 0x61 and becomes 0x41, 'A', while 0x41
    // stays as it is.
    switch (code & ~0x20)
    {
        case 'A':
            return editorCommands::switchSlot;
        case 'B':
            return editorCommands::toggleBypass;
        case 'C':
            return editorCommands::copySlotToOther;
        case 'I':
            return editorCommands::toggleExtrasPanel;
        case 'M':
            return editorCommands::toggleVoicing;
        case 'P':
            return editorCommands::togglePresetMenu;
        default:
            return 0;
    }
}

bool InfoKeyListener::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    // Behind an open dialog the keyboard is as blocked as the mouse.
    auto* owner = dynamic_cast<BrelkTalveAudioProcessorEditor*> (editor.get());
    if (owner == nullptr || owner->getOpenDialogCount() > 0 || textFieldHasFocus() || ! shortcutsEnabled (*owner))
        return false;

    const auto command = commandForKey (key);
    if (command == 0)
        return false;

    owner->handleCommandMessage (command);
    return true;
}
