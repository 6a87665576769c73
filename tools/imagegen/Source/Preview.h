#pragma once

#include <juce_graphics/juce_graphics.h>

struct Artwork
{
    juce::Image background, led, footswitch, knob, modeSwitch, whiteKnob;
};

// The artwork put together the way the editor places it, at twice the design
// size, with stand-ins for the faders, meters and header buttons; for checking
// by eye that the parts line up. `pedalOn` picks the LED and switch states.
juce::Image drawPreview (const Artwork& art, bool pedalOn);
