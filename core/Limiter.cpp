#include "core/Limiter.h"

#include "core/ChainConstants.h"
#include "core/ChannelPair.h"

#include <cmath>
#include <cstdint>
#include <cstring>

const float Limiter::ceiling = (float) std::pow (10.0, -0.01 / 20.0);
const float Limiter::bound = (float) std::pow (10.0, -0.003 / 20.0);

namespace
{
constexpr float rampSeconds = talve::chain::limiterRampSeconds;
constexpr float activeThreshold = 0.000001f;

float targetGain (float x, float c) noexcept
{
    const auto level = std::abs (x);
    return level > c ? c / level : 1.0f;
}

// Instant attack, exponential release.
float nextGain (float g, float target, float release) noexcept
{
    return target < g ? target : release * g + (1.0f - release) * target;
}

float clampBound (float v) noexcept { return juce::jlimit (-Limiter::bound, Limiter::bound, v); }

// Weighted as (1 - e) x + e y rather than x + (y - x) e: once the limiter is fully
// on the output is exactly y, with no rounding at the scale of a hot input.
float fadeIn (float x, float y, float e) noexcept { return (1.0f - e) * x + e * y; }
} // namespace

float Limiter::releaseCoefficientFor (float sampleRate, int mode) noexcept
{
    const auto seconds = mode >= 2 ? 0.01f : 0.15f;
    return std::exp (-1.0f / (juce::jmax (1.0f, sampleRate) * seconds));
}

void Limiter::prepare (double sampleRate, int mode, bool dualMonoRequested)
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

void Limiter::setMode (double sampleRate, int mode, bool dualMonoRequested, int numChannels)
{
    limiterEnableRamp.setTargetValue (mode > 0 ? 1.0f : 0.0f);

    const auto limited = juce::jlimit (0, 2, mode);
    if (limited != limiterMode)
    {
        limiterMode = limited;
        limiterReleaseCoefficient = releaseCoefficientFor ((float) sampleRate, limited);
        limiterReleaseRamp.setTargetValue (limiterReleaseCoefficient);
    }

    // A mono bus always counts as linked.
    const auto dual = numChannels >= 2 && dualMonoRequested ? 1 : 0;
    if (numChannels >= 2 && dual != dualMono)
    {
        handOverGains (dual == 1);
        dualMono = dual;
    }

    channelModeRamp.setTargetValue ((float) dual);
}

void Limiter::handOverGains (bool toDualMono) noexcept
{
    for (auto* g : { &limiterGainLinked, &limiterGain[0], &limiterGain[1] })
        if (! std::isfinite (*g))
            *g = 1.0f;

    if (toDualMono)
        limiterGain[0] = limiterGain[1] = limiterGainLinked;
    else
        limiterGainLinked = juce::jmin (limiterGain[0], limiterGain[1]);
}

bool Limiter::isActive() const noexcept
{
    return limiterEnableRamp.getCurrentValue() > activeThreshold || limiterEnableRamp.getTargetValue() > activeThreshold;
}

bool Limiter::isFullyOn() const noexcept
{
    return limiterEnableRamp.getCurrentValue() >= 1.0f && limiterEnableRamp.getTargetValue() >= 1.0f;
}

bool Limiter::isRampMoving() const noexcept
{
    return limiterEnableRamp.isSmoothing() || limiterReleaseRamp.isSmoothing() || channelModeRamp.isSmoothing();
}

void Limiter::resetGains() noexcept
{
    limiterGain = { 1.0f, 1.0f };
    limiterGainLinked = 1.0f;
}

void Limiter::settleRamps() noexcept
{
    talve::chain::settle (limiterEnableRamp);
    talve::chain::settle (limiterReleaseRamp);
    talve::chain::settle (channelModeRamp);
}

void Limiter::skip (int numSamples) noexcept
{
    limiterEnableRamp.skip (numSamples);
    limiterReleaseRamp.skip (numSamples);
    channelModeRamp.skip (numSamples);
    resetGains();
}

void Limiter::process (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto numSamples = (int) block.getNumSamples();
    if (block.getNumChannels() >= 2)
        processStereo (block.getChannelPointer (0), block.getChannelPointer (1), numSamples);
    else if (block.getNumChannels() == 1)
        processMono (block.getChannelPointer (0), numSamples);
}

