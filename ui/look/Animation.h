#pragma once

#include <juce_core/juce_core.h>

#include <algorithm>
#include <functional>

// Shared timing of the hover and fade animations. Controls read the time through a
// replaceable clock so their steps can be driven exactly.
namespace zuvAnim
{
using Clock = std::function<juce::uint32()>;

inline juce::uint32 systemNow() { return juce::Time::getMillisecondCounter(); }

constexpr int hoverDurationMs = 250;
constexpr int fastTickMs = 16;
constexpr int slowTickMs = 33;

// Fraction 0..1 of a run of the given length; the unsigned difference survives
// the counter wrapping.
inline float progress (juce::uint32 now, juce::uint32 startMs, float durationMs)
{
    return std::min (1.0f, (float) (juce::uint32) (now - startMs) / durationMs);
}

inline float smoothstep (float e) { return e * e * (3.0f - 2.0f * e); }
inline float linear (float e) { return e; }
} // namespace zuvAnim
