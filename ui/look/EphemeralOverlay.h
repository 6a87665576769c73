#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A coloured layer that lets clicks through and fades on its own: a pulse over a
// clicked control, or the dark layer shown while the plug-in is bypassed. The owner
// writes the fields, sets the starting alpha, shows it and starts the 16 ms timer.
class EphemeralOverlay : public juce::Component, public juce::Timer
{
public:
    enum Mode
    {
        pulse = 0,
        fadeInAndStay = 1,
        fadeOutAndHide = 2
    };

    EphemeralOverlay();
    ~EphemeralOverlay() override;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    juce::Path fillShape() const;

    static constexpr float tickSeconds = 1.0f / 60.0f;

    int mode = pulse;
    int fadeInMs = 50;
    int fadeOutMs = 300;
    float peakAlpha = 0.2f;
    float startAlpha = 0.0f;
    float elapsedSeconds = 0.0f;
    int fadingOut = 0;
    int pulsesLeft = 0;
    bool roundTopLeft = true;
    bool roundTopRight = true;
    bool roundBottomRight = true;
    bool roundBottomLeft = true;
    float cornerRadius = 12.0f;
    juce::Colour colour { 0x33FFFFFF };

private:
    void stepFadeOut();
    void stepFadeIn();
    void finish (bool hide);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EphemeralOverlay)
};
