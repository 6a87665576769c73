/*
 * Declares a timer-driven helper, nested in the editor class, that holds one knob, its two labels
 * and the state of a fade between them.
 */
#pragma once

#include "ui/editor/BrelkTalveAudioProcessorEditor.h"

// Swaps a small knob's caption for its value while the knob is turned.
class BrelkTalveAudioProcessorEditor::SmallKnobLabelController : public juce::Timer
{
public:
    SmallKnobLabelController (juce::Slider& knob, juce::Label& nameLabel, juce::Label& valueLabel, juce::String name,
                              int percentMode);
    ~SmallKnobLabelController() override;

    void onPress();
    void onRelease();
    juce::String makeValueText() const;
    void timerCallback() override;

    // The knob and labels are not owned: the constructor takes their addresses, so they must
    // outlive any use made of them here.
    juce::Slider* knob = nullptr;
    juce::Label* nameLabel = nullptr;
    juce::Label* valueLabel = nullptr;
    juce::String name;
    int percentMode = 0;
    bool enabled = true;
    std::atomic<int> pressGeneration { 0 };
    float nameFrom = 1.0f, valueFrom = 0.0f;
    float nameTarget = 1.0f, valueTarget = 0.0f;
    juce::uint32 fadeStartMs = 0;

    // Lets a juce::WeakReference to this object turn null once it is deleted.
    JUCE_DECLARE_WEAK_REFERENCEABLE (SmallKnobLabelController)
};
