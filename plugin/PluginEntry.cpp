#include "core/BrelkTalveAudioProcessor.h"

// JUCE's plug-in clients call this once per instance and own the result.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new BrelkTalveAudioProcessor();
}
