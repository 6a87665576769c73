/*
 * Replaces a button's usual look with a dark rounded highlight and no text. A
 * ZuvrikPanelToggleHitboxButton fades with its own hoverValue, while other buttons get the full
 * highlight when hovered or pressed and nothing otherwise.
 */
#include "ui/look/ZuvrikHitboxLNF.h"

#include "ui/look/ZuvColours.h"
#include "ui/look/ZuvrikPanelToggleHitboxButton.h"

juce::uint8 ZuvrikHitboxLNF::highlightAlpha (float h)
{
    const auto alpha = 0.8f * h;

    if (alpha <= 0.0f)
        return 0;

    if (alpha >= 1.0f)
        return 255;

    // Half hover gives 0.4 * 255 = 102, full hover 204.
    return (juce::uint8) juce::roundToInt (alpha * 255.0f);
}

void ZuvrikHitboxLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                            bool highlighted, bool down)
{
    float h = 1.0f;

    if (auto* hitbox = dynamic_cast<ZuvrikPanelToggleHitboxButton*> (&button))
    {
        h = hitbox->hoverValue;

        if (h <= 0.001f)
            return;
    }
    else if (! (highlighted || down))
    {
        return;
    }

    g.setColour (zuvColours::colour (zuvColours::nearBlack).withAlpha (highlightAlpha (h)));
    g.fillRoundedRectangle (0.0f, 0.0f, (float) button.getWidth(), (float) button.getHeight(), 12.0f);
}

void ZuvrikHitboxLNF::drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) {}
