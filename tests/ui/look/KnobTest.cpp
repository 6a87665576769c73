/*
 * Drives InteractiveSlider without a message loop: the tests call its mouse handlers and timer
 * callback directly and then read its value and fields. The fixture gives the knob a clock that
 * moves only when a test moves it, so a fade can be checked at exact times. The knob sits inside a
 * parent component, which lets a test disable it from above. Drags, double clicks, closing the
 * value editor and the choice of readout font are covered.
 */
#include "LookTestSupport.h"
#include "ui/look/InteractiveSlider.h"
#include "ui/look/ZuvFonts.h"

namespace
{
class KnobTest : public ::testing::Test
{
protected:
    KnobTest()
    {
        // The function reads the fixture's own clock object, so tick() changes what the knob sees
        // without setting anything on it again.
        knob.clock = clock.function();
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setRange (0.0, 1.0, 0.0);
        knob.setBounds (0, 0, 100, 100);
        parent.setBounds (0, 0, 200, 200);
        parent.addAndMakeVisible (knob);
    }

    // Positive pixelsUp means upwards. Screen y grows downwards, so the distance is subtracted:
    // 250 up from y 50 ends at y -200, outside the knob, which is fine for a drag.
    void drag (float pixelsUp, bool shift)
    {
        const juce::Point<float> down{50.0f, 50.0f};
        const auto mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier |
                                              (shift ? juce::ModifierKeys::shiftModifier : 0));
        knob.mouseDown (lookTest::mouseAt (knob, down, mods, down));
        knob.mouseDrag (lookTest::mouseAt (knob, down.translated (0.0f, -pixelsUp), mods, down, 1, true));
        knob.mouseUp (lookTest::mouseAt (knob, down.translated (0.0f, -pixelsUp), {}, down));
    }

    void tick (juce::uint32 ms)
    {
        clock.advance (ms);
        knob.timerCallback();
    }

    // Declaration order matters: the knob is destroyed first, while the clock it reads and the
    // parent holding it still exist.
    lookTest::ManualClock clock;
    juce::Component parent;
    InteractiveSlider knob;
};

struct DragCase
{
    float pixels;
    bool shift;
    double expected;
};

TEST_F (KnobTest, ShiftSelectsTheFineDrag)
{
    // A plain drag covers the whole range in 500 pixels, so 250 gives 0.5. With shift the range
    // takes 4000 pixels, eight times as many, so 500 gives 500 / 4000 = 0.125.
    for (const auto& c : {DragCase{500.0f, false, 1.0}, DragCase{250.0f, false, 0.5}, DragCase{500.0f, true, 0.125},
                          DragCase{4000.0f, true, 1.0}})
    {
        // Each drag starts from the current value, so the result of the previous case has to be
        // cleared first.
        knob.setValue (0.0);
        drag (c.pixels, c.shift);
        EXPECT_NEAR (knob.getValue(), c.expected, 1.0e-9) << c.pixels << (c.shift ? " fine" : "");
    }
}

TEST_F (KnobTest, DisabledKnobOrParentIgnoresDrags)
{
    knob.setEnabled (false);
    drag (250.0f, false);
    EXPECT_EQ (knob.getValue(), 0.0);

    knob.setEnabled (true);
    // The knob's own flag is on again here. A JUCE component counts as disabled while its parent
    // is, so the drag must still do nothing.
    parent.setEnabled (false);
    drag (250.0f, false);
    EXPECT_EQ (knob.getValue(), 0.0);
}

TEST_F (KnobTest, DoubleClickReturnsToItsValueAsOneGesture)
{
    struct GestureCounter : juce::Slider::Listener
    {
        int starts = 0, ends = 0;
        void sliderValueChanged (juce::Slider*) override {}
        void sliderDragStarted (juce::Slider*) override { ++starts; }
        void sliderDragEnded (juce::Slider*) override { ++ends; }
    } counter;

    knob.addListener (&counter);
    knob.setDoubleClickReturnValue (true, 0.7);
    knob.setValue (0.2);
    knob.mouseDoubleClick (
        lookTest::mouseAt (knob, {50.0f, 50.0f}, juce::ModifierKeys::leftButtonModifier, {50.0f, 50.0f}, 2));
    EXPECT_DOUBLE_EQ (knob.getValue(), 0.7);
    EXPECT_EQ (counter.starts, 1);
    EXPECT_EQ (counter.ends, 1);
    // The slider keeps only a pointer to the listener and outlives this local, so it must be taken
    // off before the test returns.
    knob.removeListener (&counter);
}

TEST_F (KnobTest, HasNoTextBox)
{
    EXPECT_EQ (knob.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (knob.getNumChildComponents(), 0);
    EXPECT_FLOAT_EQ (knob.readoutAlpha, 0.0f);
}

TEST_F (KnobTest, ClosingTheValueEditorFadesTheReadoutOut)
{
    knob.closeValueEditor(); // nothing open: nothing happens
    EXPECT_FALSE (knob.isTimerRunning());

    // Sets up the open state by hand, with label, child and flag, so that closing can be tested
    // without the path that opens the editor.
    knob.valueEditorLabel = std::make_unique<juce::Label>();
    knob.addAndMakeVisible (*knob.valueEditorLabel);
    knob.valueEditorOpen = true;
    knob.closeValueEditor();

    EXPECT_FALSE (knob.valueEditorOpen);
    EXPECT_FLOAT_EQ (knob.readoutAlpha, 1.0f);
    EXPECT_TRUE (knob.isTimerRunning());
    // The closed label is parked here instead of being deleted at once; the async update run
    // further down frees it.
    EXPECT_NE (knob.pendingDeleteLabel, nullptr);

    tick (33); // takes the start time
    // The fade lasts 500 ms counted from the first tick, not from the close: 250 ms leaves 0.5 and
    // another 250 ms leaves 0 and stops the timer.
    tick (250);
    EXPECT_FLOAT_EQ (knob.readoutAlpha, 0.5f);
    tick (250);
    EXPECT_FLOAT_EQ (knob.readoutAlpha, 0.0f);
    EXPECT_FALSE (knob.isTimerRunning());

    // Runs the pending async update on the spot, since no message loop is there to deliver it.
    knob.handleUpdateNowIfNeeded();
    EXPECT_EQ (knob.pendingDeleteLabel, nullptr);
    EXPECT_FALSE (knob.closingEditor);
}

TEST_F (KnobTest, ReadoutFontFollowsTheKnobType)
{
    for (const auto& [type, jost] : {std::pair{"white", false}, {"black", false}, {"od", true}, {"", true}})
    {
        knob.getProperties().set ("knob_type", type);
        const auto face = knob.getReadoutFont().getTypeface();
        // Compares typeface pointers, so the knob has to use the very object that zuvFonts hands
        // out; an equal font loaded separately would fail.
        EXPECT_EQ (face.get(), (jost ? zuvFonts::getJostBlack() : zuvFonts::getMontserratMedium()).get()) << type;
    }
}

} // namespace
