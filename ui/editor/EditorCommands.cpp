#include "ui/editor/BrelkTalveAudioProcessorEditor.h"

#include "ui/editor/EditorStatics.h"

// Buttons, command messages, keyboard shortcuts and the shortcut button.

void BrelkTalveAudioProcessorEditor::buttonClicked (juce::Button*) {}

void BrelkTalveAudioProcessorEditor::handleCommandMessage (int) {}

void BrelkTalveAudioProcessorEditor::cycleChoiceParameter (juce::AudioProcessorValueTreeState&, const juce::String&) {}

void BrelkTalveAudioProcessorEditor::refreshShortcutsButton()
{
    const auto enabled = (audioProcessor->uiShortcutsEnabled.load() & 1) != 0;
    shortcutsButton.setToggleState (enabled, juce::dontSendNotification);
    shortcutsButton.customFill = enabled ? juce::Colour (0xFFD368AC) : editorStatics::paletteDarkGrey;
    shortcutsButton.customText = juce::Colours::white;
    shortcutsButton.useCustomColours = true;
    shortcutsButton.repaint();
}
