#pragma once

#include <cmath>

namespace talve
{
// Rounds half away from zero in single precision: the truncation of v plus
// 0.49999997 carrying the sign of v. For every |v| up to 2^22 this is std::round.
inline float roundAway (float v) noexcept
{
    return std::trunc (v + std::copysign (0.49999997f, v));
}
} // namespace talve
