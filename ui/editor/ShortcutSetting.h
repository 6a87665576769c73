#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

class BrelkTalveAudioProcessor;

// The machine-wide keyboard-shortcut setting, its file and its live broadcast to the
// other open editors of the same product and wrapper.
namespace zuvUiShortcuts
{
// One editor's registration; unregisters itself when destroyed.
struct Subscription
{
    Subscription() = default;
    ~Subscription();

    std::atomic<int>* flag = nullptr;
    juce::String productKey;
    int wrapperType = 0;
    std::function<void()> callback;

    JUCE_DECLARE_NON_COPYABLE (Subscription)
};

juce::File getSettingsFile (const juce::String& productKey);

// Copies a valid settings file into the processor's flag; anything else changes nothing.
void readSetting (BrelkTalveAudioProcessor& processor);

// Registers an editor (not under the Standalone wrapper).
void subscribe (Subscription& subscription, BrelkTalveAudioProcessor& processor, std::function<void()> callback);

// Removes a registration (also done by the destructor).
void unsubscribe (Subscription& subscription);

void setShortcutsEnabled (BrelkTalveAudioProcessor& processor, bool enabled);
} // namespace zuvUiShortcuts
