/*
 * Tests the vertical fader from its text and layout helpers up to its mouse handling and
 * animations. The first tests are tables over stripNegativeZeroSign, computeGeometry and hitTest.
 * The FaderTest fixture then replaces the fader's clock with a manual one and calls timerCallback
 * by hand, so a test moves through hover easing and caption fades in exact milliseconds. Mouse
 * events are built and passed straight to the handlers, and the fader's state is read back after
 * each step.
 */
#include "LookTestSupport.h"
#include "ui/look/IOVerticalSlider.h"
#include "ui/look/ValueText.h"

namespace
{
struct StripCase
{
    const char* text;
    const char* expected;
};

TEST (ValueText, DropsTheSignOfNegativeZeroOnly)
{
    // The sign goes when the number after it is zero, with a point or a comma. It stays when a
    // nonzero digit follows, as in -0.01, or when no digit comes directly after it, as in "-.0"
    // and "-inf". In "-0.0-" the leading sign alone is dropped.
    for (const auto& c : {StripCase{"-0.00 dB", "0.00 dB"}, StripCase{"-0,00 dB", "0,00 dB"}, StripCase{"-0", "0"},
                          StripCase{"-0.01 dB", "-0.01 dB"}, StripCase{"-.0", "-.0"}, StripCase{"-1.00 dB", "-1.00 dB"},
                          StripCase{"-0.0-", "0.0-"}, StripCase{"-", "-"}, StripCase{"", ""},
                          StripCase{"0.00 dB", "0.00 dB"}, StripCase{"-inf dB", "-inf dB"}})
        EXPECT_EQ (stripNegativeZeroSign (c.text), juce::String (c.expected)) << c.text;
}

struct GeometryCase
{
    int width, height;
    int x0, sliderTop, sliderHeight, centreX;
    juce::Rectangle<int> caption;
};

TEST (FaderGeometry, Table)
{
    // In the first two rows the slider gets the height less 122: 298 gives 176 and 200 gives 78. A
    // height of 40 would give -82, so the slider height and top are held at 0. The caption box
    // stays 80 wide, centred on centreX.
    for (const auto& c : {GeometryCase{80, 298, 10, 30, 176, 40, {0, 206, 80, 60}},
                          GeometryCase{100, 200, 20, 30, 78, 50, {10, 108, 80, 60}},
                          GeometryCase{80, 40, 10, 0, 0, 40, {0, -42, 80, 60}}})
    {
        const auto geo = IOVerticalSlider::computeGeometry (c.width, c.height, 16);
        EXPECT_EQ (geo.x0, c.x0);
        EXPECT_EQ (geo.sliderTop, c.sliderTop);
        EXPECT_EQ (geo.sliderHeight, c.sliderHeight);
        EXPECT_EQ (geo.centreX, c.centreX);
        EXPECT_EQ (geo.captionBox, c.caption) << c.width << "x" << c.height;
        EXPECT_EQ (geo.thumbRadius, 14);
    }

    EXPECT_EQ (IOVerticalSlider::computeGeometry (80, 298, 16).track, juce::Rectangle<float> (36, 30, 8, 176));
}

struct HitCase
{
    int x, y;
    bool hit;
};

TEST (FaderGeometry, HitTestPassesCaptionAndSidesThrough)
{
    IOVerticalSlider fader ("IN");
    fader.setSize (80, 298);

    // For this size the hit area is columns 10 to 69 and rows 16 to 219, which is the track from
    // 30 to 206 plus the thumb radius of 14 at both ends. The far edges, 70 and 220, are already
    // outside.
    for (const auto& c :
         {HitCase{40, 100, true}, HitCase{10, 16, true}, HitCase{69, 219, true}, HitCase{9, 100, false},
          HitCase{70, 100, false}, HitCase{40, 15, false}, HitCase{40, 220, false}, HitCase{40, 250, false}})
        EXPECT_EQ (fader.hitTest (c.x, c.y), c.hit) << c.x << ", " << c.y;
}

class FaderTest : public ::testing::Test
{
protected:
    FaderTest()
    {
        // The clock is replaced before any event or timer call, so that times are measured on the
        // manual clock from the start.
        fader.clock = clock.function();
        fader.setSize (80, 298);
        fader.setRange (-24.0, 24.0, 0.0);
        fader.setValue (0.0);
    }

