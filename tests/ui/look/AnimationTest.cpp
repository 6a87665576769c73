/*
 * Checks the zuvAnim easing curves and elapsed-time fraction against small tables of worked
 * values.
 */
#include "ui/look/Animation.h"

#include <gtest/gtest.h>

namespace
{
struct EaseCase
{
    float e;
    float smooth;
};

TEST (Easing, SmoothstepTable)
{
    // At 0.25 the curve gives 3 * 0.0625 - 2 * 0.015625 = 0.15625.
    for (const auto& c : {EaseCase{0.0f, 0.0f}, EaseCase{0.25f, 0.15625f}, EaseCase{0.5f, 0.5f},
                          EaseCase{0.75f, 0.84375f}, EaseCase{1.0f, 1.0f}})
    {
        EXPECT_FLOAT_EQ (zuvAnim::smoothstep (c.e), c.smooth) << c.e;
        EXPECT_FLOAT_EQ (zuvAnim::linear (c.e), c.e);
    }
}

struct ProgressCase
{
    juce::uint32 start;
    juce::uint32 now;
    float expected;
};

TEST (Easing, ProgressIsCappedAndSurvivesCounterWrap)
{
    // In the last row the start lies 64 ms before the 32-bit wrap, so 64 + 61 = 125 of 250 ms
    // gives 0.5.
    for (const auto& c :
         {ProgressCase{1000, 1000, 0.0f}, ProgressCase{1000, 1125, 0.5f}, ProgressCase{1000, 1250, 1.0f},
          ProgressCase{1000, 9000, 1.0f}, ProgressCase{0xFFFFFFC0u, 61, 0.5f}})
        EXPECT_FLOAT_EQ (zuvAnim::progress (c.now, c.start, 250.0f), c.expected) << c.start << " " << c.now;
}
} // namespace
