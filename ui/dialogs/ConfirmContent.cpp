/*
 * Builds a message card whose height follows its text, with one or two buttons. The constructor
 * fills in the labels and buttons before setting the size, because the size change runs resized(),
 * which places them.
 */
#include "ui/dialogs/ConfirmContent.h"

#include "ui/dialogs/DialogParts.h"

namespace ZuvDialog
{
using namespace DialogParts;

ConfirmContent::ConfirmContent (const juce::String& title, const juce::String& message,
                                const juce::String& confirmText, const juce::String& cancelText)
    : confirmButton ({}, buttonFont()), cancelButton ({}, buttonFont())
{
    styleHeader (brandLabel, titleLabel, title);
    styleMessage (messageLabel, message);

    styleButton (confirmButton, confirmText.isEmpty() ? "OK" : confirmText);
    styleButton (cancelButton, cancelText.isEmpty() ? "CANCEL" : cancelText);

    for (auto* c : std::initializer_list<juce::Component*> { &brandLabel, &titleLabel, &messageLabel, &confirmButton })
        addAndMakeVisible (c);

    // No cancel text means a plain message with one button.
    addChildComponent (cancelButton);
    // Must be settled before setSize, since resized() checks visibility to choose between one
    // centred button and a pair.
    cancelButton.setVisible (cancelText.isNotEmpty());

    setSize (width, heightForMessage (messageLabel.getTextHeightForWidth (messageMeasureWidth)));
}

int ConfirmContent::heightForMessage (int messageHeight)
{
    // A 150-pixel message gives 262; one of 50 is raised to 180 and one of 300 is held at 360.
    return juce::jlimit (minHeight, maxHeight, messageHeight + chromeHeight);
}

void ConfirmContent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto headerH = juce::jmin (h, 40);

    layoutHeader (brandLabel, titleLabel, w, headerH);

    // Undoes chromeHeight: a 262-pixel card leaves min (222, 162) - 12 = 150 for the message,
    // exactly what was measured. The width, 480 - 28, likewise equals messageMeasureWidth.
    messageLabel.setBounds (14, headerH + 6, juce::jmax (0, w - 28),
                            juce::jmax (0, juce::jmin (h - headerH, juce::jmax (0, h - 100)) - 12));

    const auto y = h - 54;

    if (cancelButton.isVisible())
    {
        const auto x = (w - (2 * buttonWidth + buttonGap)) / 2;
        confirmButton.setBounds (x, y, buttonWidth, buttonHeight);
        cancelButton.setBounds (x + buttonWidth + buttonGap, y, buttonWidth, buttonHeight);
    }
    else
    {
        confirmButton.setBounds ((w - buttonWidth) / 2, y, buttonWidth, buttonHeight);
    }
}
} // namespace ZuvDialog
