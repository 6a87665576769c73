/*
 * Checks the look-and-feel classes by their geometry and by the pixels they draw. Where a class
 * offers a static helper for a position, alpha or transform, the numbers are compared directly;
 * otherwise the test draws into a transparent image and samples chosen points. Rotary tests share
 * one arc, from 1.2 pi to 2.8 pi clockwise from the top. The sliders and buttons are never put on
 * screen and serve only as carriers of size, properties and state.
 */
#include "BinaryData.h"
#include "LookTestSupport.h"
#include "ui/look/IOVerticalSlider.h"
#include "ui/look/PhatLookAndFeel.h"
#include "ui/look/TransparentCalloutLookAndFeel.h"
#include "ui/look/ZuvrikHitboxLNF.h"
#include "ui/look/ZuvrikPanelToggleHitboxButton.h"
#include "ui/look/ZuvrikWhiteSmallKnobVectorLNF.h"

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;

// Position runs from 0 to 1 along the arc; the angle is where the dot should stand, negative to
// the left of the top.
struct DotCase
{
    float position;
    float expectedAngleFromUp; // clockwise
};

TEST (WhiteSmallKnob, DotStandsUpAtTheMiddleOfTheArc)
{
    const juce::Rectangle<float> box (10.0f, 20.0f, 40.0f, 40.0f);
    const auto centre = box.getCentre();
    // Half of the 40 pixel box is a radius of 20, so the dot sits 12.5 pixels from the centre.
    const auto distance = 0.625f * 20.0f;

    // The arc spans 1.6 pi. Position 0.5 gives 1.2 pi + 0.8 pi = 2 pi, which is straight up.
    // Position 0.75 gives 2.4 pi, the same direction as 0.4 pi.
    for (const auto& c :
         {DotCase{0.5f, 0.0f}, DotCase{0.0f, -0.8f * pi}, DotCase{1.0f, 0.8f * pi}, DotCase{0.75f, 0.4f * pi}})
    {
        const auto dot = ZuvrikWhiteSmallKnobVectorLNF::dotCentre (box, c.position, 1.2f * pi, 2.8f * pi);
        // With the angle measured clockwise from up, sine gives x and cosine gives y; the minus
        // below is there because y grows downwards.
        EXPECT_NEAR (dot.x, centre.x + distance * std::sin (c.expectedAngleFromUp), 1.0e-3f) << c.position;
        EXPECT_NEAR (dot.y, centre.y - distance * std::cos (c.expectedAngleFromUp), 1.0e-3f) << c.position;
    }
}

TEST (WhiteSmallKnob, DrawsLightDiscAndDarkDot)
{
    ZuvrikWhiteSmallKnobVectorLNF lnf;
    juce::Slider slider;
    juce::Image image (juce::Image::ARGB, 40, 40, true);
    juce::Graphics g (image);
    lnf.drawRotarySlider (g, 0, 0, 40, 40, 0.5f, 1.2f * pi, 2.8f * pi, slider);

    // Ten pixels below the centre, on the side away from the dot, so only the disc can colour this
    // point.
    EXPECT_TRUE (lookTest::pixelNear (image, 20, 30, juce::Colour (0xFFE6E7E8)));
    EXPECT_TRUE (lookTest::pixelNear (image, 20, 8, juce::Colour (0xFF2D2D2D), 6)); // dot 12.5 px above
    // The corner lies outside the disc and must stay as transparent as the image was created.
    EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0);
}

struct AlphaCase
{
    float hover;
    int alpha;
};

TEST (HitboxLook, HighlightAlphaFollowsHover)
{
    // Full hover is 204, which is 0.8 of 255, and 0.5 gives 102. Hover is not capped at 1: a value
    // of 2 would give 408 and is limited to 255. Negative hover gives 0.
    for (const auto& c :
         {AlphaCase{-1.0f, 0}, AlphaCase{0.0f, 0}, AlphaCase{0.5f, 102}, AlphaCase{1.0f, 204}, AlphaCase{2.0f, 255}})
        EXPECT_EQ ((int) ZuvrikHitboxLNF::highlightAlpha (c.hover), c.alpha) << c.hover;
}

