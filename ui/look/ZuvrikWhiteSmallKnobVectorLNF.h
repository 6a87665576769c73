#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The small knobs of the extras panel: a light disc with a dark dot for the pointer.
class ZuvrikWhiteSmallKnobVectorLNF : public juce::LookAndFeel_V4
{
public:
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    // Centre of the pointer dot; the dot stands straight up at the middle of the arc.
    static juce::Point<float> dotCentre (juce::Rectangle<float> box, float sliderPos, float rotaryStartAngle,
                                         float rotaryEndAngle);
};
