#include "core/FilterPlacementStage.h"

void FilterPlacementStage::prepare (double, int, float, float, bool post, DriveStage&, DriveStage&)
{
    placementIsPost = post;
}

void FilterPlacementStage::setPlacement (bool post, DriveStage&, DriveStage&)
{
    placementIsPost = post;
}

void FilterPlacementStage::updateFilterTargets (float, float, float)
{
}

bool FilterPlacementStage::isRampMoving() const noexcept
{
    return false;
}

void FilterPlacementStage::process (const juce::dsp::AudioBlock<float>& block, juce::dsp::Gain<float>& inputGain,
                                    DriveStage& pre, DriveStage& postStage)
{
    auto view = block;
    inputGain.process (juce::dsp::ProcessContextReplacing<float> (view));
    (placementIsPost ? postStage : pre).process (block);
}

void FilterPlacementStage::resetPreFilters()
{
}

void FilterPlacementStage::resetPostFilters()
{
}