    void tick (juce::uint32 ms)
    {
        // Time moves first, because the callback reads the clock to work out how far an animation
        // has come.
        clock.advance (ms);
        fader.timerCallback();
    }

    void pressAndRelease()
    {
        // Row 118 is the centre of the thumb at value 0, halfway along the track from 30 to 206.
        // Pressing and releasing on the same spot leaves the value as it was.
        fader.mouseDown (
            lookTest::mouseAt (fader, {40.0f, 118.0f}, juce::ModifierKeys::leftButtonModifier, {40.0f, 118.0f}));
        fader.mouseUp (lookTest::mouseAt (fader, {40.0f, 118.0f}, {}, {40.0f, 118.0f}));
    }

    // Declared before the fader so that it is destroyed after it, since the fader holds a function
    // made from this clock.
    lookTest::ManualClock clock;
    IOVerticalSlider fader{"IN"};
};

TEST_F (FaderTest, CaptionHoldsTheValueThenReturnsToTheName)
{
    fader.setNumDecimalPlacesToDisplay (2);
    fader.setTextValueSuffix (" dB");
    // Two decimals turn -0.001 into a negative zero, so the caption also has to pass through
    // stripNegativeZeroSign.
    fader.setValue (-0.001);
    EXPECT_EQ (fader.getCaptionText(), "IN");

    pressAndRelease();
    EXPECT_TRUE (fader.showValueText);
    EXPECT_EQ (fader.getCaptionText(), stripNegativeZeroSign (fader.getTextFromValue (-0.001)));
    EXPECT_EQ (fader.getCaptionText(), "0.00 dB");
    EXPECT_EQ (fader.textPhase, 1);

    // The hover animation from the press finishes on the way.
    tick (1499);
    EXPECT_EQ (fader.textPhase, 1);
    // The phases run 1 for the 1500 ms hold, 2 for the 250 ms fade-out of the value, 3 for the 250
    // ms fade-in of the name, then 0 at rest. The text is swapped between 2 and 3, when the alpha
    // is zero.
    tick (1);
    EXPECT_EQ (fader.textPhase, 2);
    tick (125);
    EXPECT_FLOAT_EQ (fader.textAlpha, 0.5f);
    EXPECT_TRUE (fader.showValueText);
    tick (125);
    EXPECT_EQ (fader.textPhase, 3);
    EXPECT_FALSE (fader.showValueText);
    tick (100);
    EXPECT_FLOAT_EQ (fader.textAlpha, 0.4f);
    EXPECT_TRUE (fader.isTimerRunning());
    tick (150);
    EXPECT_FLOAT_EQ (fader.textAlpha, 1.0f);
    EXPECT_EQ (fader.textPhase, 0);
    EXPECT_FALSE (fader.isTimerRunning());
    EXPECT_EQ (fader.getCaptionText(), "IN");
}

TEST_F (FaderTest, PressDuringTheFadeShowsTheValueAtOnce)
{
    pressAndRelease();
    // The first tick passes the 1500 ms hold, and the second still lands inside the 250 ms fade.
    tick (1600);
    tick (100);
    ASSERT_EQ (fader.textPhase, 2);
    ASSERT_LT (fader.textAlpha, 1.0f);

    fader.mouseDown (
        lookTest::mouseAt (fader, {40.0f, 118.0f}, juce::ModifierKeys::leftButtonModifier, {40.0f, 118.0f}));
    EXPECT_EQ (fader.textPhase, 0);
    EXPECT_FLOAT_EQ (fader.textAlpha, 1.0f);
    EXPECT_TRUE (fader.showValueText);
}

TEST_F (FaderTest, HoverEasesInAndStopsItsTimer)
{
    fader.mouseEnter (lookTest::mouseAt (fader, {40.0f, 100.0f}, {}));
    EXPECT_TRUE (fader.hoverAnimating);
    EXPECT_TRUE (fader.isTimerRunning());

    tick (125);
    EXPECT_FLOAT_EQ (fader.hoverValue, 0.5f);
    // 187 of 250 ms is just under three quarters. A smooth curve 3t² - 2t³ gives 0.84375 at t =
    // 0.75, and the tolerance covers the missing half millisecond.
    tick (62);
    EXPECT_NEAR (fader.hoverValue, 0.84375f, 0.01f);
    tick (63);
    EXPECT_FLOAT_EQ (fader.hoverValue, 1.0f);
    EXPECT_FALSE (fader.hoverAnimating);
    // The easing ended on the tick before; by this further tick the timer must have stopped.
    tick (16);
    EXPECT_FALSE (fader.isTimerRunning());
}

TEST_F (FaderTest, ReversingMidwayStartsFromTheCurrentLevel)
{
    fader.mouseEnter (lookTest::mouseAt (fader, {40.0f, 100.0f}, {}));
    tick (125);
    clock.advance (0);
    fader.mouseExit (lookTest::mouseAt (fader, {0.0f, 0.0f}, {}));
    // The way back starts at the level reached, 0.5, so the thumb does not jump to full size
    // before it shrinks.
    EXPECT_FLOAT_EQ (fader.hoverFrom, 0.5f);
    EXPECT_FLOAT_EQ (fader.hoverTo, 0.0f);
    tick (250);
    EXPECT_FLOAT_EQ (fader.hoverValue, 0.0f);
}

TEST_F (FaderTest, LeavingWhileDraggingKeepsTheThumbLarge)
{
    fader.mouseEnter (lookTest::mouseAt (fader, {40.0f, 100.0f}, {}));
    fader.mouseDown (
        lookTest::mouseAt (fader, {40.0f, 100.0f}, juce::ModifierKeys::leftButtonModifier, {40.0f, 100.0f}));
    fader.mouseExit (lookTest::mouseAt (fader, {0.0f, 0.0f}, {}));
    EXPECT_FLOAT_EQ (fader.hoverTo, 1.0f);

    // The release is at x = 200, outside the 80-pixel fader, so the hover that the drag kept alive
    // can now end.
    fader.mouseUp (lookTest::mouseAt (fader, {200.0f, 100.0f}, {}, {40.0f, 100.0f}));
    EXPECT_FLOAT_EQ (fader.hoverTo, 0.0f);
}

TEST_F (FaderTest, DisablingDropsTheHover)
{
    fader.mouseEnter (lookTest::mouseAt (fader, {40.0f, 100.0f}, {}));
    // Set by hand to stand for a press in progress, which disabling has to cancel along with the
    // hover.
    fader.mouseIsDown = true;
    fader.setEnabled (false);
    EXPECT_FALSE (fader.mouseIsDown);
    EXPECT_FLOAT_EQ (fader.hoverTo, 0.0f);

    fader.mouseEnter (lookTest::mouseAt (fader, {40.0f, 100.0f}, {}));
    EXPECT_FLOAT_EQ (fader.hoverTo, 0.0f);
}

struct DragCase
{
    float pixelsUp;
    bool shift;
    double expected;
};

TEST_F (FaderTest, DragMovesRelativeToThePressPoint)
{
    // A pixel is worth 0.096, so 125 pixels give 12. With shift it is worth an eighth of that,
    // 0.012, so 1000 pixels also give 12. Going 500 pixels down would reach -48 and is held at the
    // minimum of -24.
    for (const auto& c : {DragCase{250.0f, false, 24.0}, DragCase{125.0f, false, 12.0}, DragCase{1000.0f, true, 12.0},
                          DragCase{-500.0f, false, -24.0}})
    {
        fader.setValue (0.0);
        const juce::Point<float> down{40.0f, 118.0f};
        const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier |
                                              (c.shift ? juce::ModifierKeys::shiftModifier : 0));
        fader.mouseDown (lookTest::mouseAt (fader, down, mods, down));
        // The event carries the press point as well, and the value follows the distance from it.
        fader.mouseDrag (lookTest::mouseAt (fader, down.translated (0.0f, -c.pixelsUp), mods, down, 1, true));
        EXPECT_NEAR (fader.getValue(), c.expected, 1.0e-6) << c.pixelsUp;
        fader.mouseUp (lookTest::mouseAt (fader, down, {}, down));
    }
}

TEST_F (FaderTest, ThumbPositionIsLinearInTheValue)
{
    // The position is (value + 24) / 48, so 12 gives 36 / 48 = 0.75.
    for (const auto& [value, position] : {std::pair{-24.0, 0.0f}, {0.0, 0.5f}, {12.0, 0.75f}, {24.0, 1.0f}})
    {
        fader.setValue (value);
        EXPECT_FLOAT_EQ (fader.getThumbPosition(), position);
    }

    // An empty range has no length to divide by, so the position is defined as 0.
    fader.setRange (1.0, 1.0, 0.0);
    EXPECT_FLOAT_EQ (fader.getThumbPosition(), 0.0f);
}

} // namespace
