#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The invisible hit area over the logo: only a dark, hover-faded highlight shows.
class ZuvrikHitboxLNF : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                               bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics& g, juce::TextButton& button, bool highlighted, bool down) override;

    // Alpha byte of the highlight for a hover level h: 0.8 at full hover.
    static juce::uint8 highlightAlpha (float h);
};
