/*
 * Checks the picture choice, scaling and drawing of an image toggle button, the hover easing of a
 * hitbox button and the timed fades of an overlay. The timed tests call timerCallback themselves,
 * so results come in exact tick counts. The hitbox button reads time from a clock that the test
 * moves, while the overlay's counts follow from a step of 1/60 s per callback.
 */
#include "LookTestSupport.h"
#include "ui/look/EphemeralOverlay.h"
#include "ui/look/ToggleImageButton.h"
#include "ui/look/ZuvrikPanelToggleHitboxButton.h"

namespace
{
juce::Image solid (juce::Colour colour, int w = 20, int h = 10)
{
    juce::Image image (juce::Image::ARGB, w, h, true);
    image.clear (image.getBounds(), colour);
    return image;
}

struct PictureCase
{
    bool hasOn, hasOff, state, noFallback;
    int expected; // 0 none, 1 on picture, 2 off picture
};

// When the wanted picture is missing, the other one is used: on without an on picture gives the
// off picture (2), off without an off picture gives the on picture (1). In the on case,
// noFallbackImage turns that into no picture (0).
TEST (ToggleImage, PicksThePictureByStateWithFallback)
{
    const auto onPicture = solid (juce::Colours::red);
    const auto offPicture = solid (juce::Colours::blue);

    for (const auto& c : {PictureCase{true, true, true, false, 1}, PictureCase{true, true, false, false, 2},
                          PictureCase{false, true, true, false, 2}, PictureCase{false, true, true, true, 0},
                          PictureCase{true, false, false, false, 1}, PictureCase{false, false, true, false, 0}})
    {
        ToggleImageButton button ("t");
        button.onImage = c.hasOn ? onPicture : juce::Image();
        button.offImage = c.hasOff ? offPicture : juce::Image();
        button.noFallbackImage = c.noFallback;
        button.setToggleState (c.state, juce::dontSendNotification);

        const auto chosen = button.chooseImage();
        // Image equality in JUCE compares the shared pixel data, not the colours, so this needs
        // the button to hold a copy that refers to onPicture's own pixels. A valid image other
        // than onPicture counts as the off picture.
        const auto got = !chosen.isValid() ? 0 : (chosen == onPicture ? 1 : 2);
        EXPECT_EQ (got, c.expected) << c.hasOn << c.hasOff << c.state << c.noFallback;
    }
}

TEST (ToggleImage, CoverScalesToTheLargerRatioAndCentres)
{
    // The ratios are 100 / 50 = 2 and 100 / 25 = 4. The larger makes the source 200 x 100, and
    // centring that in 100 x 100 moves it left by 50, so the corners land at (-50, 0) and (150,
    // 100).
    const auto t = ToggleImageButton::coverTransform (100, 100, 50, 25);
    juce::Point<float> a (0.0f, 0.0f), b (50.0f, 25.0f);
    t.transformPoint (a.x, a.y);
    t.transformPoint (b.x, b.y);
    EXPECT_NEAR (a.x, -50.0f, 1.0e-4f);
    EXPECT_NEAR (a.y, 0.0f, 1.0e-4f);
    EXPECT_NEAR (b.x, 150.0f, 1.0e-4f);
    EXPECT_NEAR (b.y, 100.0f, 1.0e-4f);
}

TEST (ToggleImage, DrawsOnlyWhileDownWhenAsked)
{
    ToggleImageButton button ("t");
    button.setSize (20, 10);
    button.offImage = solid (juce::Colours::blue);
    button.drawOnlyWhileDown = true;
    EXPECT_EQ (lookTest::render (button).getPixelAt (10, 5).getAlpha(), 0);

    button.setState (juce::Button::buttonDown);
    const auto pressed = lookTest::render (button).getPixelAt (10, 5);
    EXPECT_NEAR (pressed.getAlpha(), 217, 2); // 0.85 opacity
}

class HitboxButtonTest : public ::testing::Test
{
protected:
    // clock is declared ahead of button so that it is built first and destroyed last, after the
    // button that reads it.
    HitboxButtonTest() { button.clock = clock.function(); }

    void tick (juce::uint32 ms)
    {
        // Time moves first, so the callback sees it already passed.
        clock.advance (ms);
        button.timerCallback();
    }

