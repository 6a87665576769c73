/*
 * Pulls peaks down with a gain worked out sample by sample, then fades between the plain input and
 * the limited signal. Prepare sets ramp lengths and starting values and has to come first; setMode
 * then moves the ramp targets and hands the gains over when the channel mode changes. After that,
 * a block goes through either process or skip, and both move the three ramps on by its length, so
 * that mode changes also finish while the limiter is off.
 */
#include "core/reference/ReferenceLimiter.h"

#include "core/ChainConstants.h"

#include <cmath>

// About 0.99885, with the clamp just above it at about 0.99966. The gap leaves room for the
// rounding in x * (c / level), so that the clamp does not shave ordinary limited peaks.
const float ReferenceLimiter::ceiling = (float) std::pow (10.0, -0.01 / 20.0);
const float ReferenceLimiter::bound = (float) std::pow (10.0, -0.003 / 20.0);

namespace
{
constexpr float rampSeconds = talve::chain::limiterRampSeconds;
constexpr float activeThreshold = 0.000001f;

// For x = -2 this gives 0.99885 / 2, about 0.4994; at or below the ceiling it is 1. A NaN sample
// fails the comparison and also yields 1, so it does not get into the gain state.
float targetGain (float x, float c) noexcept
{
    const auto level = std::abs (x);
    return level > c ? c / level : 1.0f;
}

// Instant attack, exponential release.
float nextGain (float g, float target, float release) noexcept
{
    // The release branch runs when target >= g, so the result lies between the two and does not
    // pass the target: the gain is low enough for the current sample. With g = 0.5, target = 1 and
    // release = 0.99986 the next gain is 0.50007.
    return target < g ? target : release * g + (1.0f - release) * target;
}

float clampBound (float v) noexcept { return juce::jlimit (-ReferenceLimiter::bound, ReferenceLimiter::bound, v); }

// Weighted as (1 - e) x + e y rather than x + (y - x) e: once the limiter is fully
// on the output is exactly y, with no rounding at the scale of a hot input.
float fadeIn (float x, float y, float e) noexcept { return (1.0f - e) * x + e * y; }
} // namespace

// A one-pole time constant: after `seconds` the distance to the target has shrunk to 1/e. Mode 2
// at 48 kHz gives exp (-1 / 480), about 0.9979. The lower limit on the rate keeps a rate of 0 from
// dividing by zero.
float ReferenceLimiter::releaseCoefficientFor (float sampleRate, int mode) noexcept
{
    const auto seconds = mode >= 2 ? 0.01f : 0.15f;
    return std::exp (-1.0f / (juce::jmax (1.0f, sampleRate) * seconds));
}

void ReferenceLimiter::prepare (double sampleRate, int mode, bool dualMonoRequested)
{
    resetGains();

    limiterReleaseCoefficient = releaseCoefficientFor ((float) sampleRate, mode);
    limiterEnableRamp.reset (sampleRate, (double) rampSeconds);
    limiterEnableRamp.setCurrentAndTargetValue (mode >= 1 ? 1.0f : 0.0f);
    limiterReleaseRamp.reset (sampleRate, (double) rampSeconds);
    limiterReleaseRamp.setCurrentAndTargetValue (limiterReleaseCoefficient);
    limiterMode = juce::jlimit (0, 2, mode);

    dualMono = dualMonoRequested ? 1 : 0;
    channelModeRamp.reset (sampleRate, (double) rampSeconds);
    channelModeRamp.setCurrentAndTargetValue ((float) dualMono);
}

void ReferenceLimiter::setMode (double sampleRate, int mode, bool dualMonoRequested, int numChannels)
{
    limiterEnableRamp.setTargetValue (mode > 0 ? 1.0f : 0.0f);

    const auto limited = juce::jlimit (0, 2, mode);
    // Switching off counts as a change too: from mode 2 to 0 the release glides from 10 ms to 150
    // ms while the enable ramp fades the limiter out.
    if (limited != limiterMode)
    {
        limiterMode = limited;
        limiterReleaseCoefficient = releaseCoefficientFor ((float) sampleRate, limited);
        limiterReleaseRamp.setTargetValue (limiterReleaseCoefficient);
    }

    // A mono bus always counts as linked.
    const auto dual = numChannels >= 2 && dualMonoRequested ? 1 : 0;
    // With one channel `dualMono` and the gains stay as they are, because processMono goes on
    // using limiterGain[0].
    if (numChannels >= 2 && dual != dualMono)
    {
        handOverGains (dual == 1);
        dualMono = dual;
    }

    channelModeRamp.setTargetValue ((float) dual);
}

