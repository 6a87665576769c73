#pragma once

#include "state/ApplyingStateFlag.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

// What saving a preset gives: status 0 with no message, or a failure status
// (2 to 7) with its fixed message.
struct PresetSaveResult
{
    int status = 0;
    juce::String message;

    bool wasOk() const noexcept { return status == 0; }

    // The result for a status with its message; unknown statuses get no message.
    static PresetSaveResult withStatus (int status);
};

// Preset folders, preset files and the factory presets. Presets are ".zuv" files
// below the presets root, named by their key: the path relative to the root
// without the extension, such as "Factory/Default".
class PresetManager
{
public:
    // Uses the user's presets folder for productName. A load replaces the parameters while
    // holding slotOperationLock (when given), the lock that slot switches and the host's
    // saves and restores hold, so a save never sees a preset half loaded.
    PresetManager (juce::AudioProcessorValueTreeState& state, const juce::String& productName,
                   talve::state::ApplyingStateFlag* applyingStateFlag, std::function<void (int)> suppressDirtyTrackingCallback,
                   std::function<void (const juce::String&)> presetLoadedCallback,
                   const juce::CriticalSection* slotOperationLock = nullptr);

    // Uses presetsRootFolder as the presets root.
    PresetManager (juce::AudioProcessorValueTreeState& state, const juce::File& presetsRootFolder,
                   talve::state::ApplyingStateFlag* applyingStateFlag, std::function<void (int)> suppressDirtyTrackingCallback,
                   std::function<void (const juce::String&)> presetLoadedCallback,
                   const juce::CriticalSection* slotOperationLock = nullptr);

    // The user's presets folder: application data, "zuvrik", the product, "Presets".
    static juce::File getDefaultPresetsRoot (const juce::String& productName);

    // The file of a key; it need not exist. An empty File for a key that would lead
    // outside the presets root.
    juce::File getFileForKey (const juce::String& key) const;

    // The key of a file; a file outside the presets root gets its bare name.
    juce::String getKeyForFile (const juce::File& file) const;

    // Loads a preset file into the parameters, keeping the live bypass. False (and
    // nothing changed) when the file is missing, too big or not a valid preset.
    bool loadPresetFile (const juce::File& file);

    // Writes the live parameters to target through a temporary file.
    PresetSaveResult savePresetFile (const juce::File& target);

    // Set by every construction that could not install or retire the factory presets.
    static inline std::atomic<bool> factoryPresetUpdateFailed { false };

private:
    juce::AudioProcessorValueTreeState& apvts;
    talve::state::ApplyingStateFlag* isApplyingState;

public:
    // Read by the editor.
    const juce::File presetsRoot, factoryFolder, userFolder;

private:
    std::function<void (int)> suppressDirtyTracking;
    std::function<void (const juce::String&)> presetLoaded;
    juce::CriticalSection unsharedLock; // stands in when no slot lock was given
    const juce::CriticalSection& operationLock;

    // The first preset manager of the process alone refreshes Default.zuv.
    static inline std::atomic<bool> defaultPresetRefreshed { false };

    void refreshDefaultPresetOnce();
    bool loadCheckedPresetFile (const juce::File& file);
    void applyPreset (juce::ValueTree& tree, const juce::String& key);
    void applyKeepingBypass (juce::ValueTree& tree);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
