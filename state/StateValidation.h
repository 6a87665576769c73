#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Checks that every parameter tree read from outside passes (host state, slot states, preset files).
namespace talve::state
{
// Optional sign, digits with at most one point (a digit on at least one side),
// optional exponent with at least one digit; white space around is allowed.
// True when the text has that form and its value is finite.
bool parseStrictNumber (const juce::String& text, double& out);

// The root is the parameter tree's type and every child is a parameter element with
// a known "id" and a strict-number "value"; a repeated id must repeat its value.
bool validatePresetXml (const juce::XmlElement& xml, juce::AudioProcessorValueTreeState& apvts);

// Cleans a parameter tree: drops unknown, excluded and repeated parameters, clamps and
// snaps values to their ranges, adds missing parameters at their defaults and writes
// parameter children with their canonical type. False (tree untouched) when the tree is
// not a parameter tree or a kept value is not a strict number.
bool sanitiseParameterTree (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& apvts,
                            const juce::StringArray& excludedIds);
} // namespace talve::state
