#pragma once

#include <juce_graphics/juce_graphics.h>

// The colours the interface shares (ARGB). The two pinks differ on purpose: the size
// menu's mark takes the second one.
namespace zuvColours
{
constexpr juce::uint32 accent = 0xFFD368AC;
constexpr juce::uint32 accentSizeMark = 0xFFD366AC;
constexpr juce::uint32 lightAccent = 0xFFDC91C2;
constexpr juce::uint32 warmWhite = 0xFFF2F0E9;
constexpr juce::uint32 lightGrey = 0xFFE6E7E8;
constexpr juce::uint32 midGrey = 0xFF8E8E8E;
constexpr juce::uint32 sizeMenuGrey = 0xFFA0A0A0;
constexpr juce::uint32 grey = 0xFF4C4C4C;
constexpr juce::uint32 darkGrey = 0xFF383838;
constexpr juce::uint32 darkerGrey = 0xFF2D2D2D;
constexpr juce::uint32 nearBlack = 0xFF1C1C1C;
constexpr juce::uint32 meterRed = 0xFFC01C2C;
constexpr juce::uint32 white = 0xFFFFFFFF;
constexpr juce::uint32 black = 0xFF000000;

inline juce::Colour colour (juce::uint32 argb) { return juce::Colour (argb); }
} // namespace zuvColours
