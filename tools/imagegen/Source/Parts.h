#pragma once

#include <juce_graphics/juce_graphics.h>

// The pedal's hardware, drawn once for the background and again, in the other
// state, for the overlays that the editor lays over it. Centres are in image
// pixels; `unit` is image pixels per design pixel.
namespace parts
{
struct Place
{
    juce::Point<float> centre;
    float unit;

    float operator() (float designPixels) const { return designPixels * unit; }
    int pixels (float designPixels) const { return juce::jmax (1, juce::roundToInt (designPixels * unit)); }
};

// Transform from design coordinates into an image whose top left is `origin` (design pixels).
juce::AffineTransform designToImage (juce::Point<float> origin, float unit);

void drawKnobHole (juce::Graphics& g, Place place);
void drawKnobScale (juce::Graphics& g, Place place);
void drawKnobPointer (juce::Graphics& g, Place place);

void drawToggle (juce::Graphics& g, Place place, bool leverUp, bool castOuterShadow);

void drawFootswitchBezel (juce::Graphics& g, Place place);
void drawFootswitchCap (juce::Graphics& g, Place place, bool pressed);

void drawLedUnlit (juce::Graphics& g, Place place);
void drawLedLens (juce::Graphics& g, Place place);

// The mouth, in design coordinates.
juce::Path mouthCavity();
juce::Path teeth();
} // namespace parts
