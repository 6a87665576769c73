#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <optional>

class BrelkTalveAudioProcessor;

// Whether keyboard shortcuts work is one setting per machine: a two-byte file,
// copied into each processor and pushed live to the other open editors of the
// same product and wrapper type in this process.
namespace zuvUiShortcuts
{
// One open editor's registration for changes made by another instance.
struct Subscription
{
    Subscription() = default;
    ~Subscription();

    bool isRegistered() const noexcept { return flag != nullptr; }

    std::atomic<int>* flag = nullptr;
    juce::String productKey;
    int wrapperType = 0;
    std::function<void()> callback;

    JUCE_DECLARE_NON_COPYABLE (Subscription)
};

inline const juce::String productKey { "TALVE" };

// Registers an editor for the processor's flag unless it runs as Standalone; the
// callback runs on the message thread after another instance changed the flag.
void subscribe (Subscription& subscription, BrelkTalveAudioProcessor& processor, std::function<void()> callback);
// Removes a registration (the destructor does it too).
void unsubscribe (Subscription& subscription);

// The process-wide list of registered editors (message thread only).
juce::ListenerList<Subscription>& subscriptions();

juce::File getSettingsFile (const juce::String& productKey);

// The stored value (3 on, 2 off) for exactly "1\n" or "0\n"; nothing for anything else,
// and nothing without waiting when the path holds a pipe or a device.
std::optional<int> parseSetting (const void* data, size_t size);
std::optional<int> readSettingFile (const juce::File& file);

// Replaces the file, or the file a link at its path names, through a temporary beside
// it; false when the old file (or a pipe or folder in its place) was left as it was.
bool writeSettingFile (const juce::File& file, bool enabled);

// Editor construction: a valid settings file overrides the processor's value.
void readSetting (BrelkTalveAudioProcessor& processor);

// The shortcuts button: stores, writes and broadcasts.
void setShortcutsEnabled (BrelkTalveAudioProcessor& processor, bool enabled);
} // namespace zuvUiShortcuts
