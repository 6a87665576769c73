#include "core/FastTanh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <thread>
#include <vector>

namespace
{
using talve::dsp::fastTanh;

float fromBits (std::uint32_t u)
{
    float f;
    std::memcpy (&f, &u, sizeof f);
    return f;
}

std::uint32_t toBits (float f)
{
    std::uint32_t u;
    std::memcpy (&u, &f, sizeof u);
    return u;
}

// Floats in order as integers, so that neighbours differ by 1 (+0 and -0 both map to 0).
std::int64_t orderedKey (float f)
{
    const auto u = toBits (f);
    return (u & 0x80000000u) != 0 ? -(std::int64_t) (u & 0x7fffffffu) : (std::int64_t) u;
}

std::int64_t ulpDistance (float a, float b) { return std::llabs (orderedKey (a) - orderedKey (b)); }

constexpr std::uint32_t tinyLimitBits = 0x39000000u; // 2^-13
constexpr std::uint32_t flatLimitBits = 0x41800000u; // 16

// The correctly rounded tanh of a finite or infinite float x.
// - |x| < 2^-13: x - tanh x < x^3 / 3 < 2^-27 x, under half an ulp of x, so the answer is x.
// - |x| >= 16: 1 - tanh x < 2 e^-32, under half an ulp below 1, so the answer is +-1.
// - otherwise the double tanh rounded to float, unless it lies so near the midpoint of two
//   floats that its own error could tip the rounding; those few are decided in long double.
struct Reference
{
    float value;
    bool decided;
};

Reference correctlyRoundedTanh (float x)
{
    const auto magnitudeBits = toBits (x) & 0x7fffffffu;
    if (magnitudeBits < tinyLimitBits)
        return { x, true };
    if (magnitudeBits >= flatLimitBits)
        return { std::copysign (1.0f, x), true };

    auto nearMidpoint = [] (long double exact, long double tolerance)
    {
        const auto f = (float) exact;
        const auto neighbour = std::nextafter (f, exact > (long double) f ? 2.0f : -2.0f);
        const auto midpoint = ((long double) f + (long double) neighbour) / 2;
        return std::fabs (exact - midpoint) <= std::fabs (exact) * tolerance;
    };

    const auto d = std::tanh ((double) x);
    if (! nearMidpoint (d, 0x1p-40L))
        return { (float) d, true };

    const auto e = std::tanh ((long double) x);
    return { (float) e, ! nearMidpoint (e, 0x1p-58L) };
}

struct Tally
{
    std::uint64_t inexact = 0, wrong = 0, undecided = 0;
    std::uint32_t firstWrong = 0;
};

void checkRange (std::uint64_t begin, std::uint64_t end, Tally& tally)
{
    for (auto i = begin; i < end; ++i)
    {
        const auto bits = (std::uint32_t) i;
        const auto x = fromBits (bits);
        const auto y = fastTanh (x);

        if (std::isnan (x))
        {
            if (! std::isnan (y) && tally.wrong++ == 0)
                tally.firstWrong = bits;
            continue;
        }

        const auto reference = correctlyRoundedTanh (x);
        tally.undecided += reference.decided ? 0 : 1;

        const auto distance = ulpDistance (y, reference.value);
        tally.inexact += distance != 0 ? 1 : 0;
        if ((distance > 1 || std::signbit (y) != std::signbit (x)) && tally.wrong++ == 0)
            tally.firstWrong = bits;
    }
}
} // namespace

// Every one of the 2^32 bit patterns, spread over the machine's cores.
TEST (FastTanh, IsWithinOneUlpOfTheCorrectlyRoundedValueForEveryFloat)
{
    const auto threads = (int) std::clamp (std::thread::hardware_concurrency(), 1u, 16u);
    constexpr std::uint64_t total = std::uint64_t (1) << 32;
    constexpr std::uint64_t chunk = std::uint64_t (1) << 22;

    std::atomic<std::uint64_t> next { 0 };
    std::vector<Tally> tallies ((size_t) threads);
    std::vector<std::thread> workers;

    for (int t = 0; t < threads; ++t)
        workers.emplace_back (
            [&, t]
            {
                for (auto begin = next.fetch_add (chunk); begin < total; begin = next.fetch_add (chunk))
                    checkRange (begin, begin + chunk, tallies[(size_t) t]);
            });

    for (auto& w : workers)
        w.join();

    Tally sum;
    for (const auto& t : tallies)
    {
        if (t.wrong > 0 && sum.wrong == 0)
            sum.firstWrong = t.firstWrong;
        sum.inexact += t.inexact;
        sum.wrong += t.wrong;
        sum.undecided += t.undecided;
    }

    EXPECT_EQ (sum.wrong, 0u) << "first failing input bits 0x" << std::hex << sum.firstWrong << std::dec << " ("
                              << fromBits (sum.firstWrong) << ")";
    EXPECT_EQ (sum.undecided, 0u);
    RecordProperty ("inputsOneUlpOff", std::to_string (sum.inexact));
}

TEST (FastTanh, HandlesSpecialValuesLikeTheLibrary)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float cases[] = { 0.0f, -0.0f, inf, -inf, std::numeric_limits<float>::denorm_min(),
                            -std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max(),
                            -std::numeric_limits<float>::max(), 10.0f, -10.0f };

    for (auto x : cases)
        EXPECT_EQ (toBits (fastTanh (x)), toBits (std::tanh (x))) << x;

    for (auto nan : { std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
                      std::numeric_limits<float>::signaling_NaN() })
        EXPECT_TRUE (std::isnan (fastTanh (nan)));
}

// The two-channel form must give each lane the bits of the scalar form: every bit
// pattern, paired with its neighbour so that both lanes see every value.
TEST (FastTanh, PairGivesTheScalarBitsInBothLanesForEveryFloat)
{
    const auto threads = (int) std::clamp (std::thread::hardware_concurrency(), 1u, 16u);
    constexpr std::uint64_t total = std::uint64_t (1) << 32;
    constexpr std::uint64_t chunk = std::uint64_t (1) << 22;

    std::atomic<std::uint64_t> next { 0 };
    std::atomic<std::uint64_t> mismatches { 0 };
    std::atomic<std::uint32_t> firstMismatch { 0 };
    std::vector<std::thread> workers;

    for (int t = 0; t < threads; ++t)
        workers.emplace_back (
            [&]
            {
                for (auto begin = next.fetch_add (chunk); begin < total; begin = next.fetch_add (chunk))
                    for (auto i = begin; i < begin + chunk; ++i)
                    {
                        const auto a = fromBits ((std::uint32_t) i), b = fromBits ((std::uint32_t) (i + 1));
                        const auto pair = fastTanh (talve::dsp::FloatPair::of (a, b));
                        const auto sameLeft = toBits (pair.left()) == toBits (fastTanh (a));
                        const auto sameRight = toBits (pair.right()) == toBits (fastTanh (b));
                        if ((! sameLeft || ! sameRight) && mismatches++ == 0)
                            firstMismatch = (std::uint32_t) (sameLeft ? i + 1 : i);
                    }
            });

    for (auto& w : workers)
        w.join();

    EXPECT_EQ (mismatches.load(), 0u) << "first input bits 0x" << std::hex << firstMismatch.load();
}
