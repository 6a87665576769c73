/*
 * Edits one delay value by drag, wheel and click, and passes it on through callbacks that may each
 * be unset. Every edit runs inside a begin and end pair, and a new gesture must not open while
 * another is still open. The drag ends its gesture on release, while the wheel, which has no
 * release, relies on the timer to end it. The same timer animates the hover and, between gestures,
 * polls the getter.
 */
#include "ui/look/MsDelayForPhaseControl.h"

#include "core/ParameterLayout.h"
#include "ui/look/ZuvColours.h"
#include "ui/look/ZuvFonts.h"

#include <cmath>

using namespace zuvColours;

namespace
{
constexpr float changeEpsilon = 1.0e-6f;
// Polled values are already rounded, so this lies well below one 0.01 step: a real change passes
// and float noise does not.
constexpr float pollEpsilon = 0.0005f;

bool isZero (float v) { return std::abs (v) <= changeEpsilon; }

const juce::Font& valueFont()
{
    static const juce::Font font (zuvFonts::makeMontserrat (15.0f));
    return font;
}
} // namespace

MsDelayForPhaseControl::MsDelayForPhaseControl()
{
    setOpaque (false);
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);
    // Runs until detachCallbacks, as outside changes are noticed only by polling.
    startTimer (zuvAnim::slowTickMs);
}

MsDelayForPhaseControl::~MsDelayForPhaseControl() { detachCallbacks(); }

float MsDelayForPhaseControl::roundValue (double ms)
{
    // Must come before the clamp, whose comparisons are all false for NaN and would let it
    // through. Otherwise 1.234 becomes 123.4, then 123, then 1.23, and 7.5 is clamped to 6.
    if (std::isnan (ms))
        return 0.0f;

    // Single precision on purpose: the half-way cases land as the field has always shown them.
    const auto scaled = juce::jlimit (0.0f, maxMs, (float) ms) * 100.0f;
    const auto result = talve::params::roundAway (scaled) * 0.01f;
    return std::isfinite (result) ? result : 0.0f;
}

juce::String MsDelayForPhaseControl::formatValue (float ms) { return juce::String (ms, 2) + "ms"; }

// Ends an open gesture while its callback still exists, so that each begin gets its end. A second
// call, such as the destructor's, finds nothing left to do. The timer is not started again, so the
// field no longer polls or animates afterwards.
void MsDelayForPhaseControl::detachCallbacks()
{
    stopTimer();

    if ((dragging || wheelGestureOpen) && gestureEnd)
        gestureEnd();

    valueGetter = nullptr;
    valueSetter = nullptr;
    gestureBegin = nullptr;
    gestureEnd = nullptr;
    dragging = false;
    wheelGestureOpen = false;
    hoverAnimating = false;
}

// valueGetter must be set: calling an empty std::function throws, so callers check it first.
float MsDelayForPhaseControl::readGetter() const { return roundValue ((double) valueGetter()); }

bool MsDelayForPhaseControl::differsFromShown (float v) const { return std::abs (v - valueMs) > changeEpsilon; }

void MsDelayForPhaseControl::setValue (float v)
{
    valueMs = v;

    if (valueSetter)
        valueSetter (v);

    repaint();
}

// Starts from the current hoverValue, so a reversal does not jump. The timer is already running.
void MsDelayForPhaseControl::animateHoverTo (float target)
{
    hoverFrom = hoverValue;
    hoverTo = target;
    hoverStartMs = clock();
    hoverAnimating = true;
}

void MsDelayForPhaseControl::mouseEnter (const juce::MouseEvent&) { animateHoverTo (1.0f); }
void MsDelayForPhaseControl::mouseExit (const juce::MouseEvent&) { animateHoverTo (0.0f); }

void MsDelayForPhaseControl::mouseDown (const juce::MouseEvent& e)
{
    if (e.mods.isPopupMenu())
        return;

    // The wheel's gesture may still be waiting for its timeout; close it before this press opens
    // one of its own.
    if (wheelGestureOpen)
    {
        wheelGestureOpen = false;

        if (gestureEnd)
            gestureEnd();
    }

    // The shown value can be one poll old; the drag must start from the current one.
    if (valueGetter)
        valueMs = readGetter();

    if (e.mods.isAltDown())
    {
        if (! valueSetter)
            return;

        // Already at zero: no gesture is opened for an edit that changes nothing.
        if (isZero (valueMs))
        {
            valueMs = 0.0f;
            repaint();
            return;
        }

        if (gestureBegin)
            gestureBegin();

        if (! isZero (valueMs))
            setValue (0.0f);

        if (gestureEnd)
            gestureEnd();

        return;
    }

    dragStartValue = valueMs;
    dragStartY = e.getPosition().y;
    // Shift is read only at the press, so pressing or releasing it during the drag does not change
    // the speed.
    dragPixels = e.mods.isShiftDown() ? pixelsFine : pixelsNormal;
    dragging = true;

    if (gestureBegin)
        gestureBegin();

    repaint();
}

