#include "ui/editor/PresetList.h"

bool splitPresetKey (const juce::String& key, juce::String& folder, juce::String& name)
{
    const auto first = key.indexOfChar ('/');
    if (first <= 0 || first == key.length() - 1)
        return false;

    folder = key.substring (0, first);
    name = key.fromLastOccurrenceOf ("/", false, false);
    return folder.isNotEmpty() && name.isNotEmpty();
}

bool isFactoryPresetKey (const juce::String& key)
{
    const auto k = key.trim().replaceCharacter ('\\', '/');
    return k.containsChar ('/') && ! k.startsWithIgnoreCase ("User/");
}
