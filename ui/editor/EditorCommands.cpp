// Buttons, command messages and the keyboard shortcuts that reach them.

#include "ui/editor/BrelkTalveAudioProcessorEditor.h"
#include "ui/editor/EditorCommandIds.h"
#include "ui/editor/EditorSlotAccess.h"
#include "ui/editor/EditorStatics.h"
#include "ui/editor/ShortcutSetting.h"
#include "ui/editor/WebLinks.h"

#include <cmath>

namespace
{
using Editor = BrelkTalveAudioProcessorEditor;

// One host gesture around one value change.
void setWithGesture (juce::RangedAudioParameter& param, float normalised)
{
    param.beginChangeGesture();
    param.setValueNotifyingHost (normalised);
    param.endChangeGesture();
}

void showActiveSlot (Editor& e, int active)
{
    for (auto* button : { &e.slotAButton, &e.slotBButton })
    {
        // True for the button of the active slot only. With active 1, A gives true == false, which
        // is false, and B gives false == false, which is true.
        const auto light = (button == &e.slotAButton) == (active == 0);
        if (button->lightTextWhenOff != light)
        {
            button->lightTextWhenOff = light;
            button->repaint();
        }
    }
    e.activeSlotIndex = active;
}

// The processor may refuse a switch. The active slot is read back from it, and
// the slot's baseline and key are only touched when a switch happened: a click on
// the slot already active changes nothing, its changed marker included.
void selectSlot (Editor& e, int requested)
{
    auto& processor = *e.audioProcessor;
    const auto before = editorSlots::activeSlot (processor);
    if (requested == 0)
        processor.selectSlotA();
    else
        processor.selectSlotB();

    const auto active = editorSlots::activeSlot (processor);
    showActiveSlot (e, active);
    // Leaves on a refused switch (active is not the requested slot) and on a click on the slot
    // that was already active.
    if (active != requested || active == before)
        return;

    e.rebaselineSlot (active);
    processor.setSlotPreset (active, e.cachedSlotKeys[active]);
    e.refreshPresetDisplay();
    processor.postHostStateChange();
}

void copyActiveSlotToOther (Editor& e)
{
    const auto source = editorSlots::activeSlot (*e.audioProcessor);
    // Maps slot 0 to 1 and slot 1 to 0.
    const auto target = 1 - source;
    bool copied = false;
    // An exception from copySlot counts as a failed copy: copied stays false and the failure
    // branch runs.
    try
    {
        copied = e.audioProcessor->copySlot (source, target);
    }
    catch (...)
    {
    }

    // After a failure the target's cached state stays as it was and the host is told of no change.
    // The flash gets -1, which is neither slot's index.
    if (! copied)
    {
        e.flashSlotButton (-1);
        return;
    }

    e.syncSlotFromProcessor (target);
    e.flashSlotButton (target);
    e.audioProcessor->postHostStateChange();
}

// The comparison is strict, so exactly 0.5 counts as off.
bool isOn (const juce::RangedAudioParameter& param) { return param.getValue() > 0.5f; }
} // namespace

//==============================================================================
void BrelkTalveAudioProcessorEditor::buttonClicked (juce::Button* button)
{
    if (button == nullptr)
        return;

    // Only BarButtons flash, and they do so before their action runs. A BarButton that no branch
    // below names gets the flash and nothing else here.
    if (auto* bar = dynamic_cast<BarButton*> (button); bar != nullptr && bar != &presetNameButton)
        flashComponent (*bar, 0.4f);

    if (button == &slotAButton || button == &slotBButton)
        selectSlot (*this, button == &slotAButton ? 0 : 1);
    else if (button == &prevPresetButton)
        stepPreset (-1);
    else if (button == &nextPresetButton)
        stepPreset (1);
    else if (button == &presetNameButton)
        togglePresetMenuViaMouse();
    else if (button == &manualButton)
        zuvWebLinks::openInBrowser (zuvWebLinks::manualAddress());
    else if (button == &websiteButton)
        zuvWebLinks::openInBrowser (zuvWebLinks::productAddress());
    else if (button == &shortcutsButton)
    {
        // Only the lowest bit of the stored value counts: when it is 0 the click turns shortcuts
        // on, when it is 1 it turns them off. The button is then redrawn from the processor's
        // value, not from the one requested.
        zuvUiShortcuts::setShortcutsEnabled (*audioProcessor, (audioProcessor->uiShortcutsEnabled.load() & 1) == 0);
        refreshShortcutsButton();
        audioProcessor->postHostStateChange(); // the session stores the setting too
    }
    else if (button == &limiterModeButton)
    {
        cycleChoiceParameter (audioProcessor->apvts, "limiterButton");
        refreshLimiterButton();
    }
}

