#include "ui/editor/SmallKnobLabelController.h"

#include <cmath>

using Controller = BrelkTalveAudioProcessorEditor::SmallKnobLabelController;

Controller::SmallKnobLabelController (juce::Slider& k, juce::Label& nameL, juce::Label& valueL, juce::String captionText,
                                      int percent)
    : knob (&k), nameLabel (&nameL), valueLabel (&valueL), name (std::move (captionText)), percentMode (percent)
{
    nameLabel->setText (name, juce::dontSendNotification);
    nameLabel->setAlpha (1.0f);
    valueLabel->setAlpha (0.0f);
    nameLabel->setVisible (true);
    valueLabel->setVisible (true);
}

Controller::~SmallKnobLabelController()
{
    stopTimer();
    masterReference.clear();
}

juce::String Controller::valueTextFor (double value, bool percent, const std::function<juce::String (double)>& textFromValue)
{
    if (percent)
        return juce::String (juce::roundToInt (value)) + "%";

    if (textFromValue)
    {
        const auto s = textFromValue (value).trim();
        if (s.equalsIgnoreCase ("off"))
            return "OFF";
        return s.endsWithIgnoreCase ("hz") ? s : s + "Hz";
    }

    return juce::String (juce::roundToInt (value)) + "Hz";
}

juce::String Controller::makeValueText() const
{
    return valueTextFor (knob->getValue(), percentMode == 1, knob->textFromValueFunction);
}

void Controller::onPress()
{
    if (! enabled)
        return;

    ++pressGeneration;
    valueLabel->setText (makeValueText(), juce::dontSendNotification);
    startFade (0.0f, 1.0f);
}

void Controller::onRelease()
{
    if (! enabled)
        return;

    valueLabel->setText (makeValueText(), juce::dontSendNotification);
    const auto generation = pressGeneration.load();
    juce::Timer::callAfterDelay (holdAfterReleaseMs, [weak = juce::WeakReference<Controller> (this), generation]
                                 {
                                     if (auto* self = weak.get(); self != nullptr && self->enabled && self->pressGeneration.load() == generation)
                                         self->startFade (1.0f, 0.0f); });
}

void Controller::startFade (float nameTo, float valueTo)
{
    nameFrom = nameLabel->getAlpha();
    valueFrom = valueLabel->getAlpha();
    nameTarget = nameTo;
    valueTarget = valueTo;
    fadeStartMs = now();
    startTimer (16);
}

float Controller::fadeAlpha (float from, float to, float t)
{
    t = juce::jlimit (0.0f, 1.0f, t);
    const auto e = t * t * (3.0f - 2.0f * t);
    return from + (to - from) * e;
}

juce::uint8 Controller::alphaByte (float alpha)
{
    return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (alpha * 255.0f));
}

void Controller::setAlpha (juce::Label& label, float alpha)
{
    // Only a visible change repaints.
    if (alphaByte (label.getAlpha()) != alphaByte (alpha))
        label.setAlpha ((float) alphaByte (alpha) / 255.0f);
}

void Controller::timerCallback()
{
    const auto t = juce::jmin (1.0f, (float) (now() - fadeStartMs) / (float) fadeMs);
    setAlpha (*nameLabel, fadeAlpha (nameFrom, nameTarget, t));
    setAlpha (*valueLabel, fadeAlpha (valueFrom, valueTarget, t));
    if (t >= 1.0f)
        stopTimer();
}
