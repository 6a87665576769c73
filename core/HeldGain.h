#pragma once

#include <juce_dsp/juce_dsp.h>

namespace talve::dsp
{
// juce::dsp::Gain::process, for a gain that holds still without the per-sample
// gain array that JUCE fills on every call: each sample times the held gain, the
// same product. A moving gain goes through JUCE as before.
inline void applyGain (juce::dsp::Gain<float>& gain, const juce::dsp::AudioBlock<float>& block) noexcept
{
    if (gain.isSmoothing())
    {
        auto view = block;
        gain.process (juce::dsp::ProcessContextReplacing<float> (view));
        return;
    }

    const auto g = gain.getGainLinear();
    const auto n = (int) block.getNumSamples();
    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
        juce::FloatVectorOperations::multiply (block.getChannelPointer (ch), g, n);
}
} // namespace talve::dsp
