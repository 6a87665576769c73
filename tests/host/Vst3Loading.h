#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// Loads the built VST3 bundle through JUCE's own VST3 hosting.
inline std::unique_ptr<juce::AudioPluginInstance> loadVst3Plugin (double rate, int blockSize)
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> types;
    // The binary sits in TALVE.vst3/Contents/<arch>/; hosts are given the bundle.
    const auto bundle = juce::File (TALVE_VST3_BINARY).getParentDirectory().getParentDirectory().getParentDirectory();
    format.findAllTypesForFile (types, bundle.getFullPathName());
    if (types.isEmpty())
        return nullptr;

    juce::String error;
    return format.createInstanceFromDescription (*types[0], rate, blockSize, error);
}
