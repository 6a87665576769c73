/*
 * Sets up and steers the two drive stages, the filter stage that runs audio through them, and the
 * input gain. prepare() must come before processing, since it hands the parts their rate and block
 * size. Drive and voicing go to both drive stages alike, whichever placement is heard.
 */
#include "core/PedalStage.h"

#include "core/ChainConstants.h"

void PedalStage::prepare (const juce::dsp::ProcessSpec& spec, float inputDb, const Settings& settings)
{
    for (auto* stage : { &driveStagePre, &driveStagePost })
    {
        stage->prepare (spec);
        stage->drive = settings.drive;
        stage->voicing = settings.voicing;
        // The reset comes last, so it runs with the new drive and voicing in place.
        stage->reset();
    }

    filterStage.prepare (spec.sampleRate, (int) spec.maximumBlockSize, settings.hpfHz, settings.lpfHz, settings.post);

    inputGainStage.prepare (spec);
    inputGainStage.setRampDurationSeconds ((double) talve::chain::rampSeconds);
    inputGainStage.setGainDecibels (inputDb);
}

void PedalStage::setTargets (double sampleRate, const Settings& settings)
{
    // The placement first: a chain that takes over resets with the drive it had.
    filterStage.setPlacement (settings.post, driveStagePre, driveStagePost);
    filterStage.updateFilterTargets ((float) sampleRate, settings.hpfHz, settings.lpfHz);

    for (auto* stage : { &driveStagePre, &driveStagePost })
    {
        stage->drive = settings.drive;
        stage->voicing = settings.voicing;
    }
}

void PedalStage::settleRamps()
{
    filterStage.settleRamps();
    driveStagePre.settleRamps();
    driveStagePost.settleRamps();
}

// The input gain and its ramp are left as they are.
void PedalStage::reset()
{
    filterStage.resetPreFilters();
    filterStage.resetPostFilters();
    driveStagePre.reset();
    driveStagePost.reset();
}
