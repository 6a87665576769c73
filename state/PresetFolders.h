#pragma once

#include <juce_core/juce_core.h>

// Walking the preset folders, and telling where a path below them really leads.
namespace talve::presets
{
// How far a walk through the preset folders goes before it stops.
struct PresetWalkLimits
{
    int maxDepth = 10;      // folder levels below the root
    int maxEntries = 50000; // directory entries looked at, files and folders together
};

// Every file below root whose name ends in ".zuv" in any letter case, found through
// the paths below root. A linked folder is walked only when its real path lies inside
// root or one of alsoInside (each by its real path) and no folder with that real path
// was walked yet: links out of the folders, back to an ancestor or round in a loop
// are left alone. Real folders come before linked ones, so a preset keeps its plain path.
juce::Array<juce::File> findPresetFiles (const juce::File& root, const juce::Array<juce::File>& alsoInside = {},
                                         PresetWalkLimits limits = {});

// True when file lies below folder once the links in folder's path and in the folders
// above file are resolved; file itself may be missing or a link (it is not followed).
// False when a missing part of the path is a dangling link.
bool liesReallyInside (const juce::File& file, const juce::File& folder);
} // namespace talve::presets
