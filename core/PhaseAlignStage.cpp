#include "core/PhaseAlignStage.h"

void PhaseAlignStage::prepare (const juce::dsp::ProcessSpec& spec, float, bool invert)
{
    polarityGain.prepare (spec);
    polarityGain.setRampDurationSeconds ((double) 0.03f);
    polarityGain.setGainLinear (invert ? -1.0f : 1.0f);
}

void PhaseAlignStage::setTargets (double, float, bool invert)
{
    polarityGain.setGainLinear (invert ? -1.0f : 1.0f);
}

bool PhaseAlignStage::isRampMoving() const noexcept
{
    return false;
}

void PhaseAlignStage::process (const juce::dsp::AudioBlock<float>& block)
{
    auto view = block;
    polarityGain.process (juce::dsp::ProcessContextReplacing<float> (view));
}
