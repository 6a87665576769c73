#pragma once

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <string>

// Counts the presses that reach a control (or anything inside it). The control may go
// before the counter does (a menu row closes its menu), so it is held weakly.
struct PressCounter : juce::MouseListener
{
    explicit PressCounter (juce::Component& c) : control (&c) { c.addMouseListener (this, true); }
    ~PressCounter() override
    {
        if (control != nullptr)
            control->removeMouseListener (this);
    }

    void mouseDown (const juce::MouseEvent&) override { ++presses; }

    juce::Component::SafePointer<juce::Component> control;
    int presses = 0;
};

// Every parameter's normalised value by its ID, to show that a click changed nothing.
inline std::map<std::string, float> parameterValues (const juce::AudioProcessor& processor)
{
    std::map<std::string, float> values;
    for (auto* p : processor.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (p))
            values[withId->paramID.toStdString()] = p->getValue();
    return values;
}
