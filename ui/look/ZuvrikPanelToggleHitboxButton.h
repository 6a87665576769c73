/*
 * Declares a text button that is also its own animation timer. The mouse handlers set up a fade in
 * the hover fields, and the timer callback advances it while the look-and-feel reads the result.
 */
#pragma once

#include "ui/look/Animation.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The invisible button over the logo; it keeps the hover level that ZuvrikHitboxLNF draws.
class ZuvrikPanelToggleHitboxButton : public juce::TextButton, public juce::Timer
{
public:
    ZuvrikPanelToggleHitboxButton();
    ~ZuvrikPanelToggleHitboxButton() override;

    void mouseEnter (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void timerCallback() override;

    // The level drawn now, from 0 to 1; hoverFrom and hoverTo are the ends of the current fade.
    float hoverValue = 0.0f;
    float hoverFrom = 0.0f;
    float hoverTo = 0.0f;
    juce::uint32 hoverStartMs = 0;

    zuvAnim::Clock clock { &zuvAnim::systemNow };

private:
    void animateHoverTo (float target);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZuvrikPanelToggleHitboxButton)
};
