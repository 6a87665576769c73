/*
 * Blends a processed block with the copy taken before processing, by a weight that is the product
 * of two ramps. For each sub-block storeDry runs before the processing and mix after it. No target
 * may change between the two: storeDry skips the copy at a held full weight, and a ramp started
 * afterwards would make mix read old dry samples.
 */
#include "core/DryWetMix.h"

#include "core/ChainConstants.h"

void DryWetMix::prepare (double sampleRate, float mix, bool bypassed)
{
    // Resizes only on a mismatch, so a repeated prepare does not allocate the buffer again.
    if (dryBuffer.getNumChannels() != 2 || dryBuffer.getNumSamples() != talve::chain::maxSubBlock)
        dryBuffer.setSize (2, talve::chain::maxSubBlock);

    mixRamp.reset (sampleRate, (double) talve::chain::rampSeconds);
    bypassWetRamp.reset (sampleRate, (double) talve::chain::rampSeconds);
    mixRamp.setCurrentAndTargetValue (mix);
    bypassWetRamp.setCurrentAndTargetValue (bypassed ? 0.0f : 1.0f);
}

void DryWetMix::setTargets (float mix, bool bypassed) noexcept
{
    mixRamp.setTargetValue (mix);
    bypassWetRamp.setTargetValue (bypassed ? 0.0f : 1.0f);
}

void DryWetMix::settleRamps() noexcept
{
    talve::chain::settle (mixRamp);
    talve::chain::settle (bypassWetRamp);
}

bool DryWetMix::isRampMoving() const noexcept
{
    return mixRamp.isSmoothing() || bypassWetRamp.isSmoothing();
}

float DryWetMix::heldWeight() const noexcept
{
    return juce::jlimit (0.0f, 1.0f, mixRamp.getCurrentValue() * bypassWetRamp.getCurrentValue());
}

void DryWetMix::storeDry (const juce::AudioBuffer<float>& view, int numChannels, int length) noexcept
{
    // A held, fully wet mix never reads the copy.
    if (! isRampMoving() && heldWeight() >= 1.0f)
        return;

    // length must not exceed maxSubBlock, the size set in prepare.
    for (int channel = 0; channel < numChannels; ++channel)
        dryBuffer.copyFrom (channel, 0, view, channel, 0, length);
}

void DryWetMix::mix (juce::AudioBuffer<float>& view, int numChannels, int length) noexcept
{
    if (isRampMoving())
    {
        float* outs[2] {};
        const float* drys[2] {};
        for (int channel = 0; channel < numChannels; ++channel)
        {
            outs[channel] = view.getWritePointer (channel);
            drys[channel] = dryBuffer.getReadPointer (channel);
        }

        for (int i = 0; i < length; ++i)
        {
            const auto w = juce::jlimit (0.0f, 1.0f,
                                         juce::jlimit (0.0f, 1.0f, mixRamp.getNextValue())
                                             * juce::jlimit (0.0f, 1.0f, bypassWetRamp.getNextValue()));
            for (int channel = 0; channel < numChannels; ++channel)
            {
                const auto d = drys[channel][i];
                // At w = 0 the dry sample is taken outright, because a NaN or infinite processed
                // sample times 0 would still be NaN.
                outs[channel][i] = w > 0.0f ? d + (outs[channel][i] - d) * w : d;
            }
        }
        return;
    }

    mixRamp.skip (length);
    bypassWetRamp.skip (length);
    const auto w = heldWeight();

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* out = view.getWritePointer (channel);
        const auto* dry = dryBuffer.getReadPointer (channel);

        // A weight of 1 matches neither branch and leaves the view untouched; that is the case
        // where storeDry made no copy.
        if (w <= 0.0f)
            juce::FloatVectorOperations::copy (out, dry, length);
        else if (w < 1.0f)
            for (int i = 0; i < length; ++i)
                out[i] = dry[i] + (out[i] - dry[i]) * w;
    }
}
