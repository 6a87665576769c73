#include "ui/editor/ShortcutSetting.h"

#include "core/BrelkTalveAudioProcessor.h"

namespace zuvUiShortcuts
{
Subscription::~Subscription()
{
    unsubscribe (*this);
}

juce::File getSettingsFile (const juce::String& productKey)
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Rescale-" + productKey + "-Shortcuts";
    options.filenameSuffix = "pref";
    options.folderName = "zuvrik";
    options.osxLibrarySubFolder = "Application Support";
    return options.getDefaultFile();
}

void readSetting (BrelkTalveAudioProcessor&) {}

void subscribe (Subscription&, BrelkTalveAudioProcessor&, std::function<void()>) {}

void unsubscribe (Subscription& subscription)
{
    subscription.flag = nullptr;
    subscription.callback = nullptr;
}

void setShortcutsEnabled (BrelkTalveAudioProcessor& processor, bool enabled)
{
    processor.uiShortcutsEnabled = enabled ? 3 : 2;
}
} // namespace zuvUiShortcuts
