#include "ui/rescale/ScaleSetting.h"

#include "state/PresetFileIO.h"
#include "state/XmlGuard.h"
#include "ui/rescale/RescaleScales.h"

namespace zuvRescale::scaleSetting
{
namespace
{
    constexpr const char* percentKey = "percent";

    // The file holds one short key; anything this big is not the framework's settings file.
    constexpr juce::int64 maxSettingsBytes = 64 * 1024;

    // The file as the framework's properties file writes it, read without ever waiting
    // on a pipe or a device; null when it is missing, unreadable or not that format.
    std::unique_ptr<juce::XmlElement> readProperties (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        if (! talve::presets::readFileBounded (file, maxSettingsBytes, bytes))
            return {};

        auto xml = talve::xml::parseGuarded (bytes.toString());
        return xml != nullptr && xml->hasTagName ("PROPERTIES") ? std::move (xml) : nullptr;
    }

    // The last entry for the key, as the framework's property set keeps the last one read.
    juce::XmlElement* findValue (juce::XmlElement& properties)
    {
        juce::XmlElement* found = nullptr;
        for (auto* value : properties.getChildWithTagNameIterator ("VALUE"))
            if (value->getStringAttribute ("name") == percentKey)
                found = value;

        return found;
    }
} // namespace

juce::File fileFor (const juce::PropertiesFile::Options& options)
{
#if JUCE_LINUX || JUCE_BSD
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile (options.folderName)
        .getChildFile (options.applicationName)
        .withFileExtension (options.filenameSuffix);
#else
    return options.getDefaultFile();
#endif
}

int read (const juce::PropertiesFile::Options& options)
{
    const auto properties = readProperties (fileFor (options));
    const auto* value = properties != nullptr ? findValue (*properties) : nullptr;
    if (value == nullptr || value->getNumChildElements() > 0)
        return 100;

    return parseStoredScale (value->getStringAttribute ("val"));
}

void write (const juce::PropertiesFile::Options& options, int percent)
{
    const auto file = fileFor (options);
    if (! file.getParentDirectory().createDirectory())
        return;

    // Other keys in the file stay as they are; an unreadable file starts afresh.
    auto properties = readProperties (file);
    if (properties == nullptr)
        properties = std::make_unique<juce::XmlElement> ("PROPERTIES");

    auto* value = findValue (*properties);
    if (value == nullptr)
    {
        value = properties->createNewChildElement ("VALUE");
        value->setAttribute ("name", percentKey);
    }
    else if (value->getStringAttribute ("val") == juce::String (percent) && value->getNumChildElements() == 0)
    {
        return;
    }

    value->deleteAllChildElements();
    value->setAttribute ("val", juce::String (percent));

    const auto text = properties->toString();
    talve::presets::writeFileKeepingLink (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
}
} // namespace zuvRescale::scaleSetting
