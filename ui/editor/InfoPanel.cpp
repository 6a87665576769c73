/*
 * Draws the panel's background as a card that fills its bounds, with corners of radius 12, through
 * the shared card painter.
 */
#include "ui/editor/InfoPanel.h"

#include "ui/editor/BrelkTalveAudioProcessorEditor.h"
#include "ui/look/CardPainter.h"

void InfoPanel::paint (juce::Graphics& g)
{
    CardStyle style;
    style.cornerRadius = 12.0f;
    drawCardPanel (g, style, getLocalBounds().toFloat());
}

ZuvrikPanelOutsideClickListener::ZuvrikPanelOutsideClickListener (BrelkTalveAudioProcessorEditor& e) : editor (&e) {}

void ZuvrikPanelOutsideClickListener::mouseDown (const juce::MouseEvent&) {}
