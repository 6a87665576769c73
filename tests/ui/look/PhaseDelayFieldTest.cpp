/*
 * Exercises MsDelayForPhaseControl, a field that shows a delay from 0 to 6 ms and edits it by
 * drag, click and wheel. The fixture stands in for a host parameter: the field reads and writes it
 * through callbacks and brackets each edit with a begin and an end, which the fixture counts. Most
 * tests send mouse events, move the clock with tick() and compare the shown value, the parameter
 * and those counts. A begin without its end would leave the host's gesture open, so many tests
 * check that the two agree.
 */
#include "LookTestSupport.h"
#include "ui/look/MsDelayForPhaseControl.h"

#include <cmath>
#include <limits>

namespace
{
struct RoundCase
{
    double in;
    float out;
};

TEST (PhaseDelayRounding, ClampsAndRoundsToHundredths)
{
    // Values are held between 0 and 6 and rounded to the nearest hundredth, with halves going up:
    // 0.005 becomes 0.01 and 0.0049 becomes 0. Infinities go to the nearer limit, and NaN becomes
    // 0.
    for (const auto& c :
         {RoundCase{0.0, 0.0f}, RoundCase{-1.0, 0.0f}, RoundCase{7.0, 6.0f}, RoundCase{7.5, 6.0f},
          RoundCase{1.234, 1.23f}, RoundCase{1.235, 1.24f}, RoundCase{0.005, 0.01f}, RoundCase{0.0049, 0.0f},
          RoundCase{0.008, 0.01f}, RoundCase{std::numeric_limits<double>::quiet_NaN(), 0.0f},
          RoundCase{std::numeric_limits<double>::infinity(), 6.0f},
          RoundCase{-std::numeric_limits<double>::infinity(), 0.0f}})
        EXPECT_FLOAT_EQ (MsDelayForPhaseControl::roundValue (c.in), c.out) << c.in;
}

TEST (PhaseDelayRounding, TextHasTwoDecimalsAndNoSpace)
{
    EXPECT_EQ (MsDelayForPhaseControl::formatValue (0.0f), "0.00ms");
    EXPECT_EQ (MsDelayForPhaseControl::formatValue (1.25f), "1.25ms");
    EXPECT_EQ (MsDelayForPhaseControl::formatValue (6.0f), "6.00ms");
}

// A parameter stand-in that records what the field does with it.
class PhaseDelayFieldTest : public ::testing::Test
{
protected:
    PhaseDelayFieldTest()
    {
        field.clock = clock.function();
        field.setSize (90, 30);
        field.valueGetter = [this] { return parameter; };
        // Storing the value as well as counting it closes the loop, so that the next poll reads
        // back what the field wrote.
        field.valueSetter = [this] (float v)
        {
            parameter = v;
            ++sets;
        };
        field.gestureBegin = [this] { ++begins; };
        field.gestureEnd = [this] { ++ends; };
    }

    // The press point is fixed at y 100, so an event at y stands for a drag of 100 - y pixels
    // upwards; at(-25) is 125 up.
    juce::MouseEvent at (float y, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier, int clicks = 1)
    {
        return lookTest::mouseAt (field, {45.0f, y}, mods, {45.0f, 100.0f}, clicks);
    }

    void notch (float deltaY, bool reversed = false, juce::ModifierKeys mods = {})
    {
        // Sends no modifiers by default, so a notch has the normal speed unless a test passes
        // shift.
        field.mouseWheelMove (lookTest::mouseAt (field, {45.0f, 15.0f}, mods), lookTest::wheel (deltaY, reversed));
    }

    void tick (juce::uint32 ms)
    {
        clock.advance (ms);
        field.timerCallback();
    }

