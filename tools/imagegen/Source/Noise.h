#pragma once

#include <cstdint>

// Seeded lattice noise. Pure integer hashing, so the same seed gives the same
// artwork on every machine and every run.
class ValueNoise
{
public:
    explicit ValueNoise (uint32_t seedToUse) : seed (seedToUse) {}

    // Smoothly interpolated noise in 0..1 with features about one unit apart.
    float at (float x, float y) const;

    // Sum of octaves, each twice as fine and half as strong; result in 0..1.
    float fractal (float x, float y, int octaves) const;

    // Sharp creases where the noise crosses its middle: 1 on a crease, falling to 0.
    float ridged (float x, float y, int octaves) const;

    // Independent 0..1 value per integer cell (grain, sparkles).
    float cell (int x, int y) const;

private:
    uint32_t seed;
};
