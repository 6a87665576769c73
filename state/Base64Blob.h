#pragma once

#include <juce_core/juce_core.h>

// JUCE's base-64 text ("count.chars") sizes its buffer from the declared count
// before it decodes: a negative or huge count throws or reserves gigabytes. Text
// from outside goes through this check first.
namespace talve::base64
{
// Decodes text written by juce::MemoryBlock::toBase64Encoding into out. The count
// must be plain decimal digits between 1 and maxBytes, and the text must hold
// exactly the characters that count needs (white space is ignored, anything
// outside the alphabet refuses the text). out is left empty on failure.
bool decodeBounded (const juce::String& text, juce::MemoryBlock& out, size_t maxBytes);
} // namespace talve::base64
