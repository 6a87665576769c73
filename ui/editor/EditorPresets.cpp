#include "ui/editor/BrelkTalveAudioProcessorEditor.h"

#include "state/PresetManager.h"

// The preset list, the preset bar, the preset menu, saving and deleting.

void BrelkTalveAudioProcessorEditor::scanPresetList()
{
    if (processorPresetManager == nullptr)
        return;

    presetListScanned = true;
}

juce::String BrelkTalveAudioProcessorEditor::getDefaultPresetKey()
{
    if (! presetListScanned)
        scanPresetList();

    if (processorPresetManager != nullptr && processorPresetManager->getFileForKey ("Factory/Default").existsAsFile())
        return "Factory/Default";

    return "Default";
}

void BrelkTalveAudioProcessorEditor::loadPresetByName (const juce::String&)
{
    dismissPresetCallouts();
}

void BrelkTalveAudioProcessorEditor::stepPreset (int) {}

void BrelkTalveAudioProcessorEditor::togglePresetMenuViaMouse() {}

void BrelkTalveAudioProcessorEditor::showPresetCalloutMenu() {}

void BrelkTalveAudioProcessorEditor::doSavePreset() {}

void BrelkTalveAudioProcessorEditor::showPresetNameModal (const juce::String&, const juce::String&, const juce::String&,
                                                          std::function<void (int, const juce::String&)>)
{
}

void BrelkTalveAudioProcessorEditor::savePresetWithName (const juce::String&) {}

void BrelkTalveAudioProcessorEditor::confirmAndDeleteCurrent() {}
