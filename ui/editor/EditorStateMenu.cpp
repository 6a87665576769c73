#include "ui/editor/BrelkTalveAudioProcessorEditor.h"

// The A/B state menu under the slot buttons.

void BrelkTalveAudioProcessorEditor::showStateContextMenuForSlot (int, BarButton&) {}

void BrelkTalveAudioProcessorEditor::dismissStateContextMenu()
{
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;

    if (auto* box = dynamic_cast<juce::CallOutBox*> (stateMenuCallout.getComponent()))
        box->dismiss();
    stateMenuCallout = nullptr;
}
