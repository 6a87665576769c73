/*
 * Lays out a dialog that asks for a preset name, centring the message and text field between the
 * header and the buttons.
 */
#include "ui/dialogs/PresetNameContent.h"

#include "ui/dialogs/DialogParts.h"

namespace ZuvDialog
{
using namespace DialogParts;

PresetNameContent::PresetNameContent (const juce::String& title, const juce::String& message,
                                      const juce::String& initialText)
    : TextInputContent (title, message, initialText)
{
    messageLabel.setFont (juce::Font (messageFont (15.0f)));
    styleButton (primaryButton, "SAVE");
    setSize (width, height);
}

void PresetNameContent::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto innerW = juce::jmax (0, w - 2 * sideInset);
    const auto headerH = juce::jmin (h, 48);

    layoutHeader (brandLabel, titleLabel, w, headerH);

    // The message takes at most two lines' room; the field sits right below it.
    const auto v = messageLabel.getTextHeightForWidth (w - 24);
    // A message height of 20 gives a block of 36, 30 gives 42, and 80 is capped at 48.
    const auto block = v < 24 ? 36 : juce::jmin (v, 36) + 12;
    // Half the spare height goes above the block. With h = 220 and a block of 36, that is (118 -
    // 36 - 32) / 2 = 25.
    const auto gap = juce::jmax (0, (juce::jmax (0, h - 54 - headerH) - block - 32) / 2);

    messageLabel.setBounds (sideInset, headerH + gap + 6, innerW, juce::jmax (0, block - 12));
    textEditor.setBounds (24, headerH + gap + block, juce::jmax (0, w - 48), 32);

    const auto x = (w - (2 * buttonWidth + buttonGap)) / 2;
    primaryButton.setBounds (x, h - 54, buttonWidth, buttonHeight);
    cancelButton.setBounds (x + buttonWidth + buttonGap, h - 54, buttonWidth, buttonHeight);
}
} // namespace ZuvDialog
