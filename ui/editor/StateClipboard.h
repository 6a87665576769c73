#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The A/B state clipboard shared by every editor of the process.
struct StateClipboard
{
    static StateClipboard& get();

    juce::CriticalSection lock;
    juce::MemoryBlock state;
    juce::String presetKey;
    bool dirty = false;
    bool hasBaseline = false;
    std::vector<float> baseline;
};
