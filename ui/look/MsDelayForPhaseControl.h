#pragma once

#include "ui/look/Animation.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The phase-alignment delay field (0 to 6 ms in 0.01 ms steps): vertical drag, wheel,
// Alt-click and double-click to reset. It reaches its parameter only through the four
// callbacks the owner installs, and polls the getter so outside changes show.
class MsDelayForPhaseControl : public juce::Component, public juce::Timer
{
public:
    MsDelayForPhaseControl();
    ~MsDelayForPhaseControl() override;

    void detachCallbacks();

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    // Clamped to 0..6 ms and rounded half away from zero to 0.01 ms; NaN gives 0.
    static float roundValue (double ms);
    static juce::String formatValue (float ms);
    juce::Colour fillColour() const;
    juce::Colour textColour() const;

    std::function<float()> valueGetter;
    std::function<void (float)> valueSetter;
    std::function<void()> gestureBegin;
    std::function<void()> gestureEnd;
    float valueMs = 0.0f;
    bool dragging = false;
    float hoverValue = 0.0f;
    float hoverFrom = 0.0f;
    float hoverTo = 0.0f;
    juce::uint32 hoverStartMs = 0;
    bool hoverAnimating = false;
    float dragStartValue = 0.0f;
    int dragStartY = 0;
    int dragPixels = 750;
    bool wheelGestureOpen = false;
    juce::uint32 lastWheelMs = 0;
    double wheelAccumulator = 0.0;
    int wheelPixels = 750;
    int wheelGestureTimeoutMs = 250;
    int pixelsNormal = 750;
    int pixelsFine = 6000;

    zuvAnim::Clock clock { &zuvAnim::systemNow };

    static constexpr float maxMs = 6.0f;

private:
    void animateHoverTo (float target);
    void setValue (float v);
    bool differsFromShown (float v) const;
    void resetToZeroInsideGesture();
    float readGetter() const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MsDelayForPhaseControl)
};
