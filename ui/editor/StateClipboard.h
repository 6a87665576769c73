#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The A/B state menu's clipboard: one per process, so a slot copied in one
// plug-in instance can be pasted into another in the same host.
class StateClipboard
{
public:
    static StateClipboard& get();

    // Everything a copy carries, taken or given whole under the lock.
    struct Contents
    {
        juce::MemoryBlock state;
        juce::String presetKey;
        bool dirty = false;
        bool hasBaseline = false;
        std::vector<float> baseline;
    };

    Contents read() const;
    juce::MemoryBlock readState() const;
    void store (Contents contents);

    // Recursive: editors of several instances take it on the same message thread.
    juce::CriticalSection lock;
    juce::MemoryBlock state;
    juce::String presetKey;
    bool dirty = false;
    bool hasBaseline = false;
    std::vector<float> baseline;

private:
    StateClipboard() = default;
    JUCE_DECLARE_NON_COPYABLE (StateClipboard)
};
