#pragma once

#include "core/BrelkTalveAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace editorTest
{
// A processor as the given plug-in client would create it.
inline std::unique_ptr<BrelkTalveAudioProcessor> makeProcessor (
    juce::AudioProcessor::WrapperType type = juce::AudioProcessor::wrapperType_VST3)
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (type);
    auto processor = std::make_unique<BrelkTalveAudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

inline juce::MemoryBlock bytesOf (const char* text, size_t size) { return juce::MemoryBlock (text, size); }
} // namespace editorTest
