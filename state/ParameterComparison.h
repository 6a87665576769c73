#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// When two values of one parameter count as equal for the slots' unsaved-changes
// marker: both are taken to real units and rounded to what the user can tell apart.
namespace talve::state
{
// The value a parameter is compared by: 0.01 steps for gains, drive, level and delay,
// whole numbers for switches and the mix, whole Hz for the filters with -1 for off.
double roundForComparison (const juce::String& paramID, double value);

// Allocation-free; safe on any thread. A null parameter compares the normalised inputs.
bool parameterValuesEqual (const juce::RangedAudioParameter* param, float normalisedA, float normalisedB);

bool parameterValuesEqual (juce::AudioProcessorValueTreeState& apvts, const juce::String& paramID,
                           float normalisedA, float normalisedB);
} // namespace talve::state
