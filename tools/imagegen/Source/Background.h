#pragma once

#include <juce_graphics/juce_graphics.h>

// The editor's whole face at twice the design size: header with the maker's
// logo, the two fader columns and the pedal with its hardware at rest.
juce::Image drawBackground();

// Dark stone, lit from the top left, covering an image of the given size.
juce::Image makeStoneTexture (int width, int height, uint32_t seed);

// Outline of the pedal in design pixels.
juce::Path pedalOutline();
