#pragma once

#include "core/BrelkTalveAudioProcessor.h"
#include "ui/look/InteractiveSlider.h"
#include "ui/look/MsDelayForPhaseControl.h"

class BrelkTalveAudioProcessorEditor;

// How the constructor binds controls to parameters.
namespace editorAttachments
{
using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

void setupBigKnob (BrelkTalveAudioProcessorEditor& editor, InteractiveSlider& knob);
void setupSmallKnob (InteractiveSlider& knob, const juce::String& knobType);

void attachSlider (std::unique_ptr<SliderAttachment>& out, juce::AudioProcessorValueTreeState& state,
                   const juce::String& parameterID, juce::Slider& slider);
void attachButton (std::unique_ptr<ButtonAttachment>& out, juce::AudioProcessorValueTreeState& state,
                   const juce::String& parameterID, juce::Button& button);

// Tags a control with its parameter's index for the automation shield (AAX only).
void tagForAutomation (juce::Component& control, juce::AudioProcessorValueTreeState& state,
                       const juce::String& parameterID);

void setDoubleClickDefault (BrelkTalveAudioProcessor& processor, InteractiveSlider& knob,
                            const juce::String& parameterID);

// Binds the phase-delay field to its parameter through its four callbacks.
void bindPhaseDelay (MsDelayForPhaseControl& control, juce::AudioProcessorValueTreeState& state);

extern const juce::Identifier zuvAaxAutomationParameter;
} // namespace editorAttachments