void BrelkTalveAudioProcessorEditor::handleCommandMessage (int commandId)
{
    auto& state = audioProcessor->apvts;

    switch (commandId)
    {
        case editorCommands::toggleExtrasPanel:
        {
            const auto open = ! extrasButton.getToggleState();
            // The button is set without a notification because the panel is opened directly on the
            // next line.
            extrasButton.setToggleState (open, juce::dontSendNotification);
            setExtrasPanelOpen (open);
            break;
        }
        case editorCommands::switchSlot:
            // Goes straight to selectSlot, so unlike a mouse click it does not flash the slot's
            // button.
            selectSlot (*this, editorSlots::isSlotA (*audioProcessor) ? 1 : 0);
            break;
        case editorCommands::toggleBypass:
            // Here exactly 0.5 counts as bypassed and is switched to 0, whereas isOn would call it
            // off.
            if (auto* bypass = state.getParameter ("bypassOn"))
                setWithGesture (*bypass, bypass->getValue() < 0.5f ? 1.0f : 0.0f);
            break;
        case editorCommands::copySlotToOther:
            copyActiveSlotToOther (*this);
            break;
        case editorCommands::toggleVoicing:
            if (auto* voicing = state.getParameter ("talveSwitch"))
                setWithGesture (*voicing, isOn (*voicing) ? 0.0f : 1.0f);
            break;
        case editorCommands::togglePresetMenu:
            // A posted command can arrive while the editor is being torn down, when no menu may
            // open any more.
            if (! editorClosing)
                togglePresetMenuViaMouse();
            break;
        case editorCommands::nextPreset:
            // Passing through buttonClicked gives the shortcut the same flash and step as a click
            // on the arrow.
            buttonClicked (&nextPresetButton);
            break;
        case editorCommands::previousPreset:
            buttonClicked (&prevPresetButton);
            break;
        default:
            break;
    }
}

void BrelkTalveAudioProcessorEditor::cycleChoiceParameter (juce::AudioProcessorValueTreeState& state,
                                                           const juce::String& parameterID)
{
    // Gives the position as 0, 1 or 2, and 0 for a missing parameter.
    auto currentIndex = [&]
    {
        auto* param = state.getParameter (parameterID);
        if (param == nullptr)
            return 0;
        // A choice parameter knows its index exactly. Another kind is converted to its real value
        // and rounded, so 0.5 gives 0 and 1.5 gives 2.
        const auto value = dynamic_cast<juce::AudioParameterChoice*> (param) != nullptr
                               ? (float) static_cast<juce::AudioParameterChoice*> (param)->getIndex()
                               : param->convertFrom0to1 (param->getValue());
        return juce::jlimit (0, 2, (int) std::nearbyint (value)); // halves to even
    };

    const auto current = currentIndex();
    auto* param = state.getParameter (parameterID);
    if (param == nullptr)
        return;

    // Steps 0, 1, 2 and back to 0. The wrap is fixed at three positions, so the parameter is
    // expected to have three choices.
    const auto next = juce::jmin (2, current + 1 == 3 ? 0 : current + 1);
    // For a three-choice parameter, index 1 is sent to the host as 0.5 and index 2 as 1.
    setWithGesture (*param, juce::jlimit (0.0f, 1.0f, param->convertTo0to1 ((float) next)));
}

void BrelkTalveAudioProcessorEditor::refreshShortcutsButton()
{
    const auto enabled = (audioProcessor->uiShortcutsEnabled.load() & 1) != 0;
    // A notification would reach buttonClicked as another click and flip the setting again.
    shortcutsButton.setToggleState (enabled, juce::dontSendNotification);
    shortcutsButton.customFill = enabled ? juce::Colour (0xFFD368AC) : editorStatics::paletteDarkGrey;
    shortcutsButton.customText = juce::Colours::white;
    shortcutsButton.useCustomColours = true;
    shortcutsButton.repaint();
}
