#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

// Preset folders, preset files and the factory presets.
class PresetManager
{
public:
    PresetManager (juce::AudioProcessorValueTreeState& state,
                   const juce::String& productName,
                   std::atomic<bool>* applyingStateFlag,
                   std::function<void (int)> suppressDirtyTrackingCallback,
                   std::function<void (const juce::String&)> presetLoadedCallback);

private:
    juce::AudioProcessorValueTreeState& apvts;
    juce::String product;
    std::atomic<bool>* isApplyingState;
    std::function<void (int)> suppressDirtyTracking;
    std::function<void (const juce::String&)> presetLoaded;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
