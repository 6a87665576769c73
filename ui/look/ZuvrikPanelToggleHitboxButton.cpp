/*
 * Fades a hover level up and down as the mouse enters and leaves. Mouse events call
 * animateHoverTo, which starts a timed run, and timerCallback moves hoverValue along it, repaints
 * and stops the timer at the end.
 */
#include "ui/look/ZuvrikPanelToggleHitboxButton.h"

ZuvrikPanelToggleHitboxButton::ZuvrikPanelToggleHitboxButton()
    : juce::TextButton ("zuvrikPanelToggleHitbox")
{
}

ZuvrikPanelToggleHitboxButton::~ZuvrikPanelToggleHitboxButton() { stopTimer(); }

void ZuvrikPanelToggleHitboxButton::mouseEnter (const juce::MouseEvent& e)
{
    juce::TextButton::mouseEnter (e);
    animateHoverTo (1.0f);
}

void ZuvrikPanelToggleHitboxButton::mouseExit (const juce::MouseEvent& e)
{
    juce::TextButton::mouseExit (e);
    animateHoverTo (0.0f);
}

void ZuvrikPanelToggleHitboxButton::mouseDown (const juce::MouseEvent& e)
{
    juce::TextButton::mouseDown (e);
    animateHoverTo (1.0f);
}

void ZuvrikPanelToggleHitboxButton::mouseUp (const juce::MouseEvent& e) { juce::TextButton::mouseUp (e); }

void ZuvrikPanelToggleHitboxButton::animateHoverTo (float target)
{
    // Starting from the current value avoids a jump when a fade is reversed midway: leaving at 0.6
    // fades from 0.6 to 0.
    hoverFrom = hoverValue;
    hoverTo = target;
    hoverStartMs = clock();
    startTimer (zuvAnim::fastTickMs);
}

void ZuvrikPanelToggleHitboxButton::timerCallback()
{
    const auto t = zuvAnim::progress (clock(), hoverStartMs, (float) zuvAnim::hoverDurationMs);
    hoverValue = hoverFrom + (hoverTo - hoverFrom) * zuvAnim::smoothstep (t);

    if (t >= 1.0f)
        stopTimer();

    repaint();
}