// Both gain computers run all the time, so a channel-mode change only moves the blend.
// The two channels run as one pair; the linked gain runs in both lanes of a pair
// of its own, so every lane does the scalar arithmetic of its channel.
void Limiter::processStereo (float* left, float* right, int numSamples) noexcept
{
    if (isRampMoving())
    {
        for (int i = 0; i < numSamples; ++i)
        {
            const auto e = limiterEnableRamp.getNextValue();
            const auto r = limiterReleaseRamp.getNextValue();
            const auto w = juce::jlimit (0.0f, 1.0f, channelModeRamp.getNextValue());
            processStereoRun (left + i, right + i, 1, e, r, w);
        }
        return;
    }

    // Settled ramps return their targets without moving.
    processStereoRun (left, right, numSamples, limiterEnableRamp.getTargetValue(), limiterReleaseRamp.getTargetValue(),
                      juce::jlimit (0.0f, 1.0f, channelModeRamp.getTargetValue()));
}

// With the limiter fully on, one gain computer fully in charge, a release between
// 0.5 and 1 and every gain at exactly 1, a frame whose samples are normal (or zero)
// and not above the ceiling comes out as it went in and leaves every gain at
// exactly 1 (r + (1 - r) is exact there). How many frames from the start are such.
int Limiter::untouchedFrames (const float* left, const float* right, int numSamples, float e, float r, float w) const noexcept
{
    const auto oneGain = juce::exactlyEqual (w, 0.0f) || juce::exactlyEqual (w, 1.0f);
    if (! juce::exactlyEqual (e, 1.0f) || ! oneGain || r < 0.5f || r > 1.0f || ! juce::exactlyEqual (limiterGain[0], 1.0f)
        || ! juce::exactlyEqual (limiterGain[1], 1.0f) || ! juce::exactlyEqual (limiterGainLinked, 1.0f))
        return 0;

    std::uint32_t ceilingBits;
    std::memcpy (&ceilingBits, &ceiling, sizeof ceilingBits);

    // On the bits, so that a denormal is told apart from zero whatever the FPU's modes.
    auto untouched = [ceilingBits] (float x)
    {
        std::uint32_t bits;
        std::memcpy (&bits, &x, sizeof bits);
        const auto magnitude = bits & 0x7fffffffu;
        return magnitude <= ceilingBits && (magnitude >= 0x00800000u || magnitude == 0);
    };

    int i = 0;
    while (i < numSamples && untouched (left[i]) && untouched (right[i]))
        ++i;
    return i;
}

void Limiter::processStereoRun (float* left, float* right, int numSamples, float e, float r, float w) noexcept
{
    const auto skipped = untouchedFrames (left, right, numSamples, e, r, w);
    left += skipped;
    right += skipped;
    numSamples -= skipped;

    using talve::dsp::FloatPair;
    const auto c = FloatPair::broadcast (ceiling);
    const auto one = FloatPair::broadcast (1.0f);
    auto gains = FloatPair::of (limiterGain[0], limiterGain[1]);
    auto linked = FloatPair::broadcast (limiterGainLinked);

    auto nextGains = [r] (FloatPair g, FloatPair target)
    { return talve::dsp::select (talve::dsp::lessThan (target, g), target, r * g + (1.0f - r) * target); };

    auto clampPair = [] (FloatPair v)
    { return talve::dsp::jlimit (-bound, bound, v); };

    for (int i = 0; i < numSamples; ++i)
    {
        const auto x = FloatPair::load (left + i, right + i);
        const auto level = talve::dsp::abs (x);
        const auto target = talve::dsp::select (talve::dsp::lessThan (c, level), c / level, one);

        // The louder channel's target: left's unless the right is at least as loud.
        const auto louder = talve::dsp::lessThan (level.swapped(), level);
        const auto linkedTarget = talve::dsp::select (louder, target, target.swapped()).leftBroadcast();

        gains = nextGains (gains, target);
        linked = nextGains (linked, linkedTarget);

        const auto y = (1.0f - w) * clampPair (x * linked) + w * clampPair (x * gains);
        ((1.0f - e) * x + e * y).store (left + i, right + i);
    }

    limiterGain = { gains.left(), gains.right() };
    limiterGainLinked = linked.left();
}

void Limiter::processMono (float* samples, int numSamples) noexcept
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
