/*
 * Pins down how BarButton picks its colours, shortens a preset name, animates its hover and
 * decides which presses count as clicks. The first tests run tables through the colour and text
 * rules without any mouse events. The fixture then gives the button a manual clock, so hover
 * progress depends on the milliseconds a test advances and not on real time, and counts clicks and
 * right clicks through the button's callbacks. The last test builds its own JUCE events, because
 * the position and the press time they carry decide whether a release clicks.
 */
#include "ui/look/BarButton.h"
#include "LookTestSupport.h"
#include "ui/look/ZuvFonts.h"

namespace
{
struct BrightCase
{
    juce::uint32 argb;
    bool bright;
};

// Pure green is bright and pure blue is dark, so the channels are weighted, not averaged. The
// accent D368AC falls on the dark side and its lighter form DC91C2 on the bright side, which
// matters for the contrast text rows below.
TEST (BarButtonRules, BrightnessThreshold)
{
    for (const auto& c : {BrightCase{0xFFFFFFFF, true}, BrightCase{0xFFE6E7E8, true}, BrightCase{0xFFD368AC, false},
                          BrightCase{0xFFDC91C2, true}, BrightCase{0xFF4C4C4C, false}, BrightCase{0xFF2D2D2D, false},
                          BrightCase{0xFF00FF00, true}, BrightCase{0xFF0000FF, false}})
        EXPECT_EQ (BarButton::isBright (juce::Colour (c.argb)), c.bright) << std::hex << c.argb;

    EXPECT_NEAR (BarButton::brightnessOf (juce::Colours::white), 1.0f, 1.0e-6f);
}

struct ColourCase
{
    const char* label;
    // Runs on a newly built button, so no setting carries over from one row to the next.
    std::function<void (BarButton&)> setup;
    // Written straight into hoverValue without an animation, so a row can also try a value above
    // 1.
    float hover;
    juce::uint32 fill;
    juce::uint32 text;
};

class BarButtonColours : public ::testing::TestWithParam<ColourCase>
{
};

TEST_P (BarButtonColours, FillAndTextFollowStyleStateAndHover)
{
    const auto& c = GetParam();
    BarButton button ("A", juce::Font (zuvFonts::makeMontserrat (15.0f)));
    c.setup (button);
    button.hoverValue = c.hover;
    const auto colours = button.chooseColours();
    // The fill can be a blend of two colours and gets a tolerance of 1 for rounding; the text
    // colour is picked whole and must match exactly.
    EXPECT_TRUE (lookTest::near (colours.fill, juce::Colour (c.fill), 1)) << c.label;
    EXPECT_TRUE (lookTest::near (colours.text, juce::Colour (c.text), 0)) << c.label;
}

// Leaves the button as constructed, which is the plain grey bar style.
auto grey = [] (BarButton&) {};
auto greyHoverFill = [] (BarButton& b) { b.hoverFill = true; };
auto field = [] (BarButton& b) { b.colourFieldStyle = true; };

// With hoverFill the fill runs from 383838 to 4C4C4C: at 0.5 each channel is 56 + 0.5 * 20 = 66,
// or 42 in hex, and a hover of 3.0 gives the same as 1.0. Without hoverFill the bar is 4C4C4C at
// either end of the hover.
INSTANTIATE_TEST_SUITE_P (
    Table, BarButtonColours,
    ::testing::Values (ColourCase{"grey bar at rest", grey, 0.0f, 0xFF4C4C4C, 0xFF1C1C1C},
                       ColourCase{"grey bar ignores hover without hoverFill", grey, 1.0f, 0xFF4C4C4C, 0xFF1C1C1C},
                       ColourCase{"grey bar toggled on",
                                  [] (BarButton& b) { b.setToggleState (true, juce::dontSendNotification); }, 0.0f,
                                  0xFF4C4C4C, 0xFFF2F0E9},
                       ColourCase{"grey bar light when off", [] (BarButton& b) { b.lightTextWhenOff = true; }, 0.0f,
                                  0xFF4C4C4C, 0xFFF2F0E9},
                       ColourCase{"hoverFill at rest", greyHoverFill, 0.0f, 0xFF383838, 0xFF1C1C1C},
                       ColourCase{"hoverFill half", greyHoverFill, 0.5f, 0xFF424242, 0xFF1C1C1C},
                       ColourCase{"hoverFill full", greyHoverFill, 1.0f, 0xFF4C4C4C, 0xFF1C1C1C},
                       ColourCase{"hoverFill clamps", greyHoverFill, 3.0f, 0xFF4C4C4C, 0xFF1C1C1C},
                       ColourCase{"disabled hoverFill stays dark",
                                  [] (BarButton& b)
                                  {
                                      // Being disabled outranks the other two settings: full hover
                                      // does not lift the fill, and alwaysLightText does not
                                      // lighten the text.
                                      b.hoverFill = true;
                                      b.alwaysLightText = true;
                                      b.setEnabled (false);
                                  },
                                  1.0f, 0xFF383838, 0xFF1C1C1C},
                       ColourCase{"field dark base to grey", field, 1.0f, 0xFF4C4C4C, 0xFFFFFFFF},
                       ColourCase{"field bright base to white",
                                  [] (BarButton& b)
                                  {
                                      // The hover target depends on the base: this bright fill
                                      // goes to white, while the dark default field in the row
                                      // above goes to 4C4C4C.
                                      b.colourFieldStyle = b.useCustomColours = true;
                                      b.customFill = juce::Colour (0xFFE6E7E8);
                                      b.customText = juce::Colours::black;
                                  },
                                  1.0f, 0xFFFFFFFF, 0xFF000000},
                       ColourCase{"field accent hover",
                                  [] (BarButton& b)
                                  {
                                      // accentHover replaces the grey hover target with D368AC.
                                      b.colourFieldStyle = b.accentHover = true;
                                      b.alwaysLightText = true;
                                  },
                                  1.0f, 0xFFD368AC, 0xFFFFFFFF},
                       ColourCase{"field enabled state not consulted",
                                  [] (BarButton& b)
                                  {
                                      // Unlike the grey bar, a disabled field keeps its resting
                                      // fill and white text.
                                      b.colourFieldStyle = true;
                                      b.setEnabled (false);
                                  },
                                  0.0f, 0xFF2D2D2D, 0xFFFFFFFF},
                       ColourCase{"shortcut on goes to light accent, keeps text",
                                  [] (BarButton& b)
                                  {
                                      // The fill is already the accent, so hovering towards the
                                      // accent would show no change; this role goes on to the
                                      // lighter DC91C2. That colour counts as bright, yet the text
                                      // stays white in spite of contrastText.
                                      b.colourFieldStyle = b.accentHover = b.contrastText = b.useCustomColours = true;
                                      // Upper case here and lower case in the next row: the role
                                      // is matched without regard to case.
                                      b.getProperties().set ("role", "SHORTCUT");
                                      b.customFill = juce::Colour (0xFFD368AC);
                                      b.customText = juce::Colours::white;
                                  },
                                  1.0f, 0xFFDC91C2, 0xFFFFFFFF},
                       ColourCase{"shortcut off goes to accent with contrast text",
                                  [] (BarButton& b)
                                  {
                                      b.colourFieldStyle = b.accentHover = b.contrastText = b.useCustomColours = true;
                                      b.getProperties().set ("role", "shortcut");
                                      // A dark fill marks the shortcut as off, so it hovers to the
                                      // accent itself. The accent is not bright, so the contrast
                                      // text is white.
                                      b.customFill = juce::Colour (0xFF2D2D2D);
                                      b.customText = juce::Colours::white;
                                  },
                                  1.0f, 0xFFD368AC, 0xFFFFFFFF},
                       ColourCase{"other role on accent goes to accent",
                                  [] (BarButton& b)
                                  {
                                      // The same settings as the lit shortcut but no role, and the
                                      // fill stays at D368AC: the lighter step depends on the
                                      // role.
                                      b.colourFieldStyle = b.accentHover = b.contrastText = b.useCustomColours = true;
                                      b.customFill = juce::Colour (0xFFD368AC);
                                      b.customText = juce::Colours::white;
                                  },
                                  1.0f, 0xFFD368AC, 0xFFFFFFFF},
                       ColourCase{"contrast text on bright fill is black",
                                  [] (BarButton& b)
                                  {
                                      // The fill is bright, so contrastText overrides the white
                                      // customText with black. Hover is 0, so the custom fill
                                      // shows unblended.
                                      b.colourFieldStyle = b.contrastText = b.useCustomColours = true;
                                      b.customFill = juce::Colour (0xFFE6E7E8);
                                      b.customText = juce::Colours::white;
                                  },
                                  0.0f, 0xFFE6E7E8, 0xFF000000}));

struct FitCase
{
    const char* name;
    float available;
    const char* shown;
};

TEST (PresetDisplay, CutsLongNamesBeforeTheDots)
{
    // Ten units per character stand in for a real font, so the results can be counted. "Default"
    // needs 70; at 69 the dots take 30 and the 39 left hold "Def". An exact fit is enough, as the
    // rows at 70, 60 and 30 show.
    auto tenPerChar = [] (const juce::String& s) { return 10.0f * (float) s.length(); };

    // At zero or negative width even the dots are dropped, and an empty name stays empty whatever
    // the width.
    for (const auto& c :
         {FitCase{"Default", 70.0f, "Default"}, FitCase{"Default", 69.0f, "Def..."},
          FitCase{"Default", 60.0f, "Def..."}, FitCase{"Default", 59.0f, "De..."}, FitCase{"Default", 31.0f, "..."},
          FitCase{"Default", 30.0f, "..."}, FitCase{"Default", 0.0f, ""}, FitCase{"Default", -5.0f, ""},
          FitCase{"", 20.0f, ""}, FitCase{"", -1.0f, ""}})
        EXPECT_EQ (BarButton::fitPresetName (c.name, c.available, tenPerChar), juce::String (c.shown))
            << c.name << " in " << c.available;
}

class BarButtonTest : public ::testing::Test
{
protected:
    BarButtonTest()
    {
        // Installed before any event arrives, so each hover start time is on the same scale as the
        // times passed to advanceHover.
        button.clock = clock.function();
        button.setBounds (0, 0, 120, 34);
        button.onClick = [this] { ++clicks; };
        button.onRightClick = [this] (const juce::MouseEvent&) { ++rightClicks; };
    }

