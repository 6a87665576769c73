#pragma once

// Sizes and ramp lengths shared by the stages of the signal chain.
namespace talve::chain
{
// Sub-blocks are at most this long, and this short while a ramp that is applied
// once per sub-block (filter cutoffs) moves.
inline constexpr int maxSubBlock = 128;
inline constexpr int movingSubBlock = 32;

// Ramp lengths in seconds; a ramp of s seconds takes floor(s x rate) steps. The
// single-precision ones are widened to double as they are, so 0.03f gives 1322
// steps at 44100 Hz, not 1323.
inline constexpr float rampSeconds = 0.03f;         // gains, mix, bypass, cutoffs, placement, delay, polarity
inline constexpr double driveRampSeconds = 0.03;    // drive and voicing crossfade of the drive stages
inline constexpr double hpfOnSeconds = 0.04;        // high-pass on/off fade
inline constexpr double lpfOnSeconds = 0.02;        // low-pass on/off fade
inline constexpr float limiterRampSeconds = 0.023f; // limiter enable, release and channel mode

// Puts a ramp at its target at once.
template <typename Ramp>
void settle (Ramp& ramp) noexcept
{
    ramp.setCurrentAndTargetValue (ramp.getTargetValue());
}
} // namespace talve::chain
