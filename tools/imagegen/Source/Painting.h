#pragma once

#include <juce_graphics/juce_graphics.h>

// Small drawing helpers shared by all artwork. All sizes are in image pixels.
namespace painting
{
juce::Image makeCanvas (int width, int height);

void dropShadow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, int radius, juce::Point<int> offset);

// Shadow cast by the edge of a hole onto its inside; a light colour gives a bevel highlight.
void innerShadow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, int radius, juce::Point<int> offset);

// Soft-edged glow: the shape blurred, drawn in the colour.
void glow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, int radius);

// Paints a texture inside a shape.
void fillWithTexture (juce::Graphics& g, const juce::Path& shape, const juce::Image& texture, float opacity);

void fillCircle (juce::Graphics& g, juce::Point<float> centre, float radius);
juce::Path circle (juce::Point<float> centre, float radius);

// Radial gradient whose bright spot sits off-centre, as light from the top left.
juce::ColourGradient domeGradient (juce::Point<float> centre, float radius, juce::Colour light, juce::Colour dark);

// Outline of a line of text centred on a point, for shadows and clipping.
juce::Path textOutline (const juce::Font& font, const juce::String& text, juce::Point<float> centre);

// Breaks up the bands of smooth dark gradients with a seeded +-1 step per pixel.
void dither (juce::Image& image, juce::Rectangle<int> area, uint32_t seed);

juce::Font jostBlack (float height);
juce::Font montserratBold (float height);
} // namespace painting
