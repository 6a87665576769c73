#pragma once

#include <juce_core/juce_core.h>

// Natural order of preset names and keys, ignoring case: runs of digits compare as
// numbers ("Preset 2" before "Preset 10"), runs of white space as one space, and
// punctuation comes before letters and digits. Unlike juce::String::compareNatural it
// never asks the C library, so the order is the same whatever the process locale:
// letters beyond ASCII sort by their code point after "z", with the case of Latin,
// Greek and Cyrillic letters folded. Below 0 when a comes first, 0 when equal.
int comparePresetNames (const juce::String& a, const juce::String& b);
