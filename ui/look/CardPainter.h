#pragma once

#include <juce_graphics/juce_graphics.h>

struct CardShadow
{
    juce::Colour colour;
    int blurRadius = 0;
    float spread = 0.0f;
    float offsetY = 0.0f;
};

// The whole look of one dark-glass card; a default record is the default style.
struct CardStyle
{
    CardShadow shadow1 { juce::Colours::black.withAlpha ((juce::uint8) 0x7A), 52, 8.0f, 16.0f };
    CardShadow shadow2 { juce::Colours::black.withAlpha ((juce::uint8) 0x3B), 32, 4.0f, 5.0f };
    juce::Colour bodyTop { 0xDE0F0F12 };
    juce::Colour bodyBottom { 0xD1030305 };
    juce::Colour outline { 0x33FFFFFF };
    juce::Colour sheen { 0x1AFFFFFF };
    juce::Colour shade = juce::Colours::black.withAlpha ((juce::uint8) 0x3D);
    float cornerRadius = 18.0f;
    float outlineWidth = 1.0f;
};

void drawCardPanel (juce::Graphics& g, const CardStyle& style, juce::Rectangle<float> area);

// Blurred shadow shapes, made once per size, colour, blur and corner and kept for the
// life of the process.
const juce::Image& getCachedCardShadow (int width, int height, juce::Colour colour, int blurRadius, float cornerRadius);
size_t getCardShadowCacheSize();

// In-place Stack Blur over all four channels of an ARGB image.
void stackBlurImage (juce::Image& image, int radius);
