#pragma once

#include <juce_dsp/juce_dsp.h>

// The pedal's drive stage: drive and the two voicings with their tone filters.
class DriveStage
{
public:
    void prepare (const juce::dsp::ProcessSpec& spec);
    void reset();
    void process (const juce::dsp::AudioBlock<float>& block);

    float drive = 0.0f; // target drive 0..10, written by the processor before each process call
    int voicing = 0;    // 0 "TALVE", 1 "TALVENE"

private:
    bool prepared = false;
};
