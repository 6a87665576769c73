/*
 * Declares a fader whose look is computed from its size, its value and a few animation fields. The
 * hover fields describe one running interpolation, and the text fields a small state machine that
 * timerCallback advances. Both read the time through the same replaceable clock.
 */
#pragma once

#include "ui/look/Animation.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The input and output faders: a white thumb that grows on hover over a meter drawn
// behind it, with a caption that shows the value while the fader is moved.
class IOVerticalSlider : public juce::Slider, public juce::Timer
{
public:
    // Lays the fader out and sizes its thumb; other sliders get JUCE's defaults.
    class IoInteractionLnf : public juce::LookAndFeel_V4
    {
    public:
        int getSliderThumbRadius (juce::Slider& slider) override;
        juce::Slider::SliderLayout getSliderLayout (juce::Slider& slider) override;
    };

    // All in the component's own coordinates. sliderTop and sliderHeight span the travel of the
    // thumb's centre, not its edges.
    struct Geometry
    {
        int x0 = 0;
        int sliderTop = 0;
        int sliderHeight = 0;
        int thumbRadius = 0;
        int centreX = 0;
        juce::Rectangle<int> captionBox;
        juce::Rectangle<float> track;
    };

    static Geometry computeGeometry (int width, int height, int thumbSize);

    explicit IOVerticalSlider (juce::String name);
    ~IOVerticalSlider() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    bool hitTest (int x, int y) override;
    void enablementChanged() override;
    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    // Worked out afresh on each call, so a change of size or thumbSize cannot leave an old copy
    // behind.
    Geometry getGeometry() const { return computeGeometry (getWidth(), getHeight(), thumbSize); }
    float getThumbPosition() const;
    juce::String getCaptionText();

    float hoverValue = 0.0f;
    float hoverFrom = 0.0f;
    float hoverTo = 0.0f;
    juce::uint32 hoverStartMs = 0;
    bool hoverAnimating = false;
    bool mouseIsDown = false;
    IoInteractionLnf interactionLnf;
    juce::String nameText;
    int thumbSize = 16;
    // Pixels of mouse travel for the whole range; with Shift the same travel changes the value an
    // eighth as much.
    int dragPixelsNormal = 500;
    int dragPixelsFine = 4000;
    bool showValueText = false;
    float textAlpha = 1.0f;
    // 0 at rest, 1 holding the value, 2 fading it out, 3 fading the name in.
    int textPhase = 0;
    juce::uint32 textPhaseStartMs = 0;

    zuvAnim::Clock clock { &zuvAnim::systemNow };

    // Compared with "greater than" on whole milliseconds, so the hold ends at 1500 at the
    // earliest.
    static constexpr juce::uint32 valueHoldMs = 1499;
    static constexpr float captionFadeMs = 250.0f;

private:
    void setHoverTarget (float target);
    void stepHover (juce::uint32 now);
    void showValueNow();
    void setDragExtent (const juce::MouseEvent& e);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IOVerticalSlider)
};
