#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <optional>
#include <string>

// A folder of the test's own, removed with everything in it at the end.
struct TempFolder
{
    TempFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("talve-test", "", false))
    {
        folder.createDirectory();
    }

    ~TempFolder() { folder.deleteRecursively(); }

    juce::File operator/ (const juce::String& relativePath) const { return folder.getChildFile (relativePath); }

    juce::File folder;

    JUCE_DECLARE_NON_COPYABLE (TempFolder)
};

// Points HOME somewhere else for the lifetime of the object.
struct ScopedHome
{
    explicit ScopedHome (const juce::File& home)
    {
        if (const auto* old = std::getenv ("HOME"))
            previous = old;
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedHome()
    {
        if (previous)
            setenv ("HOME", previous->c_str(), 1);
        else
            unsetenv ("HOME");
    }

    std::optional<std::string> previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedHome)
};

// folder / "Sub/File.zuv" reads better in tests than getChildFile.
inline juce::File operator/ (const juce::File& folder, const juce::String& relativePath)
{
    return folder.getChildFile (relativePath);
}

inline juce::MemoryBlock readBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    return block;
}

inline void writeText (const juce::File& file, const juce::String& text)
{
    file.getParentDirectory().createDirectory();
    file.replaceWithText (text, false, false, nullptr);
}