    // As the timer would on a showing button (the virtual display has no window to show it in).
    bool tick (juce::uint32 ms)
    {
        // The result is advanceHover's own: true while the hover is still moving, false once it
        // has reached its target.
        clock.advance (ms);
        return button.advanceHover (clock.now);
    }

    // Declared before the button so that it is destroyed after it, since button.clock holds a
    // function obtained from this object.
    lookTest::ManualClock clock;
    BarButton button{"Preset", juce::Font (zuvFonts::makeMontserrat (15.0f))};
    int clicks = 0, rightClicks = 0;
};

TEST_F (BarButtonTest, PopupClickLightsAndReportsWithoutClicking)
{
    // JUCE's popup-menu test: the right button everywhere, Ctrl-click on macOS only.
    std::vector<int> popupClicks{juce::ModifierKeys::rightButtonModifier};
#if JUCE_MAC
    popupClicks.push_back (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::ctrlModifier);
#endif

    for (int mods : popupClicks)
    {
        // The press lights the button and sets rightClickPending. The release carries no
        // modifiers, so it cannot be told from a left release by itself; the pending flag is what
        // marks it as the end of a popup click.
        button.mouseDown (lookTest::mouseAt (button, {10.0f, 10.0f}, juce::ModifierKeys (mods)));
        EXPECT_TRUE (button.rightClickPending);
        EXPECT_FLOAT_EQ (button.hoverTo, 1.0f);
        button.mouseUp (lookTest::mouseAt (button, {10.0f, 10.0f}, {}));
        EXPECT_FALSE (button.rightClickPending);
    }

    EXPECT_EQ (rightClicks, (int) popupClicks.size());
    EXPECT_EQ (clicks, 0);
}

TEST_F (BarButtonTest, KeysNeverClick)
{
    // JUCE offers a key to the parent component when keyPressed returns false, so return and space
    // remain available there instead of being swallowed as clicks.
    EXPECT_FALSE (button.keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    EXPECT_FALSE (button.keyPressed (juce::KeyPress (juce::KeyPress::spaceKey)));
    EXPECT_EQ (clicks, 0);
}

TEST_F (BarButtonTest, HoverRunsLinearlyAndStops)
{
    button.mouseEnter (lookTest::mouseAt (button, {10.0f, 10.0f}, {}));
    EXPECT_TRUE (button.isTimerRunning());
    // A full run takes 250 ms: 100 ms reach 100 / 250 = 0.4, and the next 150 ms complete it, so
    // that tick returns false.
    EXPECT_TRUE (tick (100));
    EXPECT_FLOAT_EQ (button.hoverValue, 0.4f);
    EXPECT_FALSE (tick (150));
    EXPECT_FLOAT_EQ (button.hoverValue, 1.0f);

    button.mouseExit (lookTest::mouseAt (button, {200.0f, 10.0f}, {}));
    // Half of the run back from 1.0 gives 1 - 125 / 250 = 0.5.
    tick (125);
    EXPECT_FLOAT_EQ (button.hoverValue, 0.5f);
}

TEST_F (BarButtonTest, MenuHoverLockKeepsItLit)
{
    // Set by hand so that no timer is running yet; a timer found after the exit could only have
    // been started by mouseExit.
    button.hoverValue = 1.0f;
    button.getProperties().set ("menuHoverLock", true);
    button.mouseExit (lookTest::mouseAt (button, {200.0f, 10.0f}, {}));
    EXPECT_FALSE (button.isTimerRunning());
    EXPECT_FLOAT_EQ (button.hoverValue, 1.0f);

    // With the lock off the same exit does begin a fade, which its new target of 0 shows.
    button.getProperties().set ("menuHoverLock", false);
    button.mouseExit (lookTest::mouseAt (button, {200.0f, 10.0f}, {}));
    EXPECT_FLOAT_EQ (button.hoverTo, 0.0f);
}

TEST_F (BarButtonTest, ButtonNotShowingStopsWhereItIs)
{
    button.animateHoverIn();
    tick (50);
    // 50 of 250 ms, so about 0.2. The clock then moves on another 50 ms, but the callback finds
    // the button not showing and must stop the timer without applying that time.
    const auto partway = button.hoverValue;
    clock.advance (50);
    button.timerCallback();
    EXPECT_FALSE (button.isTimerRunning());
    EXPECT_FLOAT_EQ (button.hoverValue, partway);
}

TEST_F (BarButtonTest, AnimationRestartsEvenTowardsTheSameValue)
{
    button.animateHoverIn();
    tick (250);
    // The hover already stands at 1.0, and the call still begins a new run from 1.0 to 1.0 with a
    // fresh start time, rather than returning early.
    button.animateHoverIn();
    EXPECT_FLOAT_EQ (button.hoverFrom, 1.0f);
    EXPECT_EQ (button.hoverStartMs, clock.now);
    EXPECT_TRUE (button.isTimerRunning());
}

// The preset display keeps its fitted line between paints; flipping only the changed
// flag must still bring the marker in and take it out again.
TEST_F (BarButtonTest, PresetDisplayRedrawsItsMarkerWhenOnlyTheFlagFlips)
{
    button.setBounds (0, 0, 220, 34);
    button.getProperties().set ("isPresetDisplay", true);
    button.getProperties().set ("presetName", "Default");

    auto imageWith = [this] (bool dirty)
    {
        // Name and size stay the same between renders, so a fitted line remembered by those two
        // alone would bring back the old picture.
        button.getProperties().set ("presetDirty", dirty);
        return lookTest::render (button);
    };

    // Walks the size of the first image only, so it relies on both being renders of the button at
    // one size. A single differing pixel is enough.
    auto differs = [] (const juce::Image& a, const juce::Image& b)
    {
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return true;
        return false;
    };

    const auto clean = imageWith (false);
    const auto marked = imageWith (true);
    EXPECT_TRUE (differs (clean, marked)) << "the marker appeared";
    // Compared with the first render, so the picture must return exactly to what it was, not
    // merely lose the marker.
    EXPECT_FALSE (differs (clean, imageWith (false))) << "and went again";
}
} // namespace

// A press, or a release, of the press that went down at `downMs`, made at `at`.
juce::MouseEvent pressEvent (juce::Component& c, juce::ModifierKeys mods, juce::int64 downMs,
                             juce::Point<float> at = { 10.0f, 10.0f })
{
    // Used both as the event's time and as its mouse-down time, so a press and a release belong
    // together when they get the same downMs. The mouse-down position stays at 10, 10 even if `at`
    // lies elsewhere.
    const juce::Time down (downMs);
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, down,
                             { 10.0f, 10.0f }, down, 1, false);
}

