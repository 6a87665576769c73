/*
 * Keeps the on/off choice in a small settings file and in an atomic int on each processor.
 * readSetting copies a valid file into the processor's flag. setShortcutsEnabled works the other
 * way: it sets its own processor's flag, writes the file, then walks the subscription list to
 * update matching registrations and run their callbacks. Plug-in editors join that list through
 * subscribe and leave it through unsubscribe or destruction, while a Standalone instance neither
 * joins nor broadcasts.
 */
#include "ui/editor/ShortcutSetting.h"

#include "core/BrelkTalveAudioProcessor.h"
#include "state/PresetFileIO.h"

namespace zuvUiShortcuts
{
namespace
{
    // The flag holds these values, not the file's characters: parseSetting turns '1' into 3 and
    // '0' into 2.
    constexpr int storedOn = 3;
    constexpr int storedOff = 2;
    // Set once subscriptions() has built the list, so setShortcutsEnabled can return without
    // building an empty one.
    std::atomic<bool> listCreated { false };

    bool isStandalone (int wrapperType) noexcept
    {
        return wrapperType == (int) juce::AudioProcessor::wrapperType_Standalone;
    }
} // namespace

juce::ListenerList<Subscription>& subscriptions()
{
    static juce::ListenerList<Subscription> list;
    listCreated = true;
    return list;
}

//==============================================================================
Subscription::~Subscription() { unsubscribe (*this); }

void subscribe (Subscription& subscription, BrelkTalveAudioProcessor& processor, std::function<void()> callback)
{
    const auto type = (int) processor.wrapperType;
    if (isStandalone (type))
        return;

    subscription.productKey = productKey;
    subscription.wrapperType = type;
    subscription.callback = std::move (callback);
    // The non-null pointer also marks the subscription as registered. It points into the
    // processor, so the subscription has to be removed before that processor is destroyed.
    subscription.flag = &processor.uiShortcutsEnabled;
    subscriptions().add (&subscription);
}

void unsubscribe (Subscription& subscription)
{
    // A second call, or the destruction of a subscription that never registered, ends here without
    // touching the list.
    if (subscription.flag == nullptr)
        return;

    subscriptions().remove (&subscription);
    subscription.flag = nullptr;
    subscription.callback = nullptr;
}

//==============================================================================
juce::File getSettingsFile (const juce::String& key)
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Rescale-" + key + "-Shortcuts";
    options.filenameSuffix = "pref";
    options.folderName = "zuvrik";
    options.osxLibrarySubFolder = "Application Support";

#if JUCE_LINUX || JUCE_BSD
    // JUCE puts Linux settings straight into the home folder; ours live with the
    // other user data under ~/.config, beside the scale setting.
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile (options.folderName)
        .getChildFile (options.getDefaultFile().getFileName());
#else
    return options.getDefaultFile();
#endif
}

std::optional<int> parseSetting (const void* data, size_t size)
{
    // The size is checked before either byte is read. "1" without its newline and "1\r\n" both
    // give nothing.
    if (data == nullptr || size != 2)
        return std::nullopt;

    const auto* bytes = static_cast<const char*> (data);
    if (bytes[1] != '\n' || (bytes[0] != '0' && bytes[0] != '1'))
        return std::nullopt;

    return bytes[0] == '1' ? storedOn : storedOff;
}

std::optional<int> readSettingFile (const juce::File& file)
{
    // A valid file holds two bytes; anything longer, or not a regular file, is ignored.
    juce::MemoryBlock bytes;
    if (! talve::presets::readFileBounded (file, 2, bytes))
        return std::nullopt;

    return parseSetting (bytes.getData(), bytes.getSize());
}

bool writeSettingFile (const juce::File& file, bool enabled)
{
    // The first save may find no settings folder yet; an existing one counts as success.
    if (! file.getParentDirectory().createDirectory())
        return false;

    // Through a link to the file it names, keeping that file's permissions.
    const char bytes[2] = { enabled ? '1' : '0', '\n' };
    return talve::presets::writeFileKeepingLink (file, bytes, sizeof (bytes));
}

void readSetting (BrelkTalveAudioProcessor& processor)
{
    // Without a valid file the processor keeps the value it already has.
    if (const auto stored = readSettingFile (getSettingsFile (productKey)))
        processor.uiShortcutsEnabled.store (*stored);
}

void setShortcutsEnabled (BrelkTalveAudioProcessor& processor, bool enabled)
{
    const auto wrapper = (int) processor.wrapperType;
    const auto value = enabled ? storedOn : storedOff;
    auto* ownFlag = &processor.uiShortcutsEnabled;

    ownFlag->store (value);
    writeSettingFile (getSettingsFile (productKey), enabled); // a failed write keeps the setting in memory only

    if (isStandalone (wrapper) || ! listCreated.load())
        return;

    subscriptions().call ([&] (Subscription& s)
                          {
                              // The caller's own flag was stored above, so its callback is not
                              // run.
                              if (s.flag == nullptr || s.flag == ownFlag || s.productKey != productKey || s.wrapperType != wrapper)
                                  return;

                              // Stored before the callback, so a callback that reads the flag sees
                              // the new value.
                              s.flag->store (value);
                              if (s.callback)
                                  s.callback(); });
}
} // namespace zuvUiShortcuts
