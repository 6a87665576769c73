#pragma once

namespace talve::chain
{
// The parameters as one block reads them, limited and with their fallbacks.
struct BlockSettings
{
    float inputDb, outputDb, levelDb, drive;
    int voicing;
    bool bypassed;
    int limiterMode;
    bool dualMono, post;
    float hpfHz, lpfHz;
    bool invert;
    float delayMs, mix;
};
} // namespace talve::chain