void ReferenceLimiter::handOverGains (bool toDualMono) noexcept
{
    // This must come before the copy or minimum below: a NaN gain would stay NaN in nextGain,
    // since the comparison fails and the release branch multiplies it.
    for (auto* g : { &limiterGainLinked, &limiterGain[0], &limiterGain[1] })
        if (! std::isfinite (*g))
            *g = 1.0f;

    // The incoming gain computer starts from the outgoing one's reduction, so the blend has no
    // jump to cross. Gains of 0.5 and 0.8 link to 0.5, the lower one, so neither channel gets
    // louder at the switch.
    if (toDualMono)
        limiterGain[0] = limiterGain[1] = limiterGainLinked;
    else
        limiterGainLinked = juce::jmin (limiterGain[0], limiterGain[1]);
}

bool ReferenceLimiter::isActive() const noexcept
{
    // The current value keeps a fade-out active, and the target makes a fade-in count before its
    // first step.
    return limiterEnableRamp.getCurrentValue() > activeThreshold || limiterEnableRamp.getTargetValue() > activeThreshold;
}

bool ReferenceLimiter::isFullyOn() const noexcept
{
    return limiterEnableRamp.getCurrentValue() >= 1.0f && limiterEnableRamp.getTargetValue() >= 1.0f;
}

bool ReferenceLimiter::isRampMoving() const noexcept
{
    return limiterEnableRamp.isSmoothing() || limiterReleaseRamp.isSmoothing() || channelModeRamp.isSmoothing();
}

void ReferenceLimiter::resetGains() noexcept
{
    limiterGain = { 1.0f, 1.0f };
    limiterGainLinked = 1.0f;
}

// Stands in for process while the limiter is off. The gains return to 1 so that a later fade-in
// does not start from an old reduction.
void ReferenceLimiter::skip (int numSamples) noexcept
{
    limiterEnableRamp.skip (numSamples);
    limiterReleaseRamp.skip (numSamples);
    channelModeRamp.skip (numSamples);
    resetGains();
}

void ReferenceLimiter::process (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto numSamples = (int) block.getNumSamples();
    if (block.getNumChannels() >= 2)
        processStereo (block.getChannelPointer (0), block.getChannelPointer (1), numSamples);
    else if (block.getNumChannels() == 1)
        processMono (block.getChannelPointer (0), numSamples);
}

// Both gain computers run all the time, so a channel-mode change only moves the blend.
void ReferenceLimiter::processStereo (float* left, float* right, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
    {
        const auto e = limiterEnableRamp.getNextValue();
        const auto r = limiterReleaseRamp.getNextValue();
        const auto w = juce::jlimit (0.0f, 1.0f, channelModeRamp.getNextValue());
        const auto xL = left[i];
        const auto xR = right[i];

        const auto tL = targetGain (xL, ceiling);
        const auto tR = targetGain (xR, ceiling);
        // The louder channel sets the linked target. With xL = 0.5 and xR = 2 both are scaled by
        // about 0.4994, which keeps their balance.
        const auto tK = std::abs (xR) < std::abs (xL) ? tL : tR;

        limiterGain[0] = nextGain (limiterGain[0], tL, r);
        limiterGain[1] = nextGain (limiterGain[1], tR, r);
        limiterGainLinked = nextGain (limiterGainLinked, tK, r);

        // Clamping comes before blending: a weighted mean of two bounded values stays within the
        // bound. At w = 0 only the linked gain counts, at w = 1 only the channel's own.
        const auto yL = (1.0f - w) * clampBound (xL * limiterGainLinked) + w * clampBound (xL * limiterGain[0]);
        const auto yR = (1.0f - w) * clampBound (xR * limiterGainLinked) + w * clampBound (xR * limiterGain[1]);

        left[i] = fadeIn (xL, yL, e);
        right[i] = fadeIn (xR, yR, e);
    }
}

void ReferenceLimiter::processMono (float* samples, int numSamples) noexcept
{
    // The channel mode plays no part here, but its ramp still has to arrive.
    channelModeRamp.skip (numSamples);

    for (int i = 0; i < numSamples; ++i)
    {
        const auto e = limiterEnableRamp.getNextValue();
        const auto r = limiterReleaseRamp.getNextValue();
        const auto x = samples[i];

        limiterGain[0] = nextGain (limiterGain[0], targetGain (x, ceiling), r);
        samples[i] = fadeIn (x, clampBound (x * limiterGain[0]), e);
    }
}
