#pragma once

#include "ui/look/BarButton.h"

namespace ZuvDialog
{
// Width of a text set on one line in the given font, rounded up.
int measureTextWidth (const juce::String& text, const juce::FontOptions& font);

// The pieces every dialog shares: the maker's brand before the title, the message
// colours and the dialog buttons.
namespace DialogParts
{
    inline const char* const brandText = "zuvrik  |";
    constexpr juce::uint32 headerTextColour = 0xFFF2F0E9;
    constexpr juce::uint32 messageTextColour = 0xFFFFFFFF;
    constexpr int buttonWidth = 128;
    constexpr int buttonHeight = 32;
    constexpr int buttonGap = 20;
    constexpr int headerTop = 6;
    constexpr int sideInset = 12;

    juce::FontOptions brandFont();
    juce::FontOptions titleFont();
    juce::FontOptions messageFont (float height = 16.0f);

    // The brand text and the title, both warm white on the left of the header row.
    void styleHeader (juce::Label& brand, juce::Label& title, const juce::String& titleText);

    // The message: white, centred, in the given height of Montserrat.
    void styleMessage (juce::Label& label, const juce::String& text, float height = 16.0f);

    // Brand and title on one row, the brand at its measured width unless the row is narrower.
    void layoutHeader (juce::Label& brand, juce::Label& title, int contentWidth, int headerHeight);

    // A dialog button: named with the given text, its caption upper-cased, never focused.
    void styleButton (BarButton& button, const juce::String& name);
    juce::Font buttonFont();
} // namespace DialogParts
} // namespace ZuvDialog