void MsDelayForPhaseControl::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging)
        return;

    // Upward is positive. Counted from the press and not from the last event, so rounding does not
    // add up: from 1.00, 100 pixels up give 1.80, or 1.10 in fine mode.
    const auto travel = (double) (dragStartY - e.getPosition().y) * (double) maxMs / (double) dragPixels;
    const auto v = roundValue ((double) dragStartValue + travel);

    if (differsFromShown (v))
        setValue (v);
}

void MsDelayForPhaseControl::mouseUp (const juce::MouseEvent&)
{
    if (! dragging)
        return;

    dragging = false;

    // Sent once more, even if unchanged, and before the end so that it still belongs to the
    // gesture.
    if (valueSetter)
        valueSetter (roundValue ((double) valueMs));

    if (gestureEnd)
        gestureEnd();

    repaint();
}

// The caller must hold a gesture open. The drag start and the wheel position go back to 0 as well,
// or the next movement would carry on from the old value.
void MsDelayForPhaseControl::resetToZeroInsideGesture()
{
    if (! isZero (valueMs))
        setValue (0.0f);

    dragStartValue = 0.0f;
    wheelAccumulator = 0.0;
}

void MsDelayForPhaseControl::mouseDoubleClick (const juce::MouseEvent&)
{
    if (! valueSetter)
        return;

    // A gesture that is already open takes in the reset and is ended by its owner.
    if (dragging || wheelGestureOpen)
    {
        resetToZeroInsideGesture();
        return;
    }

    if (gestureBegin)
        gestureBegin();

    resetToZeroInsideGesture();

    if (gestureEnd)
        gestureEnd();
}

void MsDelayForPhaseControl::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    if (! valueSetter || dragging || juce::exactlyEqual (wheel.deltaY, 0.0f))
        return;

    // Only the direction counts; the size of the wheel movement is ignored.
    auto step = wheel.deltaY >= 0.0f ? 1.0 : -1.0;

    if (wheel.isReversed)
        step = -step;

    // The first notch fixes the starting value and the speed for the whole run of notches.
    if (! wheelGestureOpen)
    {
        wheelGestureOpen = true;
        wheelAccumulator = valueGetter ? (double) readGetter() : (double) valueMs;
        wheelPixels = e.mods.isShiftDown() ? pixelsFine : pixelsNormal;

        if (gestureBegin)
            gestureBegin();
    }

    lastWheelMs = clock();
    wheelAccumulator = juce::jlimit (0.0, (double) maxMs, wheelAccumulator + step * (double) maxMs / wheelPixels);
    const auto v = roundValue (wheelAccumulator);

    // At normal speed each notch is one whole 0.01 ms step.
    if (wheelPixels == pixelsNormal)
        wheelAccumulator = (double) v;

    if (differsFromShown (v))
        setValue (v);
}

bool MsDelayForPhaseControl::hitTest (int x, int y) { return x >= 0 && x < getWidth() && y >= 0 && y < getHeight(); }

void MsDelayForPhaseControl::timerCallback()
{
    const auto now = clock();

    if (hoverAnimating)
    {
        const auto t = zuvAnim::progress (now, hoverStartMs, (float) zuvAnim::hoverDurationMs);
        hoverValue = hoverFrom + (hoverTo - hoverFrom) * zuvAnim::smoothstep (t);

        if (t >= 1.0f)
        {
            hoverValue = hoverTo;
            hoverAnimating = false;
        }

        repaint();
    }

    // More than the timeout without a notch ends the gesture. The unsigned difference also holds
    // when the counter wraps.
    if (wheelGestureOpen && (juce::uint32) (now - lastWheelMs) > (juce::uint32) wheelGestureTimeoutMs)
    {
        wheelGestureOpen = false;

        if (gestureEnd)
            gestureEnd();
    }

    // Not polled during a gesture, so a getter that lags behind cannot pull the value back.
    if (! dragging && ! wheelGestureOpen && valueGetter)
    {
        const auto v = readGetter();

        if (std::abs (v - valueMs) > pollEpsilon)
        {
            // Assigned directly and not through setValue, which would send an outside change back
            // to its source.
            valueMs = v;
            repaint();
        }
    }
}

juce::Colour MsDelayForPhaseControl::fillColour() const
{
    if (dragging)
        return colour (grey);

    const auto hover = juce::jlimit (0.0f, 1.0f, hoverValue);

    // Tested on the rounded value, so anything shown as 0.00 gets the dark fill. textColour uses
    // the same test, which keeps white text on the dark fills and black on the light ones.
    if (isZero (roundValue ((double) valueMs)))
        return colour (darkerGrey).interpolatedWith (colour (grey), hover);

    return colour (lightGrey).interpolatedWith (colour (white), hover);
}

juce::Colour MsDelayForPhaseControl::textColour() const
{
    return (isZero (roundValue ((double) valueMs)) || dragging) ? colour (white) : colour (black);
}

void MsDelayForPhaseControl::paint (juce::Graphics& g)
{
    const auto bounds = getLocalBounds().toFloat();

    g.setColour (fillColour());
    g.fillRoundedRectangle (bounds, 12.0f);

    g.setColour (textColour());
    g.setFont (valueFont());
    g.drawText (formatValue (roundValue ((double) valueMs)), bounds, juce::Justification::centred, false);
}
