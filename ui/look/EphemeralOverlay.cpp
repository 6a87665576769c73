/*
 * Runs the fades as a small state machine on the timer. Each tick adds a fixed 1/60 s, whatever
 * time really passed, and fadingOut selects stepFadeIn or stepFadeOut. A pulse alternates between
 * the two until pulsesLeft runs out; the other modes stop after one fade.
 */
#include "ui/look/EphemeralOverlay.h"

#include "ui/look/ZuvShapes.h"

EphemeralOverlay::EphemeralOverlay()
{
    setInterceptsMouseClicks (false, false);
    setVisible (false);
    setAlpha (0.0f);
}

EphemeralOverlay::~EphemeralOverlay() { stopTimer(); }

void EphemeralOverlay::finish (bool hide)
{
    stopTimer();
    setAlpha (0.0f);

    if (hide)
        setVisible (false);
}

void EphemeralOverlay::stepFadeOut()
{
    const auto t = juce::jlimit (0.0f, 1.0f, elapsedSeconds / ((float) juce::jmax (1, fadeOutMs) / 1000.0f));
    setAlpha (startAlpha * (1.0f - t));

    if (t < 1.0f)
        return;

    if (mode == fadeOutAndHide)
    {
        finish (true);
    }
    else if (mode == pulse)
    {
        // Compares the count before the decrement: 2 gives one more pulse, while 1 or 0 ends here.
        const auto before = pulsesLeft--;

        if (before >= 2)
        {
            fadingOut = 0;
            elapsedSeconds = 0.0f;
            startAlpha = 0.0f;
            setAlpha (0.0f);
            setVisible (true);
        }
        else
        {
            finish (true);
        }
    }
    else
    {
        stopTimer();
    }
}

void EphemeralOverlay::stepFadeIn()
{
    // The lower limit of 1 ms avoids dividing by zero.
    const auto t = juce::jlimit (0.0f, 1.0f, elapsedSeconds / ((float) juce::jmax (1, fadeInMs) / 1000.0f));
    setAlpha (startAlpha + (peakAlpha - startAlpha) * t);

    if (t < 1.0f)
        return;

    if (mode == fadeInAndStay)
    {
        stopTimer();
        setAlpha (peakAlpha);
    }
    else if (mode == pulse)
    {
        fadingOut = 1;
        elapsedSeconds = 0.0f;
        startAlpha = peakAlpha;
    }
    else
    {
        // Reached by fadeOutAndHide when fadingOut was left at 0: that mode needs it set
        // beforehand to fade out at all.
        stopTimer();
    }
}

void EphemeralOverlay::timerCallback()
{
    elapsedSeconds += tickSeconds;

    if (fadingOut != 0)
        stepFadeOut();
    else
        stepFadeIn();

    repaint();
}

juce::Path EphemeralOverlay::fillShape() const
{
    return zuvShapes::roundedShape (getLocalBounds().toFloat(), cornerRadius, roundTopLeft, roundTopRight,
                                    roundBottomRight, roundBottomLeft);
}

void EphemeralOverlay::paint (juce::Graphics& g)
{
    g.setColour (colour);
    g.fillPath (fillShape());
}
