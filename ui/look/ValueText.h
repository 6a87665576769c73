#pragma once

#include <juce_core/juce_core.h>

// "-0.00 dB" reads as "0.00 dB": a minus sign in front of a zero is dropped.
juce::String stripNegativeZeroSign (const juce::String& text);
