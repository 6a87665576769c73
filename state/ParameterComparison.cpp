/*
 * Decides whether two normalised values of a parameter look the same once turned into real units
 * and rounded. parameterValuesEqual maps both inputs through the parameter's range, and
 * roundForComparison picks the rounding by parameter ID, so two values are equal when they land on
 * the same step.
 */
#include "state/ParameterComparison.h"

#include <cmath>

namespace talve::state
{
namespace
{
double roundHalfToEven (double x) noexcept
{
    const auto lower = std::floor (x);
    const auto fraction = x - lower;

    if (fraction > 0.5)
        return lower + 1.0;
    if (fraction < 0.5)
        return lower;
    // An exact half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return juce::exactlyEqual (std::fmod (lower, 2.0), 0.0) ? lower : lower + 1.0;
}

float roundHalfAwayFromZero (float x) noexcept { return std::round (x); }

bool isWholeNumberParameter (const juce::String& paramID) noexcept
{
    for (auto* name : { "globalMix", "limiterButton", "filterButton", "wetPolarity", "channelMode", "talveSwitch" })
        if (paramID == name)
            return true;
    return false;
}
} // namespace

double roundForComparison (const juce::String& paramID, double value)
{
    // NaN comes back unchanged and equals nothing, so two NaN results compare as different.
    if (! std::isfinite (value))
        return value;

    // Rounding comes before the limit test: 9.4 rounds to 9 and gives -1, while 9.5 rounds to 10
    // and stays 10.
    if (paramID == "hpfHz")
        return roundHalfAwayFromZero ((float) value) < 10.0f ? -1.0 : roundHalfToEven (value);

    if (paramID == "lpfHz")
        return roundHalfAwayFromZero ((float) value) > 20000.0f ? -1.0 : roundHalfToEven (value);

    if (isWholeNumberParameter (paramID))
    {
        // Clamping keeps the cast below in range, since converting a larger double to int32 is
        // undefined.
        const auto limit = (double) std::numeric_limits<juce::int32>::max();
        return (double) (juce::int32) juce::jlimit (-limit, limit, roundHalfToEven (value));
    }

    // 0.125 becomes 12.5, then 12, and returns 0.12.
    return roundHalfToEven (value * 100.0) / 100.0;
}

bool parameterValuesEqual (const juce::RangedAudioParameter* param, float normalisedA, float normalisedB)
{
    if (param == nullptr)
        return std::abs (normalisedA - normalisedB) <= 0.000001f;

    const auto& range = param->getNormalisableRange();
    const auto& paramID = param->paramID;
    return juce::exactlyEqual (roundForComparison (paramID, (double) range.convertFrom0to1 (normalisedA)),
                               roundForComparison (paramID, (double) range.convertFrom0to1 (normalisedB)));
}

bool parameterValuesEqual (juce::AudioProcessorValueTreeState& apvts, const juce::String& paramID,
                           float normalisedA, float normalisedB)
{
    return parameterValuesEqual (apvts.getParameter (paramID), normalisedA, normalisedB);
}
} // namespace talve::state
