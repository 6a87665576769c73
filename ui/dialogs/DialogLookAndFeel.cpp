/*
 * Draws the dialogs' text fields as rounded boxes and sets the window background colour.
 */
#include "ui/dialogs/DialogLookAndFeel.h"

namespace ZuvDialog
{
LookAndFeel::LookAndFeel()
{
    setColour (juce::ResizableWindow::backgroundColourId, juce::Colour::fromString ("FF4c4c4c"));
}

void LookAndFeel::fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    g.setColour (editor.findColour (juce::TextEditor::backgroundColourId));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) width, (float) height, fieldCornerSize);
}

void LookAndFeel::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    // Passing true also counts focus held by a child of the editor.
    if (! editor.hasKeyboardFocus (true))
        return;

    // Inset by half a pixel, the 2 pixel line reaches 1.5 pixels into the field.
    g.setColour (juce::Colours::white);
    g.drawRoundedRectangle (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f, fieldCornerSize, 2.0f);
}
} // namespace ZuvDialog
