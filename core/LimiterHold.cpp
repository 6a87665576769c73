#include "core/LimiterHold.h"

#include "core/ChainConstants.h"

#include <cmath>

void LimiterHold::prepare (double sampleRate, int newMode) noexcept
{
    // The longest level ramp is the high-pass on/off fade; one sample more covers a
    // ramp whose length rounds the other way.
    rampLength = (int) std::ceil (sampleRate * talve::chain::hpfOnSeconds) + 1;
    windowLength = (int) std::ceil (sampleRate * switchWindowSeconds);
    rampLeft = 0;
    sinceSwitch = -1;
    mode = newMode;
}

int LimiterHold::modeFor (int requestedMode, bool levelRampStarts) noexcept
{
    if (requestedMode > 0 || mode == 0)
    {
        if (levelRampStarts)
            rampLeft = rampLength;

        sinceSwitch = -1;
        mode = requestedMode;
        return mode;
    }

    // "Off" while a mode is on: the hold starts at the switch, and only level changes
    // within the window extend it.
    if (sinceSwitch < 0)
        sinceSwitch = 0;

    if (levelRampStarts && sinceSwitch < windowLength)
        rampLeft = rampLength;

    if (heldSamples() > 0)
        return mode;

    sinceSwitch = -1;
    mode = 0;
    return mode;
}

void LimiterHold::settle (int requestedMode) noexcept
{
    rampLeft = 0;
    sinceSwitch = -1;
    mode = requestedMode;
}

int LimiterHold::heldSamples() const noexcept
{
    return sinceSwitch < 0 ? 0 : juce::jmax (rampLeft, windowLength - sinceSwitch);
}

void LimiterHold::advance (int numSamples) noexcept
{
    if (sinceSwitch >= 0)
    {
        if (heldSamples() <= numSamples)
        {
            sinceSwitch = -1;
            mode = 0;
        }
        else
        {
            sinceSwitch += numSamples;
        }
    }

    rampLeft = rampLeft > numSamples ? rampLeft - numSamples : 0;
}
