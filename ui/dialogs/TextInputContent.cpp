/*
 * Assembles a one-line text prompt: the constructor styles the header, message, field and buttons,
 * then adds them as visible children. Return in the field ends in onSubmit, while the two buttons
 * get captions but no click handlers here.
 */
#include "ui/dialogs/TextInputContent.h"

#include "ui/dialogs/DialogParts.h"

namespace ZuvDialog
{
using namespace DialogParts;

namespace
{
    void styleField (juce::TextEditor& field, const juce::String& initialText)
    {
        field.setMultiLine (false);
        field.setReturnKeyStartsNewLine (false);
        // setFont affects only text added afterwards, so it has to come before setText.
        field.setFont (juce::Font (zuvFonts::makeMontserrat (16.0f)));
        field.setText (initialText, false);
        field.setJustification (juce::Justification::centred);

        // The look-and-feel draws the focus ring, so the field's own outlines stay clear.
        field.setColour (juce::TextEditor::backgroundColourId, juce::Colour::fromString ("FF2d2d2d"));
        field.setColour (juce::TextEditor::textColourId, juce::Colour (0xFFFFFFFF));
        field.setColour (juce::TextEditor::outlineColourId, juce::Colour (0x00000000));
        field.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colour (0x00000000));
        // The first byte is alpha: 0x42 is 66 of 255, about 26 %, so the field's background shows
        // through the selection.
        field.setColour (juce::TextEditor::highlightColourId, juce::Colour (0x42D368AC));
        field.setColour (juce::TextEditor::highlightedTextColourId, juce::Colour (0xFFFFFFFF));
        field.setColour (juce::CaretComponent::caretColourId, juce::Colour (0xFFD368AC));
        field.setColour (juce::ScrollBar::thumbColourId, juce::Colour (0x80FFFFFF));
        field.setColour (juce::ScrollBar::trackColourId, juce::Colour::fromString ("FF383838"));
    }
} // namespace

TextInputContent::TextInputContent (const juce::String& title, const juce::String& message,
                                    const juce::String& initialText)
    : primaryButton ({}, buttonFont()), cancelButton ({}, buttonFont())
{
    styleHeader (brandLabel, titleLabel, title);
    styleMessage (messageLabel, message);

    styleField (textEditor, initialText);
    textEditor.onReturn = [this]
    {
        // Looked up on each Return, so onSubmit may be set after construction; while it is empty,
        // Return does nothing.
        if (onSubmit)
            onSubmit();
    };

    styleButton (primaryButton, "OK");
    styleButton (cancelButton, "CANCEL");

    for (auto* c : std::initializer_list<juce::Component*> { &brandLabel, &titleLabel, &messageLabel, &textEditor,
                                                             &primaryButton, &cancelButton })
        addAndMakeVisible (c);

    // A subclass's resized is not reached from this base constructor, so a subclass with its own
    // layout must set its own size.
    setSize (defaultWidth, defaultHeight);
}
} // namespace ZuvDialog
