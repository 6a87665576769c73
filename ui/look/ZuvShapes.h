#pragma once

#include <juce_graphics/juce_graphics.h>

namespace zuvShapes
{
// A rectangle with some corners rounded; falls back to a plain rectangle when
// nothing would be rounded. Flags are given clockwise from the top left, while
// juce::Path takes the bottom-left flag before the bottom-right one.
inline juce::Path roundedShape (juce::Rectangle<float> area, float radius, bool topLeft, bool topRight,
                                bool bottomRight, bool bottomLeft)
{
    juce::Path path;

    if (radius <= 0.0f || ! (topLeft || topRight || bottomRight || bottomLeft))
        path.addRectangle (area);
    else
        path.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), radius, radius, topLeft,
                                  topRight, bottomLeft, bottomRight);

    return path;
}
} // namespace zuvShapes