TEST (HitboxLook, DrawsOnlyAboveTheHoverThreshold)
{
    ZuvrikHitboxLNF lnf;
    ZuvrikPanelToggleHitboxButton button;
    button.setBounds (0, 0, 60, 40);

    // A hover of 0.001 would round to no alpha anyway; the pair sets the faint end, where nothing
    // is visible, against full hover.
    for (const auto& [hover, alpha] : {std::pair{0.001f, 0}, {1.0f, 204}})
    {
        // Written directly so that the drawing is tested without running the hover animation. Both
        // state flags below are false, so the alpha can come only from this value.
        button.hoverValue = hover;
        juce::Image image (juce::Image::ARGB, 60, 40, true);
        juce::Graphics g (image);
        lnf.drawButtonBackground (g, button, juce::Colours::red, false, false);
        EXPECT_NEAR (image.getPixelAt (30, 20).getAlpha(), alpha, 1) << hover;
    }

    // A button of another class has no hover value, so for it the highlighted flag decides between
    // nothing and the full highlight.
    juce::TextButton plain ("plain");
    plain.setBounds (0, 0, 60, 40);
    juce::Image image (juce::Image::ARGB, 60, 40, true);
    juce::Graphics g (image);
    lnf.drawButtonBackground (g, plain, juce::Colours::red, false, false);
    EXPECT_EQ (image.getPixelAt (30, 20).getAlpha(), 0);
    // Drawing on the same image is fine, because the check above has just shown the point to be
    // empty.
    lnf.drawButtonBackground (g, plain, juce::Colours::red, true, false);
    EXPECT_TRUE (lookTest::pixelNear (image, 30, 20, juce::Colour (0xFF1C1C1C).withAlpha ((juce::uint8) 204), 2));
}

TEST (ImageKnob, FitsTheSmallerSideAndCentres)
{
    // The smaller side decides the scale: 100 / 50 = 2. The picture becomes 100 by 100 and is
    // centred in the 200 pixel width, so its left edge is 10 + (200 - 100) / 2 = 60 and its top
    // stays at 20.
    const auto t = PhatLookAndFeel::knobTransform ({10, 20, 200, 100}, 50, 50, 0.0f);
    juce::Point<float> topLeft (0.0f, 0.0f), bottomRight (50.0f, 50.0f);
    t.transformPoint (topLeft.x, topLeft.y);
    t.transformPoint (bottomRight.x, bottomRight.y);
    EXPECT_NEAR (topLeft.x, 60.0f, 1.0e-4f);
    EXPECT_NEAR (topLeft.y, 20.0f, 1.0e-4f);
    EXPECT_NEAR (bottomRight.x, 160.0f, 1.0e-4f);
    EXPECT_NEAR (bottomRight.y, 120.0f, 1.0e-4f);

    // A quarter turn keeps the centre in place.
    const auto turned = PhatLookAndFeel::knobTransform ({0, 0, 100, 100}, 50, 50, pi / 2.0f);
    // At scale 2 the picture's middle lands on (50, 50). Its top-left corner is then 50 left and
    // 50 up from there, and a quarter turn brings it to 50 right and 50 up.
    juce::Point<float> centre (25.0f, 25.0f), corner (0.0f, 0.0f);
    turned.transformPoint (centre.x, centre.y);
    turned.transformPoint (corner.x, corner.y);
    EXPECT_NEAR (centre.x, 50.0f, 1.0e-4f);
    EXPECT_NEAR (centre.y, 50.0f, 1.0e-4f);
    EXPECT_NEAR (corner.x, 100.0f, 1.0e-3f); // top-left corner turned clockwise to top-right
    EXPECT_NEAR (corner.y, 0.0f, 1.0e-3f);
}

// A single flat colour lets the centre pixel tell which picture was used, whatever the rotation.
juce::Image solid (juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, 20, 20, true);
    image.clear (image.getBounds(), colour);
    return image;
}

