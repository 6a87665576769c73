#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

// TALVE_CHANNEL_PAIR_PORTABLE forces the plain form, to check it where SSE2 is present.
#if ! defined(TALVE_CHANNEL_PAIR_PORTABLE) && (defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2))
#include <emmintrin.h>
#define TALVE_CHANNEL_PAIR_SSE2 1
#else
#define TALVE_CHANNEL_PAIR_SSE2 0
#endif

namespace talve::dsp
{
// The left and right sample of one frame side by side, so that both channels of
// a stage run through one instruction stream. Every operation is the same IEEE
// operation per lane that the scalar code performs, in the same order, so a pair
// gives bit for bit the results of two scalar runs. On SSE2 a pair is one
// register; elsewhere it is two plain values that the compiler may vectorise.
// Nothing here may be rewritten into a fused multiply-add: build with
// -ffp-contract=off where the target has one.
#if TALVE_CHANNEL_PAIR_SSE2

struct FloatPair
{
    __m128 v; // lanes 0 and 1; 2 and 3 stay zero

    static FloatPair load (const float* left, const float* right) noexcept
    {
        return { _mm_unpacklo_ps (_mm_load_ss (left), _mm_load_ss (right)) };
    }

    static FloatPair of (float left, float right) noexcept { return { _mm_setr_ps (left, right, 0.0f, 0.0f) }; }
    static FloatPair broadcast (float x) noexcept { return of (x, x); }

    void store (float* left, float* right) const noexcept
    {
        _mm_store_ss (left, v);
        _mm_store_ss (right, _mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1)));
    }

    float left() const noexcept { return _mm_cvtss_f32 (v); }
    float right() const noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1))); }

    // The right channel's value on the left and the other way round.
    FloatPair swapped() const noexcept { return { _mm_shuffle_ps (v, v, _MM_SHUFFLE (3, 2, 0, 1)) }; }

    // The left channel's value in both lanes.
    FloatPair leftBroadcast() const noexcept { return { _mm_shuffle_ps (v, v, _MM_SHUFFLE (3, 2, 0, 0)) }; }
};

struct DoublePair
{
    __m128d v;

    static DoublePair load (const double* both) noexcept { return { _mm_loadu_pd (both) }; }
    static DoublePair broadcast (double x) noexcept { return { _mm_set1_pd (x) }; }
    void store (double* both) const noexcept { _mm_storeu_pd (both, v); }
};

