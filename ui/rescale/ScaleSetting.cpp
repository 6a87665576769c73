#include "ui/rescale/ScaleSetting.h"

#include "ui/rescale/RescaleScales.h"

namespace zuvRescale::scaleSetting
{
static constexpr const char* percentKey = "percent";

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
    const auto file = fileFor (options);
    if (! file.existsAsFile())
        return 100;

    juce::PropertiesFile props (file, options);
    return parseStoredScale (props.getValue (percentKey));
}

void write (const juce::PropertiesFile::Options& options, int percent)
{
    const auto file = fileFor (options);
    if (! file.getParentDirectory().createDirectory())
        return;

    juce::PropertiesFile props (file, options);
    props.setValue (percentKey, juce::String (percent));

    if (props.needsToBeSaved())
        props.save();
}
} // namespace zuvRescale::scaleSetting
