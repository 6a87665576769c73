#pragma once

#include <juce_graphics/juce_graphics.h>

// Where the editor places its controls, in design pixels (512 x 528). The
// artwork is drawn at twice that size; every overlay must land exactly on the
// part of the background it replaces.
namespace layout
{
constexpr float scale = 2.0f;
constexpr int designWidth = 512;
constexpr int designHeight = 528;
constexpr float headerHeight = 64.0f;

inline const juce::Rectangle<float> logoArea { 16.0f, 0.0f, 112.0f, 64.0f };
inline const juce::Rectangle<float> driveKnob { 152.0f, 128.0f, 80.0f, 80.0f };
inline const juce::Rectangle<float> levelKnob { 280.0f, 128.0f, 80.0f, 80.0f };
inline const juce::Rectangle<float> modeSwitch { 232.0f, 200.0f, 48.0f, 48.0f };
inline const juce::Rectangle<float> led { 216.0f, 288.0f, 80.0f, 80.0f };
inline const juce::Rectangle<float> footswitch { 232.0f, 352.0f, 48.0f, 48.0f };
inline const juce::Rectangle<float> inputFader { 28.0f, 146.0f, 80.0f, 298.0f };
inline const juce::Rectangle<float> outputFader { 404.0f, 146.0f, 80.0f, 298.0f };
inline const juce::Rectangle<float> inputMeter { 64.0f, 176.0f, 8.0f, 176.0f };
inline const juce::Rectangle<float> outputMeter { 440.0f, 176.0f, 8.0f, 176.0f };

// Sizes of the parts, in design pixels, shared by the background and the overlays.
constexpr float knobHoleRadius = 38.0f;
constexpr float knobDomeRadius = 33.0f;
constexpr float knobDotDistance = 27.0f;
constexpr float knobDotRadius = 4.5f;
constexpr float switchPlateRadius = 21.0f;
constexpr float footswitchCapRadius = 17.0f;
constexpr float footswitchBezelRadius = 22.5f;
constexpr float ledLensRadius = 6.5f;
constexpr float ledBezelRadius = 9.0f;

// Rotary travel of the big knobs (JUCE's default angles), measured from straight up.
constexpr float knobTravel = juce::MathConstants<float>::pi * 0.8f;

inline juce::Rectangle<float> toPixels (juce::Rectangle<float> r) { return r * scale; }
inline juce::Point<float> toPixels (juce::Point<float> p) { return p * scale; }
} // namespace layout
