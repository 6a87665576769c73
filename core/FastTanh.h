#pragma once

#include "core/ChannelPair.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace talve::dsp
{
// tanh for float, within one ulp of the correctly rounded value for every float
// (a test checks all 2^32 inputs), about twice as fast as the C library's tanhf
// and inline, with no branch and no table.
//
// Works in double: tanh |x| = m / (m + 2) with m = e^(2|x|) - 1. e^y - 1 comes
// from y = k ln 2 + r, |r| <= ln 2 / 2, and a Taylor polynomial of e^r - 1 that
// keeps its full relative accuracy near 0, so small inputs lose nothing to
// cancellation. Its relative error stays below 1e-10, far inside the half ulp of
// a float that the final rounding adds.
//
// NaN stays NaN, +-Inf gives +-1 and -0 gives -0, as std::tanh does.
inline float fastTanh (float x) noexcept
{
    // Beyond 10 the exact value rounds to 1 (1 - tanh 10 is about 4e-9, under half
    // an ulp below 1), so larger inputs and Inf are computed at 10; this also keeps
    // 2^k below in range. A NaN also computes at 10 and is put back at the end.
    constexpr float saturation = 10.0f;
    const auto absolute = std::fabs (x);
    const auto magnitude = absolute < saturation ? absolute : saturation;

    constexpr double ln2 = 0.6931471805599453;
    constexpr double invLn2 = 1.4426950408889634;
    constexpr double roundingShift = 6755399441055744.0; // 1.5 x 2^52: the sum's low bits hold k

    const auto y = 2.0 * (double) magnitude;
    const auto kShifted = y * invLn2 + roundingShift;
    const auto k = kShifted - roundingShift; // nearest integer to y / ln 2, 0..29
    const auto r = y - k * ln2;

    std::uint64_t bits;
    std::memcpy (&bits, &kShifted, sizeof bits);
    bits = (bits + 1023) << 52; // 2^k from its exponent field
    double scale;
    std::memcpy (&scale, &bits, sizeof scale);

    // e^r - 1 = r + r^2 (1/2! + r/3! + ... + r^7/9!), the inner sum by Estrin's scheme
    // so that the dependency chain stays short.
    const auto r2 = r * r;
    const auto r4 = r2 * r2;
    const auto p01 = 1.0 / 2.0 + r * (1.0 / 6.0);
    const auto p23 = 1.0 / 24.0 + r * (1.0 / 120.0);
    const auto p45 = 1.0 / 720.0 + r * (1.0 / 5040.0);
    const auto p67 = 1.0 / 40320.0 + r * (1.0 / 362880.0);
    const auto expm1r = r + r2 * ((p01 + r2 * p23) + r4 * (p45 + r2 * p67));

    // e^y - 1 = 2^k (e^r - 1) + (2^k - 1): both terms are exact or accurate, no cancellation.
    const auto m = scale * expm1r + (scale - 1.0);
    const auto t = std::copysign ((float) (m / (m + 2.0)), x);
    return std::isnan (x) ? x + x : t;
}

// The same for both channels of a frame at once, lane by lane the same operations,
// so each lane gives the bits of the scalar fastTanh above.
inline FloatPair fastTanh (FloatPair x) noexcept
{
    const auto magnitude = jmin (FloatPair::broadcast (10.0f), abs (x));

    constexpr double ln2 = 0.6931471805599453;
    constexpr double invLn2 = 1.4426950408889634;
    constexpr double roundingShift = 6755399441055744.0;

    const auto y = 2.0 * toDouble (magnitude);
    const auto kShifted = y * DoublePair::broadcast (invLn2) + roundingShift;
    const auto k = kShifted - roundingShift;
    const auto r = y - k * DoublePair::broadcast (ln2);
    const auto scale = powerOfTwoFromShifted (kShifted);

    const auto r2 = r * r;
    const auto r4 = r2 * r2;
    const auto p01 = 1.0 / 2.0 + r * DoublePair::broadcast (1.0 / 6.0);
    const auto p23 = 1.0 / 24.0 + r * DoublePair::broadcast (1.0 / 120.0);
    const auto p45 = 1.0 / 720.0 + r * DoublePair::broadcast (1.0 / 5040.0);
    const auto p67 = 1.0 / 40320.0 + r * DoublePair::broadcast (1.0 / 362880.0);
    const auto expm1r = r + r2 * ((p01 + r2 * p23) + r4 * (p45 + r2 * p67));

    const auto m = scale * expm1r + (scale - 1.0);
    const auto t = copySign (toFloat (m / (m + 2.0)), x);
    return select (isNaN (x), x + x, t);
}
} // namespace talve::dsp
