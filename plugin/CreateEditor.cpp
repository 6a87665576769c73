#include "core/BrelkTalveAudioProcessor.h"
#include "ui/editor/BrelkTalveAudioProcessorEditor.h"

// Lives with the plug-in target rather than in core/, which knows nothing of the UI.
juce::AudioProcessorEditor* BrelkTalveAudioProcessor::createEditor()
{
    return new BrelkTalveAudioProcessorEditor (*this);
}
