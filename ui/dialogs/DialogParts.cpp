/*
 * Gives the dialogs their shared fonts, label and button styles, and header layout. The text
 * measurement feeds the layout, which uses the same brand text and font as the styling; change
 * them together, or the brand's width no longer fits what is drawn.
 */
#include "ui/dialogs/DialogParts.h"

#include "ui/look/ZuvFonts.h"

#include <cmath>

namespace ZuvDialog
{
int measureTextWidth (const juce::String& text, const juce::FontOptions& font)
{
    juce::GlyphArrangement glyphs;
    // The line width is far beyond any real text, so the text stays on one line and its natural
    // width is measured.
    glyphs.addJustifiedText (juce::Font (font), text, 0.0f, 0.0f, 1.0e10f, juce::Justification::left);
    // A count of -1 takes in all glyphs and true includes white space; rounding up turns 61.2 into
    // 62, so the last glyph is not cut.
    return (int) std::ceil (glyphs.getBoundingBox (0, -1, true).getWidth());
}

namespace DialogParts
{
    juce::FontOptions brandFont() { return zuvFonts::makeMontserratBold (16.0f); }
    juce::FontOptions titleFont() { return zuvFonts::makeMontserrat (16.0f); }
    juce::FontOptions messageFont (float height) { return zuvFonts::makeMontserrat (height); }
    juce::Font buttonFont() { return juce::Font (zuvFonts::makeMontserrat (16.0f)); }

    void styleHeader (juce::Label& brand, juce::Label& title, const juce::String& titleText)
    {
        brand.setText (brandText, juce::dontSendNotification);
        brand.setFont (juce::Font (brandFont()));
        title.setText (titleText, juce::dontSendNotification);
        title.setFont (juce::Font (titleFont()));

        for (auto* label : { &brand, &title })
        {
            label->setColour (juce::Label::textColourId, juce::Colour (headerTextColour));
            label->setJustificationType (juce::Justification::centredLeft);
        }
    }

    void styleMessage (juce::Label& label, const juce::String& text, float height)
    {
        label.setFont (juce::Font (messageFont (height)));
        label.setColour (juce::Label::textColourId, juce::Colour (messageTextColour));
        label.setJustificationType (juce::Justification::centred);
        label.setText (text, juce::dontSendNotification);
    }

    void layoutHeader (juce::Label& brand, juce::Label& title, int contentWidth, int headerHeight)
    {
        // With a content 480 wide, a header 44 high and a brand measured at 70, the row is 32 high
        // and 456 wide; the brand gets 80 and the title starts at 92 with 376 left. At a content
        // width of 60 the brand takes all 36 and the title gets 0, never a negative width.
        const auto rowH = juce::jmax (0, headerHeight - 12);
        const auto innerW = juce::jmax (0, contentWidth - 2 * sideInset);
        const auto brandW = juce::jmin (innerW, measureTextWidth (brandText, brandFont()) + 10);

        brand.setBounds (sideInset, headerTop, brandW, rowH);
        title.setBounds (sideInset + brandW, headerTop, innerW - brandW, rowH);
    }

    void styleButton (BarButton& button, const juce::String& name)
    {
        button.setName (name);
        button.setButtonText (name.toUpperCase());
        button.drawOutline = false;
        button.alwaysLightText = true;
        button.colourFieldStyle = true;
        button.accentHover = true;
        button.setSize (buttonWidth, buttonHeight);

        // No focus ring is ever drawn, so an unseen focus must not decide what Return does.
        button.setWantsKeyboardFocus (false);
    }
} // namespace DialogParts
} // namespace ZuvDialog