    lookTest::ManualClock clock;
    ZuvrikPanelToggleHitboxButton button;
};

TEST_F (HitboxButtonTest, EasesInAndOutAndStops)
{
    EXPECT_EQ (button.getName(), "zuvrikPanelToggleHitbox");
    button.mouseEnter (lookTest::mouseAt (button, {}, {}));
    EXPECT_TRUE (button.isTimerRunning());
    tick (125);
    EXPECT_FLOAT_EQ (button.hoverValue, 0.5f);
    tick (125);
    EXPECT_FLOAT_EQ (button.hoverValue, 1.0f);
    EXPECT_FALSE (button.isTimerRunning());

    button.mouseExit (lookTest::mouseAt (button, {}, {}));
    tick (250);
    EXPECT_FLOAT_EQ (button.hoverValue, 0.0f);
    EXPECT_FALSE (button.isTimerRunning());
}

// Starts a run the way the owners do.
void startRun (EphemeralOverlay& overlay, int mode, int fadeIn, int fadeOut, float peak, int pulses, int fadingOut = 0,
               float startAlpha = 0.0f)
{
    overlay.mode = mode;
    overlay.fadeInMs = fadeIn;
    overlay.fadeOutMs = fadeOut;
    overlay.peakAlpha = peak;
    overlay.startAlpha = startAlpha;
    // Zeroed so that an overlay can be used for a second run, as the fade-out after a fade-in
    // does.
    overlay.elapsedSeconds = 0.0f;
    overlay.fadingOut = fadingOut;
    overlay.pulsesLeft = pulses;
    overlay.setAlpha (startAlpha);
    overlay.setVisible (true);
    overlay.startTimer (16);
}

// Returns 0 if the timer is not running. The limit ends the loop for an overlay that never stops,
// and the count of 1000 then fails the caller's comparison.
int ticksUntilStopped (EphemeralOverlay& overlay, int limit = 1000)
{
    int ticks = 0;
    while (overlay.isTimerRunning() && ticks < limit)
    {
        overlay.timerCallback();
        ++ticks;
    }
    return ticks;
}

TEST (Overlay, PulseTimingCountsTicks)
{
    EphemeralOverlay overlay;
    EXPECT_FALSE (overlay.isVisible());
    bool clicksSelf = true, clicksChildren = true;
    overlay.getInterceptsMouseClicks (clicksSelf, clicksChildren);
    EXPECT_FALSE (clicksSelf);
    EXPECT_FALSE (clicksChildren);

    // At 16.67 ms a tick, 60 ms in needs 4 ticks, as three reach only 50 ms. 260 ms out needs 16,
    // as 15 reach only 250 ms.
    startRun (overlay, EphemeralOverlay::pulse, 60, 260, 0.4f, 1);

    for (int i = 0; i < 3; ++i)
        overlay.timerCallback();
    EXPECT_EQ (overlay.fadingOut, 0);
    overlay.timerCallback();
    EXPECT_EQ (overlay.fadingOut, 1);
    EXPECT_NEAR (overlay.getAlpha(), 0.4f, 0.01f);

    for (int i = 0; i < 15; ++i)
        overlay.timerCallback();
    EXPECT_TRUE (overlay.isVisible());
    overlay.timerCallback();
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_FALSE (overlay.isTimerRunning());
    EXPECT_FLOAT_EQ (overlay.getAlpha(), 0.0f);
}

struct PulseCase
{
    int pulses;
    int ticks;
};

// A count of 0 still plays one pulse, so it costs the same 3 + 18 = 21 ticks as 1. Further pulses
// add 21 each.
TEST (Overlay, PulseCountTable)
{
    // 40 ms in takes 3 ticks, 290 ms out takes 18.
    for (const auto& c : {PulseCase{0, 21}, PulseCase{1, 21}, PulseCase{2, 42}, PulseCase{3, 63}})
    {
        EphemeralOverlay overlay;
        startRun (overlay, EphemeralOverlay::pulse, 40, 290, 0.2f, c.pulses);
        EXPECT_EQ (ticksUntilStopped (overlay), c.ticks) << c.pulses;
        EXPECT_FALSE (overlay.isVisible());
    }
}

TEST (Overlay, FadeInStaysAndFadeOutHides)
{
    EphemeralOverlay overlay;
    startRun (overlay, EphemeralOverlay::fadeInAndStay, 90, 300, 0.6f, 0);
    EXPECT_EQ (ticksUntilStopped (overlay), 6);
    EXPECT_TRUE (overlay.isVisible());
    // An exact comparison works because 0.6 x 255 = 153 is a whole 8-bit step; 0.3 would give 76.5
    // and need a tolerance.
    EXPECT_FLOAT_EQ (overlay.getAlpha(), 0.6f);

    // Fades from the alpha just reached. 90 ms takes 6 ticks: one by hand, which leaves about
    // 0.49, then the five counted below.
    startRun (overlay, EphemeralOverlay::fadeOutAndHide, 90, 90, 0.6f, 0, 1, overlay.getAlpha());
    overlay.timerCallback();
    EXPECT_NEAR (overlay.getAlpha(), 0.6f * (1.0f - (1.0f / 60.0f) / 0.09f), 0.01f);
    EXPECT_EQ (ticksUntilStopped (overlay), 5);
    EXPECT_FALSE (overlay.isVisible());
}

TEST (Overlay, ZeroDurationsFinishOnTheFirstTick)
{
    EphemeralOverlay overlay;
    startRun (overlay, EphemeralOverlay::fadeInAndStay, 0, 0, 0.3f, 0);
    EXPECT_EQ (ticksUntilStopped (overlay), 1);
    EXPECT_NEAR (overlay.getAlpha(), 0.3f, 1.0f / 255.0f); // components keep their alpha in 8 bits
}

TEST (Overlay, CornerFlagsShapeTheFill)
{
    EphemeralOverlay overlay;
    overlay.setBounds (0, 0, 60, 40);
    overlay.colour = juce::Colours::white;
    overlay.setAlpha (1.0f);
    overlay.roundTopLeft = overlay.roundBottomRight = false;

    auto image = lookTest::render (overlay);
    EXPECT_GE (image.getPixelAt (0, 0).getAlpha(), 250);   // square top left
    EXPECT_EQ (image.getPixelAt (59, 0).getAlpha(), 0);    // rounded top right
    EXPECT_EQ (image.getPixelAt (0, 39).getAlpha(), 0);    // rounded bottom left
    EXPECT_GE (image.getPixelAt (59, 39).getAlpha(), 250); // square bottom right

    overlay.roundTopRight = overlay.roundBottomLeft = false;
    image = lookTest::render (overlay);
    EXPECT_GE (image.getPixelAt (59, 0).getAlpha(), 250);
    EXPECT_GE (image.getPixelAt (0, 39).getAlpha(), 250);
}

} // namespace
