/*
 * Draws a knob as a flat disc with a pointer dot, using vector shapes only. drawRotarySlider fits
 * the disc to the shorter side of the box and centres it, and dotCentre places the dot from the
 * slider position.
 */
#include "ui/look/ZuvrikWhiteSmallKnobVectorLNF.h"

#include "ui/look/ZuvColours.h"

#include <cmath>

juce::Point<float> ZuvrikWhiteSmallKnobVectorLNF::dotCentre (juce::Rectangle<float> box, float sliderPos,
                                                             float rotaryStartAngle, float rotaryEndAngle)
{
    const auto radius = juce::jmin (box.getWidth(), box.getHeight()) / 2.0f;
    // Subtracting the middle of the arc makes position 0.5 angle zero, and the quarter turn then
    // points it up, since y grows downwards. For an arc from 1.2 pi to 2.8 pi, position 1 gives
    // 0.8 pi - 0.5 pi = 0.3 pi, to the lower right.
    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle) - (rotaryStartAngle + rotaryEndAngle) / 2.0f - juce::MathConstants<float>::halfPi;

    return { box.getCentreX() + 0.625f * radius * std::cos (angle),
             box.getCentreY() + 0.625f * radius * std::sin (angle) };
}

void ZuvrikWhiteSmallKnobVectorLNF::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                      float sliderPos, float rotaryStartAngle, float rotaryEndAngle,
                                                      juce::Slider&)
{
    const juce::Rectangle<float> box ((float) x, (float) y, (float) width, (float) height);
    const auto diameter = juce::jmin (box.getWidth(), box.getHeight());
    const auto radius = diameter / 2.0f;

    g.setColour (zuvColours::colour (zuvColours::lightGrey));
    g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (box.getCentre()));

    // In a 40x40 box the dot has radius 2.5 and its centre lies 12.5 from the middle, well inside
    // the disc's 20.
    const auto dotRadius = 0.125f * radius;
    const auto dot = dotCentre (box, sliderPos, rotaryStartAngle, rotaryEndAngle);
    g.setColour (zuvColours::colour (zuvColours::darkerGrey));
    g.fillEllipse (dot.x - dotRadius, dot.y - dotRadius, 2.0f * dotRadius, 2.0f * dotRadius);
}
