#include "ui/editor/ZuvStateMenu.h"

#include "ui/look/ZuvFonts.h"

namespace
{
juce::Font rowFont() { return juce::Font (zuvFonts::makeMontserrat (18.0f)); }
} // namespace

ZuvStateMenu::ZuvStateMenu (int slot)
    : copyToOtherButton (copyToOtherText (slot), rowFont()),
      copyStateButton ("Copy state", rowFont()),
      pasteStateButton ("Paste state", rowFont()),
      resetButton ("Reset to default", rowFont())
{
    setOpaque (false);
}

ZuvStateMenu::~ZuvStateMenu() = default;

juce::String ZuvStateMenu::copyToOtherText (int slot)
{
    return slot == 0 ? "Copy A to B" : "Copy B to A";
}

void ZuvStateMenu::setupButton (BarButton& button, std::function<void()> action, bool topLeft, bool topRight,
                                bool bottomLeft, bool bottomRight)
{
    addAndMakeVisible (button);

    button.drawOutline = false;
    button.alwaysLightText = true;
    button.hoverFill = true;
    button.textJustification = juce::Justification::centredLeft;
    button.textInset = 16;
    button.cornerRadius = 12.0f;
    button.roundTopLeft = topLeft;
    button.roundTopRight = topRight;
    button.roundBottomLeft = bottomLeft;
    button.roundBottomRight = bottomRight;
    button.repaint();

    // The action may close the callout that owns this menu, and this function with it:
    // run copies.
    button.onClick = [safeThis = juce::Component::SafePointer<ZuvStateMenu> (this), action = std::move (action)]
    {
        const auto menu = safeThis;
        const auto run = action;
        if (run)
            run();
        if (menu != nullptr && menu->onDismiss)
        {
            const auto dismiss = menu->onDismiss;
            dismiss();
        }
    };
}

void ZuvStateMenu::resized()
{
    auto area = getLocalBounds();
    for (auto* row : { &copyToOtherButton, &copyStateButton, &pasteStateButton, &resetButton })
        row->setBounds (area.removeFromTop (juce::jmin (rowHeight, area.getHeight())));
}
