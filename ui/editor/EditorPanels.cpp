#include "ui/editor/BrelkTalveAudioProcessorEditor.h"

// Opening and closing the information and extras panels.

void BrelkTalveAudioProcessorEditor::toggleInfoPanel()
{
    infoPanel.setVisible (! infoPanel.isVisible());
    bringOverlaysToFront();
}

void BrelkTalveAudioProcessorEditor::setExtrasPanelOpen (bool open)
{
    extrasPanel.setVisible (open);
    bringOverlaysToFront();
}
