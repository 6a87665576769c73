#include "ui/editor/InfoPanel.h"

#include "ui/editor/BrelkTalveAudioProcessorEditor.h"
#include "ui/look/CardPainter.h"

void InfoPanel::paint (juce::Graphics& g)
{
    CardStyle style;
    style.cornerRadius = cornerRadius;
    drawCardPanel (g, style, getLocalBounds().toFloat());
}

//==============================================================================
ZuvrikPanelOutsideClickListener::ZuvrikPanelOutsideClickListener (BrelkTalveAudioProcessorEditor& e) : editor (&e) {}

bool ZuvrikPanelOutsideClickListener::isOutside (juce::Point<int> point, juce::Rectangle<int> panel,
                                                 juce::Rectangle<int> hitArea)
{
    return ! panel.contains (point) && ! hitArea.contains (point);
}

void ZuvrikPanelOutsideClickListener::mouseDown (const juce::MouseEvent& e)
{
    auto* owner = dynamic_cast<BrelkTalveAudioProcessorEditor*> (editor.get());
    if (owner == nullptr || owner->editorClosing || ! owner->infoPanel.isVisible())
        return;

    const auto point = e.getEventRelativeTo (owner).getPosition();
    if (! isOutside (point, owner->infoPanel.getBounds(), owner->infoPanelHitbox.getBounds()))
        return;

    owner->panelAnimator.fadeOut (&owner->infoPanel, 200);
    owner->infoPanel.setVisible (false);
    owner->bringOverlaysToFront();
}
