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

// The first component of that type at or below c, depth first.
template <typename Type>
Type* findBelow (juce::Component* c)
{
    if (c == nullptr)
        return nullptr;
    if (auto* found = dynamic_cast<Type*> (c))
        return found;
    for (auto* child : c->getChildren())
        if (auto* found = findBelow<Type> (child))
            return found;
    return nullptr;
}
} // namespace editorTest
