#include "state/PresetManager.h"

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& state,
                              const juce::String& productName,
                              std::atomic<bool>* applyingStateFlag,
                              std::function<void (int)> suppressDirtyTrackingCallback,
                              std::function<void (const juce::String&)> presetLoadedCallback)
    : apvts (state),
      product (productName),
      isApplyingState (applyingStateFlag),
      suppressDirtyTracking (std::move (suppressDirtyTrackingCallback)),
      presetLoaded (std::move (presetLoadedCallback))
{
}
