#include "core/LimiterHold.h"

#include "core/ChainConstants.h"

#include <cmath>

void LimiterHold::prepare (double sampleRate, int newMode) noexcept
{
    // The longest level ramp is the high-pass on/off fade; one sample more covers a
    // ramp whose length rounds the other way.
    holdLength = (int) std::ceil (sampleRate * talve::chain::hpfOnSeconds) + 1;
    holdLeft = 0;
    mode = newMode;
}

int LimiterHold::modeFor (int requestedMode, bool levelRampStarts) noexcept
{
    if (levelRampStarts)
        holdLeft = holdLength;

    if (requestedMode == 0 && mode > 0 && holdLeft > 0)
        return mode;

    mode = requestedMode;
    return mode;
}

void LimiterHold::advance (int numSamples) noexcept
{
    holdLeft = holdLeft > numSamples ? holdLeft - numSamples : 0;
}
