/*
 * Connects the editor's controls to the processor's parameters and gives the rotary knobs their
 * style. Sliders and buttons are bound by JUCE attachments stored in pointers the caller passes
 * in, while the phase-delay field talks to its parameter through four callbacks. Under AAX each
 * bound slider or button also gets a property holding its parameter's index. A parameter the state
 * does not know leaves its control unbound. destroyAttachments undoes the bindings again.
 */
#include "ui/editor/EditorAttachments.h"

#include "ui/editor/BrelkTalveAudioProcessorEditor.h"

#include <cmath>

namespace editorAttachments
{
const juce::Identifier zuvAaxAutomationParameter ("zuvAaxAutomationParameter");

namespace
{
    void setKnobStyle (InteractiveSlider& knob, const juce::String& knobType, float readoutHeight)
    {
        knob.setWantsKeyboardFocus (false);
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
        knob.getProperties().set ("knob_type", knobType);
        knob.readoutFontHeight = readoutHeight;
        // Neither the property nor the readout height triggers a redraw by itself.
        knob.repaint();
    }

    juce::RangedAudioParameter* findPhaseDelay (juce::AudioProcessorValueTreeState& state)
    {
        return state.getParameter ("msDelayForPhase");
    }
} // namespace

void setupBigKnob (BrelkTalveAudioProcessorEditor& editor, InteractiveSlider& knob)
{
    editor.addAndMakeVisible (knob);
    setKnobStyle (knob, "od", 18.0f);
    knob.setColour (juce::Slider::textBoxTextColourId, juce::Colours::white);
}

void setupSmallKnob (InteractiveSlider& knob, const juce::String& knobType)
{
    // Unlike setupBigKnob, this adds the knob to no parent, so the caller has to.
    setKnobStyle (knob, knobType, 16.0f);
}

void tagForAutomation (juce::Component& control, juce::AudioProcessorValueTreeState& state,
                       const juce::String& parameterID)
{
    if (state.processor.wrapperType != juce::AudioProcessor::wrapperType_AAX)
        return;

    // Any earlier tag goes first, so a control moved to a missing or non-automatable parameter
    // keeps no stale index.
    control.getProperties().remove (zuvAaxAutomationParameter);
    if (auto* parameter = state.getParameter (parameterID); parameter != nullptr && parameter->isAutomatable())
        control.getProperties().set (zuvAaxAutomationParameter, parameter->getParameterIndex());
}

void attachSlider (std::unique_ptr<SliderAttachment>& out, juce::AudioProcessorValueTreeState& state,
                   const juce::String& parameterID, juce::Slider& slider)
{
    // A missing parameter leaves the control unattached rather than asserting in JUCE.
    if (state.getParameter (parameterID) == nullptr)
        return;

    // The new attachment is built before the assignment destroys the one out held.
    out = std::make_unique<SliderAttachment> (state, parameterID, slider);
    tagForAutomation (slider, state, parameterID);
}

void attachButton (std::unique_ptr<ButtonAttachment>& out, juce::AudioProcessorValueTreeState& state,
                   const juce::String& parameterID, juce::Button& button)
{
    if (state.getParameter (parameterID) == nullptr)
        return;

    out = std::make_unique<ButtonAttachment> (state, parameterID, button);
    tagForAutomation (button, state, parameterID);
}

void setDoubleClickDefault (BrelkTalveAudioProcessor& processor, InteractiveSlider& knob,
                            const juce::String& parameterID)
{
    // The knob's current value stands in when the parameter is missing. A parameter's default is
    // normalised, so it is converted to the real units the slider works in.
    auto value = knob.getValue();
    if (auto* parameter = processor.apvts.getParameter (parameterID))
        value = parameter->convertFrom0to1 (parameter->getDefaultValue());

    knob.setDoubleClickReturnValue (true, value);
}

void bindPhaseDelay (MsDelayForPhaseControl& control, juce::AudioProcessorValueTreeState& state)
{
    control.detachCallbacks();
    control.startTimer (33);

    // Each callback looks the parameter up again, so it never holds a stale pointer.
    auto* tree = &state;
    // The callbacks capture only the state's address, so the state must outlive them.
    control.valueGetter = [tree]
    {
        if (auto* p = findPhaseDelay (*tree))
            return p->convertFrom0to1 (p->getValue());
        return 0.0f;
    };
    control.valueSetter = [tree] (float ms)
    {
        // The clamp below would pass NaN straight on; the setter is public, so refuse it here.
        if (! std::isfinite (ms))
            return;

        // Out-of-range values are clamped before normalising: 7.5 ms is stored as 6, and -1 as 0.
        if (auto* p = findPhaseDelay (*tree))
            p->setValueNotifyingHost (p->convertTo0to1 (juce::jlimit (0.0f, 6.0f, ms)));
    };
    // The setter opens no gesture of its own, so the control must call gestureBegin and gestureEnd
    // in pairs around its changes.
    control.gestureBegin = [tree]
    {
        if (auto* p = findPhaseDelay (*tree))
            p->beginChangeGesture();
    };
    control.gestureEnd = [tree]
    {
        if (auto* p = findPhaseDelay (*tree))
            p->endChangeGesture();
    };
    control.repaint();
}
} // namespace editorAttachments

// An attachment unregisters from its control when destroyed, so it must go first. hpfKnob, mixKnob
// and lpfKnob are declared after their attachments, so plain member destruction would destroy
// those knobs too early. Resetting an empty pointer does nothing, so a repeated call is harmless.
void BrelkTalveAudioProcessorEditor::destroyAttachments()
{
    driveAttachment.reset();
    levelAttachment.reset();
    inputGainAttachment.reset();
    outputGainAttachment.reset();
    hpfAttachment.reset();
    lpfAttachment.reset();
    mixAttachment.reset();
    modeSwitchAttachment.reset();
    bypassAttachment.reset();
    filterPlacementAttachment.reset();
    polarityAttachment.reset();
    channelModeAttachment.reset();
}
