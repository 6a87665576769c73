#pragma once

#include <juce_core/juce_core.h>

// One preset in the editor's list.
struct PresetListEntry
{
    juce::String key;
    juce::String name;
    bool isFactory = false;
};

// Splits "Folder/.../Name" into its first folder and its name; false when either is missing.
bool splitPresetKey (const juce::String& key, juce::String& folder, juce::String& name);

// Every key outside the User folder counts as a factory key.
bool isFactoryPresetKey (const juce::String& key);
