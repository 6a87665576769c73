/*
 * Ties a knob to its name and value labels, and treats its timer as a one-shot that the first tick
 * stops.
 */
#include "ui/editor/SmallKnobLabelController.h"

BrelkTalveAudioProcessorEditor::SmallKnobLabelController::SmallKnobLabelController (
    juce::Slider& k, juce::Label& nl, juce::Label& vl, juce::String n, int pm)
    : knob (&k), nameLabel (&nl), valueLabel (&vl), name (std::move (n)), percentMode (pm)
{
}

BrelkTalveAudioProcessorEditor::SmallKnobLabelController::~SmallKnobLabelController()
{
    // Stopped first, so that no tick arrives while the members are being destroyed.
    stopTimer();
}

void BrelkTalveAudioProcessorEditor::SmallKnobLabelController::onPress() {}

void BrelkTalveAudioProcessorEditor::SmallKnobLabelController::onRelease() {}

juce::String BrelkTalveAudioProcessorEditor::SmallKnobLabelController::makeValueText() const
{
    return {};
}

void BrelkTalveAudioProcessorEditor::SmallKnobLabelController::timerCallback()
{
    stopTimer();
}
