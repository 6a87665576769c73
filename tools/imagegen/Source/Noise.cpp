/*
 * Hashes integer cells to repeatable values and blends them into smooth noise. at interpolates
 * between four cells, fractal sums several layers of at, and ridged folds the result of fractal
 * into creases.
 */
#include "Noise.h"

#include <cmath>

namespace
{
uint32_t mix (uint32_t h)
{
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

float fade (float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }
float lerp (float a, float b, float t) { return a + (b - a) * t; }
} // namespace

float ValueNoise::cell (int x, int y) const
{
    auto h = mix (seed ^ mix ((uint32_t) x * 0x9e3779b1u ^ mix ((uint32_t) y * 0x85ebca77u)));
    // Keeps the top 24 bits, which a float holds exactly, so the result can't round up to 1.
    return (float) (h >> 8) * (1.0f / 16777216.0f);
}

float ValueNoise::at (float x, float y) const
{
    // Floor, not a plain cast, so negative positions work: -0.5 belongs to cell -1.
    auto fx = std::floor (x);
    auto fy = std::floor (y);
    auto ix = (int) fx;
    auto iy = (int) fy;
    auto tx = fade (x - fx);
    auto ty = fade (y - fy);

    auto top = lerp (cell (ix, iy), cell (ix + 1, iy), tx);
    auto bottom = lerp (cell (ix, iy + 1), cell (ix + 1, iy + 1), tx);
    return lerp (top, bottom, ty);
}

float ValueNoise::fractal (float x, float y, int octaves) const
{
    float sum = 0.0f, amplitude = 1.0f, total = 0.0f;

    for (int i = 0; i < octaves; ++i)
    {
        // Offsetting each octave keeps the lattices from lining up.
        sum += amplitude * at (x + (float) i * 17.31f, y - (float) i * 9.77f);
        total += amplitude;
        x *= 2.0f;
        y *= 2.0f;
        amplitude *= 0.5f;
    }

    // Dividing by the summed weights keeps the range at 0..1; octaves must be at least 1, or this
    // is 0 / 0.
    return sum / total;
}

float ValueNoise::ridged (float x, float y, int octaves) const
{
    auto n = fractal (x, y, octaves);
    // 0.5 gives 1, while 0.75 gives 0.5, and 0.0625 after the fourth power.
    auto r = 1.0f - std::abs (2.0f * n - 1.0f);
    return r * r * r * r;
}
