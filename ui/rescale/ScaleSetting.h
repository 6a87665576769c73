#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace zuvRescale
{
// The small settings file that remembers the size a user chose.
// On Linux it lives in ~/.config/zuvrik/ (JUCE's own default would be ~/zuvrik/).
namespace scaleSetting
{
    juce::File fileFor (const juce::PropertiesFile::Options& options);

    // The stored scale, or 100 when the file is missing, unreadable or holds anything
    // but one of the exact texts "75", "100", "150", "200". Reading never writes.
    int read (const juce::PropertiesFile::Options& options);

    // Stores the scale; the file is touched only when the stored text changes. A linked
    // file is written through its link; a pipe or folder at the path is left alone.
    void write (const juce::PropertiesFile::Options& options, int percent);
} // namespace scaleSetting
} // namespace zuvRescale
