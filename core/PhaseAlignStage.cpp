/*
 * Delays the processed signal through a two-channel delay line, then applies the polarity as a
 * gain of 1 or -1. prepare() sets the delay limit that setTargets() and process() rely on, so it
 * must run first. Later changes only move ramp targets, and process() advances the ramps.
 */
#include "core/PhaseAlignStage.h"

#include "core/ChainConstants.h"
#include "core/HeldGain.h"

#include <cmath>

namespace
{
using talve::chain::rampSeconds;
constexpr float maxDelayMs = 6.0f;
} // namespace

PhaseAlignStage::PhaseAlignStage() = default;

float PhaseAlignStage::delaySamplesFor (float delayMs, float sampleRate, int maxSamples) noexcept
{
    // A delay that is not finite counts as 0, a negative one as 0 and one above 6 ms as 6; 2 ms at
    // 48 kHz gives 96 samples.
    const auto t = std::isfinite (delayMs) ? delayMs : 0.0f;
    const auto ms = t < 0.0f ? 0.0f : juce::jmin (t, maxDelayMs);
    // In double, so that whole-sample delays (2 ms at 48 kHz) come out whole.
    return juce::jlimit (0.0f, (float) maxSamples, (float) ((double) ms * 0.001 * (double) sampleRate));
}

void PhaseAlignStage::prepare (const juce::dsp::ProcessSpec& spec, float delayMs, bool invert)
{
    polarityGain.prepare (spec);
    polarityGain.setRampDurationSeconds ((double) rampSeconds);
    // This sets only the target, so the gain ramps to it from where it stands.
    polarityGain.setGainLinear (invert ? -1.0f : 1.0f);

    const auto ratef = (float) spec.sampleRate;
    // Rounded up to hold the full 6 ms: 264.6 samples at 44.1 kHz become 265.
    maxPhaseDelaySamples = juce::jlimit (0, maxDelaySamples, (int) std::ceil (0.006f * ratef));
    phaseDelay.reset();
    phaseDelayRamp.reset (spec.sampleRate, (double) rampSeconds);
    // Current value and target are set together, so the delay does not glide in from an older
    // setting.
    phaseDelayRamp.setCurrentAndTargetValue (delaySamplesFor (delayMs, ratef, maxPhaseDelaySamples));
}

void PhaseAlignStage::setTargets (double sampleRate, float delayMs, bool invert)
{
    polarityGain.setGainLinear (invert ? -1.0f : 1.0f);

    const auto samples = delaySamplesFor (delayMs, (float) sampleRate, maxPhaseDelaySamples);
    // Compared with the target, not the current value, so repeating a setting leaves a running
    // ramp alone.
    if (! juce::exactlyEqual (samples, phaseDelayRamp.getTargetValue()))
        phaseDelayRamp.setTargetValue (samples);
}

bool PhaseAlignStage::isRampMoving() const noexcept
{
    // The polarity ramp is not reported here.
    return phaseDelayRamp.isSmoothing();
}

void PhaseAlignStage::settleDelay() noexcept
{
    talve::chain::settle (phaseDelayRamp);
}

void PhaseAlignStage::resetDelay() noexcept
{
    phaseDelay.reset();
}

void PhaseAlignStage::process (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto m = (int) block.getNumSamples();
    const auto channels = block.getNumChannels();

    if (phaseDelayRamp.isSmoothing())
    {
        // A moving delay follows its ramp sample by sample; held per sub-block it
        // would jump by several samples at every sub-block boundary.
        for (int i = 0; i < m; ++i)
        {
            phaseDelay.setDelay (juce::jlimit (0.0f, (float) maxPhaseDelaySamples, phaseDelayRamp.getNextValue()));
            for (size_t ch = 0; ch < channels; ++ch)
            {
                auto* samples = block.getChannelPointer (ch);
                phaseDelay.pushSample ((int) ch, samples[i]);
                samples[i] = phaseDelay.popSample ((int) ch);
            }
        }
    }
    else if (m > 0)
    {
        const auto d = phaseDelayRamp.getNextValue();
        phaseDelayRamp.skip (m - 1);
        phaseDelay.setDelay (juce::jlimit (0.0f, (float) maxPhaseDelaySamples, d));

        // A mono view uses the first of the two lines.
        if (channels == 2)
            phaseDelay.processPair (block.getChannelPointer (0), block.getChannelPointer (1), m);
        else
            for (size_t ch = 0; ch < channels; ++ch)
            {
                auto* samples = block.getChannelPointer (ch);
                for (int i = 0; i < m; ++i)
                {
                    phaseDelay.pushSample ((int) ch, samples[i]);
                    samples[i] = phaseDelay.popSample ((int) ch);
                }
            }
    }

    // The gain comes after the delay, so a flip acts on the output at once; its ramp passes
    // through zero between 1 and -1.
    talve::dsp::applyGain (polarityGain, block);
}
