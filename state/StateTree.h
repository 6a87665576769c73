#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Edits of a parameter tree (the parameter state's ValueTree) shared by the
// slots, the host state, the presets and the editor's reset.
namespace talve::state
{
// The parameter state's type and the type of its per-parameter children.
inline const juce::Identifier parameterTreeType { "TALVEParamsV1" };
inline const juce::Identifier paramType { "PARAM" };

// Every reader and cleaner recognises a parameter child the same way, in any letter case.
bool isParamTag (const juce::String& tagOrType);
inline bool isParamNode (const juce::ValueTree& node) { return isParamTag (node.getType().toString()); }

// Removes the root properties "isStateA" and "presetName" and the root's bypassOn parameter.
void stripSlotExcludedState (juce::ValueTree& tree);

// Removes every direct child parameter of the root whose "id" is paramID.
void removeParamsById (juce::ValueTree& tree, const juce::String& paramID);

// Replaces dest's direct child parameter paramID with a copy of source's, or removes it when source has none.
void copyParamById (const juce::ValueTree& source, juce::ValueTree& dest, const juce::String& paramID);

// Sets every parameter child, at any depth, that names a parameter of apvts to its default.
void resetParamValuesToDefaults (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& apvts);

// Older versions switched the filters off at 10 Hz and 20000 Hz; today that is 0 and 20001.
// Trees carrying "filterOffSentinelsVersion" are already current.
void migrateLegacyFilterBoundaryValues (juce::ValueTree& tree);

// Gives every direct child (of any type) that names a parameter of apvts and whose value is
// not a finite number its default: NaN or infinity would otherwise reach the parameter and
// the host. Text counts as a number only when it passes the strict number rule.
void replaceNonFiniteValues (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& apvts);

// The live parameter state as TALVE writes it (slot states, host state, presets): a parameter
// that holds no finite number is written as its default, the value the audio uses in its
// place, so that whatever is written reads back.
juce::ValueTree copyStateForWriting (juce::AudioProcessorValueTreeState& apvts);

// Sets the "value" of the first direct child whose "id" is paramID, appending a parameter child when there is none.
void setParamValue (juce::ValueTree& tree, const juce::String& paramID, double value);
} // namespace talve::state
