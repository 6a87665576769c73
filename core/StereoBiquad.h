#pragma once

#include "core/Biquad.h"
#include "core/ChannelPair.h"

namespace talve::dsp
{
// Biquad and DcBlocker for two channels, their states side by side: one channel at
// a time, or both at once in a pair with the same arithmetic in the same order, so
// either way gives the bits of the one-channel classes.
class StereoBiquad
{
public:
    // Coefficients spread over both lanes, made once per block.
    struct PairCoefficients
    {
        explicit PairCoefficients (const BiquadCoefficients& c) noexcept
            : b0 (DoublePair::broadcast (c.b0)), b1 (DoublePair::broadcast (c.b1)), b2 (DoublePair::broadcast (c.b2)),
              a1 (DoublePair::broadcast (c.a1)), a2 (DoublePair::broadcast (c.a2))
        {
        }

        DoublePair b0, b1, b2, a1, a2;
    };

    // Both channels' states, held in registers while a block runs.
    struct PairState
    {
        DoublePair s1, s2;

        DoublePair process (DoublePair x, const PairCoefficients& c) noexcept
        {
            const auto y = c.b0 * x + s1;
            s1 = c.b1 * x - c.a1 * y + s2;
            s2 = c.b2 * x - c.a2 * y;
            return y;
        }
    };

    double process (int channel, double x, const BiquadCoefficients& c) noexcept
    {
        auto& z1 = s1[channel];
        auto& z2 = s2[channel];
        const auto y = c.b0 * x + z1;
        z1 = c.b1 * x - c.a1 * y + z2;
        z2 = c.b2 * x - c.a2 * y;
        return y;
    }

    PairState loadPair() const noexcept { return { DoublePair::load (s1), DoublePair::load (s2) }; }

    void storePair (const PairState& state) noexcept
    {
        state.s1.store (s1);
        state.s2.store (s2);
    }

    void reset() noexcept { s1[0] = s1[1] = s2[0] = s2[1] = 0.0; }

private:
    double s1[2] {}, s2[2] {};
};

class StereoDcBlocker
{
public:
    struct PairState
    {
        DoublePair x1, y1;

        DoublePair process (DoublePair x, DoublePair r) noexcept
        {
            const auto y = x - x1 + r * y1;
            x1 = x;
            y1 = y;
            return y;
        }
    };

    double process (int channel, double x, double r) noexcept
    {
        const auto y = x - x1[channel] + r * y1[channel];
        x1[channel] = x;
        y1[channel] = y;
        return y;
    }

    PairState loadPair() const noexcept { return { DoublePair::load (x1), DoublePair::load (y1) }; }

    void storePair (const PairState& state) noexcept
    {
        state.x1.store (x1);
        state.y1.store (y1);
    }

    void reset() noexcept { x1[0] = x1[1] = y1[0] = y1[1] = 0.0; }

private:
    double x1[2] {}, y1[2] {};
};
} // namespace talve::dsp
