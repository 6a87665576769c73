/*
 * Delays the signal by a fractional number of samples and then applies a gain of 1 or -1, in
 * place. Prepare comes first, as it sets the delay limit that setTargets and process clamp to. A
 * delay in motion is read anew for each sample, while a settled one is set once per block.
 */
#include "core/reference/ReferencePhaseAlignStage.h"

#include <cmath>

namespace
{
constexpr float rampSeconds = 0.03f;
constexpr float maxDelayMs = 6.0f;
} // namespace

ReferencePhaseAlignStage::ReferencePhaseAlignStage() = default;

float ReferencePhaseAlignStage::delaySamplesFor (float delayMs, float sampleRate, int maxSamples) noexcept
{
    // A time that is not finite becomes 0. At 48 kHz, 2 ms is 0.002 * 48000 = 96 samples, and
    // anything above 6 ms stops at 288.
    const auto t = std::isfinite (delayMs) ? delayMs : 0.0f;
    const auto ms = t < 0.0f ? 0.0f : juce::jmin (t, maxDelayMs);
    // In double, so that whole-sample delays (2 ms at 48 kHz) come out whole.
    return juce::jlimit (0.0f, (float) maxSamples, (float) ((double) ms * 0.001 * (double) sampleRate));
}

void ReferencePhaseAlignStage::prepare (const juce::dsp::ProcessSpec& spec, float delayMs, bool invert)
{
    polarityGain.prepare (spec);
    polarityGain.setRampDurationSeconds ((double) rampSeconds);
    polarityGain.setGainLinear (invert ? -1.0f : 1.0f);

    const auto ratef = (float) spec.sampleRate;
    // Rounded up so that the full 6 ms fits: 264.6 samples at 44.1 kHz give a limit of 265. The
    // outer limit is the capacity the delay line was built with.
    maxPhaseDelaySamples = juce::jlimit (0, maxDelaySamples, (int) std::ceil (0.006f * ratef));
    phaseDelay.prepare (spec);
    phaseDelayRamp.reset (spec.sampleRate, (double) rampSeconds);
    phaseDelayRamp.setCurrentAndTargetValue (delaySamplesFor (delayMs, ratef, maxPhaseDelaySamples));
}

void ReferencePhaseAlignStage::setTargets (double sampleRate, float delayMs, bool invert)
{
    // The gain glides through zero on its way between 1 and -1, so a flip makes no step.
    polarityGain.setGainLinear (invert ? -1.0f : 1.0f);

    const auto samples = delaySamplesFor (delayMs, (float) sampleRate, maxPhaseDelaySamples);
    if (! juce::exactlyEqual (samples, phaseDelayRamp.getTargetValue()))
        phaseDelayRamp.setTargetValue (samples);
}

bool ReferencePhaseAlignStage::isRampMoving() const noexcept
{
    return phaseDelayRamp.isSmoothing();
}

void ReferencePhaseAlignStage::resetDelay() noexcept
{
    // Clears the stored samples only; the delay ramp and the polarity gain keep their positions.
    phaseDelay.reset();
}

void ReferencePhaseAlignStage::process (const juce::dsp::AudioBlock<float>& block) noexcept
{
    const auto m = (int) block.getNumSamples();
    const auto channels = block.getNumChannels();

    if (phaseDelayRamp.isSmoothing())
    {
        // A moving delay follows its ramp sample by sample; held per sub-block it
        // would jump by several samples at every sub-block boundary.
        for (int i = 0; i < m; ++i)
        {
            // One ramp value serves all channels of this sample, which keeps them aligned. Pushing
            // before popping lets a delay of 0 return the sample just written; 2.5 gives the mean
            // of the samples 2 and 3 back.
            const auto d = juce::jlimit (0.0f, (float) maxPhaseDelaySamples, phaseDelayRamp.getNextValue());
            for (size_t ch = 0; ch < channels; ++ch)
            {
                auto* samples = block.getChannelPointer (ch);
                phaseDelay.pushSample ((int) ch, samples[i]);
                samples[i] = phaseDelay.popSample ((int) ch, d);
            }
        }
    }
    else if (m > 0)
    {
        // Reading the value counts as one step, hence the skip by m - 1. The check for m > 0 keeps
        // an empty block from skipping by -1.
        const auto d = phaseDelayRamp.getNextValue();
        phaseDelayRamp.skip (m - 1);
        phaseDelay.setDelay (juce::jlimit (0.0f, (float) maxPhaseDelaySamples, d));

        // Channel by channel, so a mono view uses the first of the two prepared lines.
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

    // Copying an AudioBlock copies the view and not the samples, so the gain still works on the
    // caller's data. The context needs a block that is not const.
    auto view = block;
    polarityGain.process (juce::dsp::ProcessContextReplacing<float> (view));
}
