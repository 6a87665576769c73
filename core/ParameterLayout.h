#pragma once

#include "core/Rounding.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The fourteen parameters: IDs, ranges, defaults and their text conversions.
namespace talve::params
{
namespace id
{
    inline constexpr const char* bypassOn = "bypassOn";
    inline constexpr const char* inputGain = "inputGain";
    inline constexpr const char* outputGain = "outputGain";
    inline constexpr const char* talveDrive = "talveDrive";
    inline constexpr const char* talveSwitch = "talveSwitch";
    inline constexpr const char* talveLevel = "talveLevel";
    inline constexpr const char* limiterButton = "limiterButton";
    inline constexpr const char* channelMode = "channelMode";
    inline constexpr const char* hpfHz = "hpfHz";
    inline constexpr const char* lpfHz = "lpfHz";
    inline constexpr const char* filterButton = "filterButton";
    inline constexpr const char* wetPolarity = "wetPolarity";
    inline constexpr const char* msDelayForPhase = "msDelayForPhase";
    inline constexpr const char* globalMix = "globalMix";
} // namespace id

inline constexpr float hpfOff = 0.0f;     // hpfHz value that switches the high-pass off
inline constexpr float lpfOff = 20001.0f; // lpfHz value that switches the low-pass off

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

juce::NormalisableRange<float> makeHpfRange();
juce::NormalisableRange<float> makeLpfRange();

// Shared number parser of the text-to-value functions: an optional unit suffix,
// then a plain decimal number; anything else reads as 0.
float parseParameterText (const juce::String& text);

using talve::roundAway;
} // namespace talve::params
