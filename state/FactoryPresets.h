#pragma once

#include <juce_core/juce_core.h>

#include <vector>

// The factory presets compiled into the plug-in and their copies on disk.
namespace talve::presets
{
struct ShippedPreset
{
    const char* fileName;     // also the source file name of its embedded resource
    const char* relativePath; // below the presets root
};

// In the order in which they are installed.
const std::vector<ShippedPreset>& shippedPresets();

// Lists what the last successful install shipped, one relative path per line.
inline constexpr const char* markerFileName = ".zuvrik-shipped-presets-v1.txt";

// The embedded bytes of a file name, looked up by resource name or else by original file name.
struct ResourceBytes
{
    const char* data = nullptr;
    int size = 0;
    bool isEmpty() const noexcept { return data == nullptr || size <= 0; }
};
ResourceBytes findResourceByFileName (const juce::String& fileName);

// Trimmed, "/" separators, no leading or doubled slashes.
juce::String normaliseRelativePresetPath (juce::String path);

// A marker line worth considering: a path with a folder, no "..", no drive, not below User.
bool isValidShippedPresetPath (const juce::String& path);

// The marker's text for a list of relative paths: sorted naturally, one per line, each ended by LF.
juce::String formatMarker (juce::StringArray relativePaths);

// Writes the embedded presets that are missing from factoryFolder, and Default.zuv
// always. True when Default.zuv was written and is not empty.
bool refreshDefaultPresets (const juce::File& factoryFolder);

// Brings the factory presets below presetsRoot in step with the embedded ones: writes
// those that are missing or differ, deletes those that an earlier install shipped and
// this one does not, and rewrites the marker. False when any of it failed; the marker
// is then left alone so that the next start tries again.
bool installFactoryPresets (const juce::File& presetsRoot, const juce::File& factoryFolder);
} // namespace talve::presets
