#pragma once

#include "ui/look/ZuvFonts.h"

// Callouts that show only their content: no arrow, frame or background.
class TransparentCalloutLookAndFeel : public ZuvGlobalLNF
{
public:
    void drawCallOutBoxBackground (juce::CallOutBox& box, juce::Graphics& g, const juce::Path& arrow,
                                   juce::Image& cachedImage) override;
    int getCallOutBoxBorderSize (const juce::CallOutBox& box) override;
};