// A button clicks only on the release of a press it received and its gate let through,
// both made on the button; a refused press leaves it unpressed, and a release of another
// press clicks nothing. JUCE hands a press to the component it last found under the
// pointer, so a press or release may arrive with a position off the button.
TEST_F (BarButtonTest, ClicksOnlyForAPressItLetThrough)
{
    struct Case
    {
        const char* name;
        // gated installs a pressGate, and gateLets is the answer it gives; without a gate the
        // second has no effect.
        bool gated, gateLets;
        juce::int64 releaseOfMs; // the press whose release arrives (the press went down at 1000)
        int clicks;
        // The defaults lie inside the fixture's 120 by 34 button. The rows that miss it use x 150
        // or 121, or y -4 or 60.
        juce::Point<float> pressAt { 10.0f, 10.0f }, releaseAt { 10.0f, 10.0f };
    };
    // The rows come with and without a gate because the position and press-time rules hold on
    // their own: a release for 2000 does not match the press at 1000, so it clicks nothing even
    // when no gate is set.
    const Case cases[] = {
        { "no gate", false, false, 1000, 1 },
        { "let through", true, true, 1000, 1 },
        { "refused", true, false, 1000, 0 },
        { "the release of another press", true, true, 2000, 0 },
        { "the release of another press, no gate", false, false, 2000, 0 },
        { "pressed beside the button", true, true, 1000, 0, { 150.0f, 10.0f } },
        { "pressed beside the button, no gate", false, false, 1000, 0, { 10.0f, -4.0f } },
        { "released beside the button", true, true, 1000, 0, { 10.0f, 10.0f }, { 10.0f, 60.0f } },
        { "released beside the button, no gate", false, false, 1000, 0, { 10.0f, 10.0f }, { 121.0f, 10.0f } },
    };

    button.setVisible (true);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        clicks = 0;
        int asked = 0;
        // The rows share one button, and a gate captures its own row's `asked` by reference, so it
        // must not stay installed past that row.
        button.pressGate = nullptr;
        if (c.gated)
            button.pressGate = [&asked, lets = c.gateLets] (const juce::MouseEvent& e)
            {
                // Counts the questions, then accepts only an event timed 1000, which also proves
                // that the gate is handed the press event itself.
                ++asked;
                return lets && e.eventTime == juce::Time (1000);
            };

        // A press beside the button must neither hold it down nor reach the gate, so both later
        // expectations depend on this.
        const auto onButton = button.getLocalBounds().toFloat().contains (c.pressAt);
        button.mouseDown (pressEvent (button, juce::ModifierKeys::leftButtonModifier, 1000, c.pressAt));
        EXPECT_EQ (button.isDown(), onButton && (! c.gated || c.gateLets));
        button.mouseUp (pressEvent (button, {}, c.releaseOfMs, c.releaseAt));
        EXPECT_EQ (clicks, c.clicks);
        // Holds for the releases that click nothing as well; otherwise a mismatched release would
        // leave the button drawn as pressed.
        EXPECT_FALSE (button.isDown()) << "nothing stays held";
        EXPECT_EQ (asked, c.gated && onButton ? 1 : 0) << "the gate is asked once per press on the button";

        // The button's next press begins a fresh click.
        button.pressGate = nullptr;
        clicks = 0;
        // 3000 matches neither 1000 nor 2000, so a press time left over from the row cannot
        // account for this click; the new press must have replaced it.
        button.mouseDown (pressEvent (button, juce::ModifierKeys::leftButtonModifier, 3000));
        button.mouseUp (pressEvent (button, {}, 3000));
        EXPECT_EQ (clicks, 1);
    }
}
