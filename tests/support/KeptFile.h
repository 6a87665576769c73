#pragma once

#include <juce_core/juce_core.h>

// A file as it is on disk now, its time set back first so that any rewrite shows, even one
// that writes the same text.
struct KeptFile
{
    explicit KeptFile (const juce::File& f) : file (f)
    {
        file.setLastModificationTime (juce::Time (2020, 0, 1, 0, 0));
        text = file.loadFileAsString();
        modified = file.getLastModificationTime();
    }

    bool unchanged() const
    {
        return file.existsAsFile() && file.loadFileAsString() == text && file.getLastModificationTime() == modified;
    }

    juce::File file;
    juce::String text;
    juce::Time modified;
};