    lookTest::ManualClock clock;
    MsDelayForPhaseControl field;
    float parameter = 0.0f;
    int sets = 0, begins = 0, ends = 0;
};

struct DragCase
{
    float start;
    float pixelsUp;
    bool shift;
    float expected;
};

TEST_F (PhaseDelayFieldTest, DragMapsPixelsToMilliseconds)
{
    // One millisecond takes 125 pixels, or 1000 with shift. One pixel from 2 gives 2.008, shown as
    // 2.01. From 0.5, 63 pixels down would give -0.004 and is held at 0, while 62 give 0.004,
    // which rounds to 0. A drag of 2000 would reach 16 and stops at 6.
    for (const auto& c : {DragCase{0.0f, 125.0f, false, 1.0f}, DragCase{0.0f, 2000.0f, false, 6.0f},
                          DragCase{0.5f, -63.0f, false, 0.0f}, DragCase{0.5f, -62.0f, false, 0.0f},
                          DragCase{0.0f, 1000.0f, true, 1.0f}, DragCase{2.0f, 1.0f, false, 2.01f}})
    {
        parameter = c.start;
        const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier |
                                              (c.shift ? juce::ModifierKeys::shiftModifier : 0));
        field.mouseDown (at (100.0f, mods));
        field.mouseDrag (at (100.0f - c.pixelsUp, mods));
        EXPECT_FLOAT_EQ (field.valueMs, c.expected) << c.start << " + " << c.pixelsUp;
        // The release carries no shift even in the fine case, so the value must not be worked out
        // again at normal speed.
        field.mouseUp (at (100.0f - c.pixelsUp));
        EXPECT_FLOAT_EQ (parameter, c.expected);
    }

    // Six drags have run by now, and each must have closed the gesture it opened.
    EXPECT_EQ (begins, ends);
}

TEST_F (PhaseDelayFieldTest, SpeedIsTakenWhenTheDragStarts)
{
    field.mouseDown (at (100.0f));
    // Shift arrives only after the press. 125 pixels must still give 1 ms; at the fine speed they
    // would give 0.125.
    field.mouseDrag (
        at (-25.0f, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier)));
    EXPECT_FLOAT_EQ (field.valueMs, 1.0f);
}

TEST_F (PhaseDelayFieldTest, ReleaseWritesTheValueEvenWhenUnchanged)
{
    parameter = 1.5f;
    field.mouseDown (at (100.0f));
    field.mouseUp (at (100.0f));
    // Nothing moved, yet the release writes once, inside a complete gesture.
    EXPECT_EQ (sets, 1);
    EXPECT_EQ (begins, 1);
    EXPECT_EQ (ends, 1);
}

TEST_F (PhaseDelayFieldTest, AltClickResetsInOneGesture)
{
    const auto alt = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    parameter = 2.0f;
    // The press alone does the whole reset, with begin, write and end, and starts no drag that a
    // later release would have to close.
    field.mouseDown (at (50.0f, alt));
    EXPECT_FLOAT_EQ (parameter, 0.0f);
    EXPECT_EQ (begins, 1);
    EXPECT_EQ (ends, 1);
    EXPECT_FALSE (field.dragging);

    // At zero nothing is opened and nothing written.
    field.mouseDown (at (50.0f, alt));
    // The counts stay at one after the second press, so a reset with nothing to change leaves no
    // empty gesture at the host.
    EXPECT_EQ (begins, 1);
    EXPECT_EQ (sets, 1);
}

TEST_F (PhaseDelayFieldTest, RightClickIsIgnoredButDoubleRightClickResets)
{
    parameter = 3.0f;
    tick (33); // the field shows the parameter
    field.mouseDown (at (50.0f, juce::ModifierKeys::rightButtonModifier));
    EXPECT_FALSE (field.dragging);
    EXPECT_EQ (begins, 0);

    field.mouseDoubleClick (at (50.0f, juce::ModifierKeys::rightButtonModifier, 2));
    EXPECT_FLOAT_EQ (parameter, 0.0f);
    // No drag is open here, so the double click has to open and close a gesture of its own.
    EXPECT_EQ (begins, 1);
    EXPECT_EQ (ends, 1);
}

