#pragma once

#include <juce_graphics/juce_graphics.h>

// The images the editor lays over the background, each at twice the size of
// the box it is drawn into.
juce::Image drawLitLed();          // LED box, shown while the pedal is on
juce::Image drawFootswitchDown();  // footswitch box, shown while held down
juce::Image drawKnobPointer();     // big-knob box, rotated with the value
juce::Image drawSwitchUp();        // mode-switch box, shown for the first voicing
juce::Image drawWhiteKnob();       // small light knob
