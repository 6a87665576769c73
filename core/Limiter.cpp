#include "core/Limiter.h"

void Limiter::prepare (double, int mode, bool)
{
    limiterMode = mode;
}

void Limiter::setMode (double, int mode, bool)
{
    limiterMode = mode;
}

bool Limiter::isActive() const noexcept
{
    return false;
}

bool Limiter::isRampMoving() const noexcept
{
    return false;
}

void Limiter::process (const juce::dsp::AudioBlock<float>&)
{
}

void Limiter::skip (int)
{
}