// Returns the middle pixel of a 60 by 40 drawing, which the centred picture covers at every angle.
// An empty var stands for a knob that names no picture.
juce::Colour knobCentre (PhatLookAndFeel& lnf, const juce::var& knobImage)
{
    juce::Slider slider;
    slider.getProperties().set ("knob_image", knobImage);
    juce::Image image (juce::Image::ARGB, 60, 40, true);
    juce::Graphics g (image);
    lnf.drawRotarySlider (g, 0, 0, 60, 40, 0.3f, 1.2f * pi, 2.8f * pi, slider);
    return image.getPixelAt (30, 20);
}

TEST (ImageKnob, WhitePictureOnlyForTheExactProperty)
{
    // The first picture is the normal one, the second the white one. The match is case-sensitive,
    // so the upper-case name gets the normal picture.
    PhatLookAndFeel lnf (solid (juce::Colours::red), solid (juce::Colours::blue));
    EXPECT_TRUE (lookTest::near (knobCentre (lnf, "brelk_white"), juce::Colours::blue));
    EXPECT_TRUE (lookTest::near (knobCentre (lnf, "BRELK_WHITE"), juce::Colours::red));
    EXPECT_TRUE (lookTest::near (knobCentre (lnf, {}), juce::Colours::red));

    // Asking for the white picture when there is none must fall back to the normal one and not
    // leave the knob blank.
    PhatLookAndFeel noWhite (solid (juce::Colours::red), {});
    EXPECT_TRUE (lookTest::near (knobCentre (noWhite, "brelk_white"), juce::Colours::red));
}

TEST (ImageKnob, MissingPictureFallsBackToTheDefaultKnob)
{
    PhatLookAndFeel lnf ({}, {});
    juce::Slider slider;
    juce::Image image (juce::Image::ARGB, 60, 60, true);
    juce::Graphics g (image);
    lnf.drawRotarySlider (g, 0, 0, 60, 60, 0.5f, 1.2f * pi, 2.8f * pi, slider);

    // Samples every third pixel, 20 by 20 = 400 points, and asks for more than 20 with ink. That
    // proves something was drawn without fixing the exact look of the default knob.
    int drawn = 0;
    for (int y = 0; y < 60; y += 3)
        for (int x = 0; x < 60; x += 3)
            drawn += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;

    EXPECT_GT (drawn, 20);
}

// Alpha-weighted centre of what is drawn: the knob picture is only its pointer.
juce::Point<float> inkCentre (const juce::Image& image)
{
    double sx = 0.0, sy = 0.0, total = 0.0;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto a = image.getPixelAt (x, y).getFloatAlpha();
            // Half a pixel is added so that each pixel counts at its middle; otherwise the centre
            // would come out half a pixel too far up and left.
            sx += a * (x + 0.5);
            sy += a * (y + 0.5);
            total += a;
        }

    // A fully transparent image has no weight to divide by and yields the origin.
    return total > 0.0 ? juce::Point<float> ((float) (sx / total), (float) (sy / total)) : juce::Point<float>{};
}

TEST (ImageKnob, EmbeddedPointerTurnsWithTheValue)
{
    PhatLookAndFeel lnf;
    juce::Slider slider;
    const auto picture =
        juce::ImageCache::getFromMemory (BinaryData::KON_BRELK_OD_KNOB_png, BinaryData::KON_BRELK_OD_KNOB_pngSize);
    ASSERT_TRUE (picture.isValid());
    // Scaling, moving and turning carry a centre of weight along with the picture. The expected
    // place can therefore be found by sending this one point through the same transform.
    const auto pictureCentre = inkCentre (picture);

    for (const auto position : {0.0f, 0.25f, 0.5f, 1.0f})
    {
        juce::Image image (juce::Image::ARGB, 120, 100, true);
        {
            // The inner scope ends the Graphics before the pixels are read, so any drawing it may
            // hold back is complete.
            juce::Graphics g (image);
            lnf.drawRotarySlider (g, 0, 0, 120, 100, position, 1.2f * pi, 2.8f * pi, slider);
        }

        // Position 0.25 gives 1.2 pi + 0.4 pi = 1.6 pi. The expected point uses this angle, while
        // the knob has to work it out from the position and the two arc ends.
        const auto angle = 1.2f * pi + position * 1.6f * pi;
        auto expected = pictureCentre;
        PhatLookAndFeel::knobTransform ({0, 0, 120, 100}, picture.getWidth(), picture.getHeight(), angle)
            .transformPoint (expected.x, expected.y);
        const auto drawn = inkCentre (image);
        // Resampling the turned picture shifts its edges a little, hence the allowance of 1.5
        // pixels.
        EXPECT_NEAR (drawn.x, expected.x, 1.5f) << position;
        EXPECT_NEAR (drawn.y, expected.y, 1.5f) << position;
    }
}

