#pragma once

#include <array>
#include <cmath>

// A second-order section designed and run in double precision. At high rates a
// low-frequency section's poles sit so close to 1 that single precision drifts
// from its design, or puts a pole outside the unit circle.
struct BiquadCoefficients
{
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;

    // From a design {b0, b1, b2, a0, a1, a2}, normalised by a0.
    static BiquadCoefficients fromDesign (const std::array<double, 6>& d) noexcept
    {
        const auto n = 1.0 / d[3];
        return { d[0] * n, d[1] * n, d[2] * n, d[4] * n, d[5] * n };
    }
};

// One channel's state, transposed direct form II.
class Biquad
{
public:
    double process (double x, const BiquadCoefficients& c) noexcept
    {
        const auto y = c.b0 * x + s1;
        s1 = c.b1 * x - c.a1 * y + s2;
        s2 = c.b2 * x - c.a2 * y;
        return y;
    }

    void reset() noexcept { s1 = s2 = 0.0; }

private:
    double s1 = 0.0, s2 = 0.0;
};

// First-order DC blocker, y = x - x1 + r y1, in double precision.
class DcBlocker
{
public:
    // r for a corner frequency at a rate.
    static double coefficientFor (double cornerHz, double sampleRate) noexcept
    {
        return std::exp (-2.0 * 3.141592653589793 * cornerHz / sampleRate);
    }

    double process (double x, double r) noexcept
    {
        const auto y = x - x1 + r * y1;
        x1 = x;
        y1 = y;
        return y;
    }

    void reset() noexcept { x1 = y1 = 0.0; }

private:
    double x1 = 0.0, y1 = 0.0;
};
