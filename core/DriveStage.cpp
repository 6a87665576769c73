#include "core/DriveStage.h"

void DriveStage::prepare (const juce::dsp::ProcessSpec&)
{
    prepared = true;
}

void DriveStage::reset()
{
}

void DriveStage::process (const juce::dsp::AudioBlock<float>&)
{
}