struct LayoutCase
{
    int width, height;
    juce::Rectangle<int> bounds;
};

TEST (FaderLook, LaysOutTheTravelAndThumb)
{
    IOVerticalSlider::IoInteractionLnf lnf;

    // The travel is 60 wide and centred with whole numbers: (81 - 60) / 2 is 10, and a width of 50
    // gives -5. Its height is the fader's less 122, so 298 leaves 176, while 120 would leave -2
    // and is held at 0. At height 59 the top moves to 0 too.
    for (const auto& c : {LayoutCase{80, 298, {10, 30, 60, 176}}, LayoutCase{81, 298, {10, 30, 60, 176}},
                          LayoutCase{80, 120, {10, 30, 60, 0}}, LayoutCase{80, 59, {10, 0, 60, 0}},
                          LayoutCase{50, 298, {-5, 30, 60, 176}}})
    {
        IOVerticalSlider fader ("IN");
        fader.setSize (c.width, c.height);
        const auto layout = lnf.getSliderLayout (fader);
        EXPECT_EQ (layout.sliderBounds, c.bounds) << c.width << "x" << c.height;
        EXPECT_TRUE (layout.textBoxBounds.isEmpty());
        EXPECT_EQ (lnf.getSliderThumbRadius (fader), 14);
    }
}

TEST (FaderLook, OtherSlidersKeepDefaults)
{
    IOVerticalSlider::IoInteractionLnf lnf;
    juce::Slider horizontal (juce::Slider::LinearHorizontal, juce::Slider::NoTextBox);
    horizontal.setSize (100, 16);
    juce::Slider vertical (juce::Slider::LinearVertical, juce::Slider::NoTextBox);
    vertical.setSize (40, 100);

    // Half the height of 16 is 8. For the vertical slider half the width would be 20, but the
    // radius is capped at 12.
    EXPECT_EQ (lnf.getSliderThumbRadius (horizontal), 8);
    EXPECT_EQ (lnf.getSliderThumbRadius (vertical), 12);
    EXPECT_EQ (lnf.getSliderLayout (vertical).sliderBounds, juce::Rectangle<int> (0, 0, 40, 100));
}

TEST (CalloutLook, DrawsNoFrame)
{
    TransparentCalloutLookAndFeel lnf;
    juce::Component parent;
    parent.setSize (200, 200);
    // The box refers to its content and parent without owning them, so both are declared before it
    // and outlive it.
    juce::Label content;
    content.setSize (50, 20);
    juce::CallOutBox box (content, {80, 80, 10, 10}, &parent);
    EXPECT_EQ (lnf.getCallOutBoxBorderSize (box), 0);

    juce::Image image (juce::Image::ARGB, 40, 40, true);
    juce::Graphics g (image);
    juce::Path arrow;
    // The outline covers the whole image, so any fill or stroke based on it would leave ink at the
    // sampled middle.
    arrow.addRectangle (0.0f, 0.0f, 40.0f, 40.0f);
    juce::Image cached;
    lnf.drawCallOutBoxBackground (box, g, arrow, cached);
    EXPECT_EQ (image.getPixelAt (20, 20).getAlpha(), 0);
}
} // namespace
