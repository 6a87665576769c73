#pragma once

#include <juce_core/juce_core.h>

#include <array>

namespace zuvRescale
{
// The only scales (percent) ever requested or stored.
constexpr std::array<int, 4> offeredScales { 75, 100, 150, 200 };

constexpr bool isOfferedScale (int percent)
{
    for (const auto scale : offeredScales)
        if (scale == percent)
            return true;

    return false;
}

// Pixels of a design length at a scale; integer division, as the host sees it.
constexpr int scaledSize (int designLength, int percent) { return percent * designLength / 100; }

// A stored scale counts only as one of the exact texts "75", "100", "150", "200".
inline int parseStoredScale (const juce::String& text)
{
    for (const auto scale : offeredScales)
        if (text == juce::String (scale))
            return scale;

    return 100;
}
} // namespace zuvRescale
