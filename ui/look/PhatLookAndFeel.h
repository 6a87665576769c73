#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's look-and-feel: the embedded faces for every font request and the
// pictured knob for rotary sliders.
class PhatLookAndFeel : public juce::LookAndFeel_V4
{
public:
    PhatLookAndFeel();
    // For a knob drawn from other pictures (or none).
    PhatLookAndFeel (juce::Image knob, juce::Image whiteKnob);

    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;

    // Where the picture lands: rotated about its centre, fitted to the box and centred.
    static juce::AffineTransform knobTransform (juce::Rectangle<int> box, int imageWidth, int imageHeight, float angle);

private:
    juce::Image knobImage;
    juce::Image whiteKnobImage;
};
