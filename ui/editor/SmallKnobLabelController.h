#pragma once

#include "ui/editor/BrelkTalveAudioProcessorEditor.h"

#include <atomic>
#include <functional>

// Swaps a small knob's caption for its value while the knob is turned, and fades
// back to the caption 650 ms after the last release.
class BrelkTalveAudioProcessorEditor::SmallKnobLabelController : public juce::Timer
{
public:
    static constexpr int fadeMs = 250;
    static constexpr int holdAfterReleaseMs = 650;

    SmallKnobLabelController (juce::Slider& knob, juce::Label& nameLabel, juce::Label& valueLabel, juce::String name,
                              int percentMode);
    ~SmallKnobLabelController() override;

    void onPress();
    void onRelease();
    juce::String makeValueText() const;
    void timerCallback() override;

    // The value text for a knob value: "<n>%" in percent mode, else the knob's own
    // text ("OFF" for off, "Hz" added when missing), or "<n>Hz" without one.
    static juce::String valueTextFor (double value, bool percent, const std::function<juce::String (double)>& textFromValue);

    // The eased alpha of a fade at a moment, and its byte form.
    static float fadeAlpha (float from, float to, float t);
    static juce::uint8 alphaByte (float alpha);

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

    // The clock the fades read; tests step it by hand.
    std::function<juce::uint32()> now = []
    { return juce::Time::getMillisecondCounter(); };

    // Public: the editor's destructor clears it, so pending release callbacks find nothing.
    JUCE_DECLARE_WEAK_REFERENCEABLE (SmallKnobLabelController)

private:
    void startFade (float nameTo, float valueTo);
    static void setAlpha (juce::Label& label, float alpha);

    JUCE_DECLARE_NON_COPYABLE (SmallKnobLabelController)
};