TEST_F (PhaseDelayFieldTest, DoubleClickDuringADragStaysInsideIt)
{
    parameter = 3.0f;
    field.mouseDown (at (100.0f));
    field.mouseDoubleClick (at (100.0f, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_FLOAT_EQ (parameter, 0.0f);
    // The press has already opened a gesture. The reset writes inside it, as a second begin would
    // nest, and the end waits for the release.
    EXPECT_EQ (begins, 1);
    EXPECT_EQ (ends, 0);
    // 25 pixels up are 25 / 125 = 0.2 ms. Had the drag still counted from the old value, it would
    // show 3.2.
    field.mouseDrag (at (75.0f));
    EXPECT_FLOAT_EQ (field.valueMs, 0.2f); // measured from zero now
    field.mouseUp (at (75.0f));
    EXPECT_EQ (ends, 1);
}

TEST_F (PhaseDelayFieldTest, WheelNotchesAreHundredthsInOneGesture)
{
    // The size of the movement does not matter: 0.1, 5 and 0.01 each count as one notch of 0.01
    // ms, 0.03 in total.
    notch (0.1f);
    notch (5.0f);
    // Shorter than the timeout, so the gesture stays open and the next notch joins it. That notch
    // restarts the wait, so the 250 ms below count from it.
    tick (100);
    notch (0.01f);
    EXPECT_FLOAT_EQ (field.valueMs, 0.03f);
    EXPECT_FLOAT_EQ (parameter, 0.03f);
    EXPECT_EQ (begins, 1);
    EXPECT_EQ (ends, 0);

    tick (250); // exactly the timeout: still open
    EXPECT_TRUE (field.wheelGestureOpen);
    tick (1);
    EXPECT_FALSE (field.wheelGestureOpen);
    EXPECT_EQ (ends, 1);
}

TEST_F (PhaseDelayFieldTest, WheelDirectionAndFineSpeed)
{
    parameter = 1.0f;
    // The reversed flag flips the direction, so this upward movement lowers the value.
    notch (1.0f, true);
    EXPECT_FLOAT_EQ (field.valueMs, 0.99f);
    notch (-1.0f);
    EXPECT_FLOAT_EQ (field.valueMs, 0.98f);
    notch (0.0f); // no movement, no notch
    EXPECT_FLOAT_EQ (field.valueMs, 0.98f);
    // Longer than the 250 ms timeout, so the fine notches start in a gesture of their own.
    tick (300);

    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);
    // A fine notch is worth 0.001, too little to show alone. Four bring 0.98 to 0.984, which still
    // rounds to 0.98.
    for (int i = 0; i < 4; ++i)
        notch (1.0f, false, shift);
    EXPECT_FLOAT_EQ (field.valueMs, 0.98f); // 0.984 still shows 0.98
    // The unrounded sum is kept apart from the shown value; adding to the rounded one would lose
    // each fine notch.
    EXPECT_NEAR (field.wheelAccumulator, 0.984, 1.0e-6);
    // Two more reach 0.986 and show 0.99. The check skips 0.985, where float rounding could go
    // either way.
    notch (1.0f, false, shift);
    notch (1.0f, false, shift);
    EXPECT_FLOAT_EQ (field.valueMs, 0.99f);
}

TEST_F (PhaseDelayFieldTest, PressClosesAnOpenWheelGesture)
{
    notch (1.0f);
    // The order is to end the wheel gesture and then begin the drag's own, giving one end and two
    // begins at this point, never two open at once.
    field.mouseDown (at (100.0f));
    EXPECT_FALSE (field.wheelGestureOpen);
    EXPECT_EQ (ends, 1);
    EXPECT_EQ (begins, 2);
    field.mouseUp (at (100.0f));
    EXPECT_EQ (ends, 2);
}

TEST_F (PhaseDelayFieldTest, PollingFollowsTheParameterOutsideGestures)
{
    // Polled values pass through the same limits as edits: 7 is shown as 6 and NaN as 0.
    for (const auto& [in, shown] :
         {std::pair{2.5f, 2.5f}, {7.0f, 6.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}})
    {
        parameter = in;
        tick (33);
        EXPECT_FLOAT_EQ (field.valueMs, shown) << in;
    }

    // The parameter held values the field had to correct, yet polling only reads; writing back
    // would change the host's value without a gesture.
    EXPECT_EQ (sets, 0);

    field.mouseDown (at (100.0f));
    // A change from outside during the drag must not pull the value away from under the mouse.
    parameter = 4.0f;
    tick (33);
    EXPECT_FLOAT_EQ (field.valueMs, 0.0f); // paused while dragging
}

TEST_F (PhaseDelayFieldTest, HoverEasesAndTheFieldKeepsPolling)
{
    field.mouseEnter (at (10.0f));
    // The hover takes 250 ms, so half of that gives 0.5 and the second tick completes it.
    tick (125);
    EXPECT_FLOAT_EQ (field.hoverValue, 0.5f);
    tick (125);
    EXPECT_FLOAT_EQ (field.hoverValue, 1.0f);
    EXPECT_FALSE (field.hoverAnimating);
    // The timer also polls the parameter, so the end of the hover must not stop it.
    EXPECT_TRUE (field.isTimerRunning());
}

TEST_F (PhaseDelayFieldTest, DetachClosesGesturesAndStops)
{
    field.mouseDown (at (100.0f));
    // The end has to be sent before the callbacks are dropped, because afterwards there would be
    // nothing left to call.
    field.detachCallbacks();
    EXPECT_EQ (begins, 1);
    EXPECT_EQ (ends, 1);
    EXPECT_FALSE (field.isTimerRunning());
    EXPECT_FALSE (field.valueGetter);
    EXPECT_FALSE (field.dragging);
}

TEST (PhaseDelayField, DestroyingItMidDragClosesTheGesture)
{
    int begins = 0, ends = 0;
    auto field = std::make_unique<MsDelayForPhaseControl>();
    field->setSize (90, 30);
    field->valueSetter = [] (float) {};
    field->gestureBegin = [&] { ++begins; };
    field->gestureEnd = [&] { ++ends; };
    field->mouseDown (
        lookTest::mouseAt (*field, {45.0f, 10.0f}, juce::ModifierKeys::leftButtonModifier, {45.0f, 10.0f}));
    // The destructor must still call gestureEnd, as no release will ever reach the field. The
    // counters are locals declared before it and are alive at that moment.
    field.reset();
    EXPECT_EQ (begins, 1);
    EXPECT_EQ (ends, 1);
}

TEST (PhaseDelayField, WorksWithoutCallbacks)
{
    MsDelayForPhaseControl field;
    field.setSize (90, 30);
    field.mouseDown (
        lookTest::mouseAt (field, {45.0f, 100.0f}, juce::ModifierKeys::leftButtonModifier, {45.0f, 100.0f}));
    // 100 pixels at 125 per millisecond make 0.8, so the drag works from the field's own value
    // when there is no parameter.
    field.mouseDrag (lookTest::mouseAt (field, {45.0f, 0.0f}, juce::ModifierKeys::leftButtonModifier, {45.0f, 100.0f}));
    EXPECT_FLOAT_EQ (field.valueMs, 0.8f);
    field.mouseUp (lookTest::mouseAt (field, {45.0f, 0.0f}, {}));
    // With no callbacks set, neither the double click nor the wheel changes the value or opens a
    // gesture; 0.8 stays.
    field.mouseDoubleClick (lookTest::mouseAt (field, {45.0f, 0.0f}, {}));
    field.mouseWheelMove (lookTest::mouseAt (field, {45.0f, 0.0f}, {}), lookTest::wheel (1.0f));
    EXPECT_FLOAT_EQ (field.valueMs, 0.8f);
    EXPECT_FALSE (field.wheelGestureOpen);
}

struct LookCase
{
    float value;
    bool dragging;
    float hover;
    juce::uint32 fill;
    juce::uint32 text;
};

TEST (PhaseDelayField, ColoursByValueDragAndHover)
{
    MsDelayForPhaseControl field;

    // A value of zero has a dark fill and white text, and any other value here has a light fill
    // and black text. Hover brightens both fills. Dragging overrides the value: 1.0 then gets the
    // dark fill and white text.
    for (const auto& c :
         {LookCase{0.0f, false, 0.0f, 0xFF2D2D2D, 0xFFFFFFFF}, LookCase{0.0f, false, 1.0f, 0xFF4C4C4C, 0xFFFFFFFF},
          LookCase{1.0f, false, 0.0f, 0xFFE6E7E8, 0xFF000000}, LookCase{1.0f, false, 1.0f, 0xFFFFFFFF, 0xFF000000},
          LookCase{1.0f, true, 0.0f, 0xFF4C4C4C, 0xFFFFFFFF}})
    {
        // State is written straight into the fields, so the colours are tested without events or
        // animation.
        field.valueMs = c.value;
        field.dragging = c.dragging;
        field.hoverValue = c.hover;
        EXPECT_TRUE (lookTest::near (field.fillColour(), juce::Colour (c.fill), 1)) << c.value;
        EXPECT_TRUE (lookTest::near (field.textColour(), juce::Colour (c.text), 0)) << c.value;
    }

    field.dragging = false;
    field.setSize (90, 30);
    // The field takes clicks over its whole rectangle. The far edges are outside: at a width of 90
    // the last column is 89.
    EXPECT_TRUE (field.hitTest (0, 0));
    EXPECT_TRUE (field.hitTest (89, 29));
    EXPECT_FALSE (field.hitTest (90, 10));
    EXPECT_FALSE (field.hitTest (-1, 10));
}
} // namespace
