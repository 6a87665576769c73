#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace zuvRescale
{
// A plain editor of the design size (512 x 528) that the wrapper shows until the
// full editor takes its place.
class StandInEditor : public juce::AudioProcessorEditor
{
public:
    explicit StandInEditor (juce::AudioProcessor& owner);

    void paint (juce::Graphics&) override;

private:
    juce::Image background;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandInEditor)
};
} // namespace zuvRescale