inline FloatPair operator+ (FloatPair a, FloatPair b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
inline FloatPair operator- (FloatPair a, FloatPair b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
inline FloatPair operator* (FloatPair a, FloatPair b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
inline FloatPair operator/ (FloatPair a, FloatPair b) noexcept { return { _mm_div_ps (a.v, b.v) }; }

inline DoublePair operator+ (DoublePair a, DoublePair b) noexcept { return { _mm_add_pd (a.v, b.v) }; }
inline DoublePair operator- (DoublePair a, DoublePair b) noexcept { return { _mm_sub_pd (a.v, b.v) }; }
inline DoublePair operator* (DoublePair a, DoublePair b) noexcept { return { _mm_mul_pd (a.v, b.v) }; }
inline DoublePair operator/ (DoublePair a, DoublePair b) noexcept { return { _mm_div_pd (a.v, b.v) }; }

inline DoublePair toDouble (FloatPair x) noexcept { return { _mm_cvtps_pd (x.v) }; }
inline FloatPair toFloat (DoublePair x) noexcept { return { _mm_cvtpd_ps (x.v) }; }

// Lane masks: all bits set where the comparison holds (false for NaN, as in C++).
inline FloatPair lessThan (FloatPair a, FloatPair b) noexcept { return { _mm_cmplt_ps (a.v, b.v) }; }
inline FloatPair isNaN (FloatPair a) noexcept { return { _mm_cmpunord_ps (a.v, a.v) }; }

// mask ? a : b, lane by lane.
inline FloatPair select (FloatPair mask, FloatPair a, FloatPair b) noexcept
{
    return { _mm_or_ps (_mm_and_ps (mask.v, a.v), _mm_andnot_ps (mask.v, b.v)) };
}

// b < a ? b : a, as juce::jmin (a, b).
inline FloatPair jmin (FloatPair a, FloatPair b) noexcept { return { _mm_min_ps (b.v, a.v) }; }

// a < b ? b : a, as juce::jmax (a, b).
inline FloatPair jmax (FloatPair a, FloatPair b) noexcept { return { _mm_max_ps (b.v, a.v) }; }

inline FloatPair abs (FloatPair a) noexcept { return { _mm_and_ps (a.v, _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff))) }; }

// The magnitude of a with the sign of b.
inline FloatPair copySign (FloatPair a, FloatPair b) noexcept
{
    const auto sign = _mm_castsi128_ps (_mm_set1_epi32 (static_cast<int> (0x80000000u)));
    return { _mm_or_ps (_mm_andnot_ps (sign, a.v), _mm_and_ps (sign, b.v)) };
}

// 2^k for whole k held in the low bits of x + 1.5 x 2^52, lane by lane.
inline DoublePair powerOfTwoFromShifted (DoublePair shifted) noexcept
{
    auto bits = _mm_castpd_si128 (shifted.v);
    bits = _mm_slli_epi64 (_mm_add_epi64 (bits, _mm_set1_epi64x (1023)), 52);
    return { _mm_castsi128_pd (bits) };
}

#else

struct FloatPair
{
    float l, r;

    static FloatPair load (const float* left, const float* right) noexcept { return { *left, *right }; }
    static FloatPair of (float left, float right) noexcept { return { left, right }; }
    static FloatPair broadcast (float x) noexcept { return { x, x }; }

    void store (float* left, float* right) const noexcept
    {
        *left = l;
        *right = r;
    }

    float left() const noexcept { return l; }
    float right() const noexcept { return r; }
    FloatPair swapped() const noexcept { return { r, l }; }
    FloatPair leftBroadcast() const noexcept { return { l, l }; }
};

struct DoublePair
{
    double l, r;

    static DoublePair load (const double* both) noexcept { return { both[0], both[1] }; }
    static DoublePair broadcast (double x) noexcept { return { x, x }; }

    void store (double* both) const noexcept
    {
        both[0] = l;
        both[1] = r;
    }
};

inline FloatPair operator+ (FloatPair a, FloatPair b) noexcept { return { a.l + b.l, a.r + b.r }; }
inline FloatPair operator- (FloatPair a, FloatPair b) noexcept { return { a.l - b.l, a.r - b.r }; }
inline FloatPair operator* (FloatPair a, FloatPair b) noexcept { return { a.l * b.l, a.r * b.r }; }
inline FloatPair operator/ (FloatPair a, FloatPair b) noexcept { return { a.l / b.l, a.r / b.r }; }

inline DoublePair operator+ (DoublePair a, DoublePair b) noexcept { return { a.l + b.l, a.r + b.r }; }
inline DoublePair operator- (DoublePair a, DoublePair b) noexcept { return { a.l - b.l, a.r - b.r }; }
inline DoublePair operator* (DoublePair a, DoublePair b) noexcept { return { a.l * b.l, a.r * b.r }; }
inline DoublePair operator/ (DoublePair a, DoublePair b) noexcept { return { a.l / b.l, a.r / b.r }; }

inline DoublePair toDouble (FloatPair x) noexcept { return { (double) x.l, (double) x.r }; }
inline FloatPair toFloat (DoublePair x) noexcept { return { (float) x.l, (float) x.r }; }

namespace pairDetail
{
    inline float maskOf (bool b) noexcept
    {
        const std::uint32_t bits = b ? 0xffffffffu : 0u;
        float f;
        std::memcpy (&f, &bits, sizeof f);
        return f;
    }

    inline bool isSet (float mask) noexcept
    {
        std::uint32_t bits;
        std::memcpy (&bits, &mask, sizeof bits);
        return bits != 0;
    }
} // namespace pairDetail

inline FloatPair lessThan (FloatPair a, FloatPair b) noexcept
{
    return { pairDetail::maskOf (a.l < b.l), pairDetail::maskOf (a.r < b.r) };
}

inline FloatPair isNaN (FloatPair a) noexcept { return { pairDetail::maskOf (a.l != a.l), pairDetail::maskOf (a.r != a.r) }; }

inline FloatPair select (FloatPair mask, FloatPair a, FloatPair b) noexcept
{
    return { pairDetail::isSet (mask.l) ? a.l : b.l, pairDetail::isSet (mask.r) ? a.r : b.r };
}

inline FloatPair jmin (FloatPair a, FloatPair b) noexcept { return { b.l < a.l ? b.l : a.l, b.r < a.r ? b.r : a.r }; }
inline FloatPair jmax (FloatPair a, FloatPair b) noexcept { return { a.l < b.l ? b.l : a.l, a.r < b.r ? b.r : a.r }; }
inline FloatPair abs (FloatPair a) noexcept { return { std::fabs (a.l), std::fabs (a.r) }; }
inline FloatPair copySign (FloatPair a, FloatPair b) noexcept { return { std::copysign (a.l, b.l), std::copysign (a.r, b.r) }; }

inline DoublePair powerOfTwoFromShifted (DoublePair shifted) noexcept
{
    auto one = [] (double s)
    {
        std::uint64_t bits;
        std::memcpy (&bits, &s, sizeof bits);
        bits = (bits + 1023) << 52;
        double d;
        std::memcpy (&d, &bits, sizeof d);
        return d;
    };
    return { one (shifted.l), one (shifted.r) };
}

#endif

inline FloatPair operator* (float a, FloatPair b) noexcept
{
    return FloatPair::broadcast (a) * b;
}
inline FloatPair operator* (FloatPair a, float b) noexcept { return a * FloatPair::broadcast (b); }
inline FloatPair operator+ (float a, FloatPair b) noexcept { return FloatPair::broadcast (a) + b; }
inline FloatPair operator- (FloatPair a, float b) noexcept { return a - FloatPair::broadcast (b); }
inline DoublePair operator* (double a, DoublePair b) noexcept { return DoublePair::broadcast (a) * b; }
inline DoublePair operator+ (double a, DoublePair b) noexcept { return DoublePair::broadcast (a) + b; }
inline DoublePair operator+ (DoublePair a, double b) noexcept { return a + DoublePair::broadcast (b); }
inline DoublePair operator- (DoublePair a, double b) noexcept { return a - DoublePair::broadcast (b); }

// lower and upper as juce::jlimit (lower, upper, v): NaN stays NaN.
inline FloatPair jlimit (float lower, float upper, FloatPair v) noexcept
{
    return jmax (jmin (v, FloatPair::broadcast (upper)), FloatPair::broadcast (lower));
}
} // namespace talve::dsp
