// Renders every control in its key states to build/gallery/*.png for a person to look
// at, and checks the pixels whose colour or place is fixed.

#include "BinaryData.h"
#include "LookTestSupport.h"
#include "ui/look/BarButton.h"
#include "ui/look/CardPainter.h"
#include "ui/look/EphemeralOverlay.h"
#include "ui/look/IOVerticalSlider.h"
#include "ui/look/InteractiveSlider.h"
#include "ui/look/MsDelayForPhaseControl.h"
#include "ui/look/PhatLookAndFeel.h"
#include "ui/look/SimpleVUMeter.h"
#include "ui/look/ToggleImageButton.h"
#include "ui/look/ZuvFonts.h"
#include "ui/look/ZuvrikHitboxLNF.h"
#include "ui/look/ZuvrikPanelToggleHitboxButton.h"
#include "ui/look/ZuvrikWhiteSmallKnobVectorLNF.h"

namespace
{
using lookTest::pixelNear;

// A plain background to show a control on, as the editor would.
struct Backdrop : juce::Component
{
    explicit Backdrop (juce::Colour c)
        : colour (c)
    {
    }

    void paint (juce::Graphics& g) override { g.fillAll (colour); }

    juce::Colour colour;
};

// The gallery gets a 2x drawing, as on a high-density screen; the checks read the 1x one.
juce::Image snapshot (const juce::String& name, juce::Component& c)
{
    // The control is painted twice, so whatever state a test sets must survive the first paint to
    // show in the returned image.
    lookTest::saveToGallery (name, lookTest::render (c, 2));
    return lookTest::render (c);
}

// Columns that hold text: pixels that differ clearly from the fill.
juce::Range<int> textColumns (const juce::Image& image, juce::Colour fill)
{
    // If no text is found the result is the range from -1 to 0, of length 1, which a check for a
    // minimum length will reject.
    int first = -1, last = -1;

    // Leaving out 12 rows at the top and bottom keeps borders and rounded corners from counting as
    // text. In a bar 34 pixels high, rows 12 to 21 remain. Half-transparent pixels are left out as
    // well.
    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 12; y < image.getHeight() - 12; ++y)
            if (image.getPixelAt (x, y).getAlpha() == 255 && !lookTest::near (image.getPixelAt (x, y), fill, 40))
            {
                if (first < 0)
                    first = x;
                last = x;
                // One matching pixel settles the column, so the scan moves on to the next x.
                break;
            }

    // The end of a Range is exclusive, hence the added one.
    return {first, last + 1};
}

juce::Font barFont() { return juce::Font (zuvFonts::makeMontserrat (15.0f)); }

struct BarState
{
    const char* name;
    // Changes a fresh button into the state to draw. It runs after the bounds are set and before
    // the picture is taken.
    std::function<void (BarButton&)> setup;
    juce::uint32 fill;
    bool ring;
};

TEST (Gallery, BarButtonStates)
{
    // hoverValue is written directly, so a state shows its final look without waiting for an
    // animation. Without hoverFill the fill stays at 4C4C4C and hovering adds a ring; with
    // hoverFill the fill itself rises from 383838 to 4C4C4C and no ring is expected.
    const BarState states[] = {
        {"bar_rest", [] (BarButton&) {}, 0xFF4C4C4C, false},
        {"bar_hover_ring", [] (BarButton& b) { b.hoverValue = 1.0f; }, 0xFF4C4C4C, true},
        {"bar_accent_ring",
         [] (BarButton& b)
         {
             b.hoverValue = 1.0f;
             b.accentRing = true;
         },
         0xFF4C4C4C, true},
        {"bar_toggled", [] (BarButton& b) { b.setToggleState (true, juce::dontSendNotification); }, 0xFF4C4C4C, false},
        {"bar_fill_rest", [] (BarButton& b) { b.hoverFill = true; }, 0xFF383838, false},
        {"bar_fill_hover",
         [] (BarButton& b)
         {
             b.hoverFill = true;
             b.hoverValue = 1.0f;
         },
         0xFF4C4C4C, false},
        {"bar_fill_disabled",
         [] (BarButton& b)
         {
             // Hover is at its full value here, yet the expected fill is the resting 383838,
             // because a disabled button must not look hovered.
             b.hoverFill = true;
             b.hoverValue = 1.0f;
             b.setEnabled (false);
         },
         0xFF383838, false},
        {"bar_pressed",
         [] (BarButton& b)
         {
             // Pressing is expected to keep the hovered fill and not to bring in a third colour.
             b.hoverFill = true;
             b.hoverValue = 1.0f;
             b.setState (juce::Button::buttonDown);
         },
         0xFF4C4C4C, false},
        {"field_rest", [] (BarButton& b) { b.colourFieldStyle = true; }, 0xFF2D2D2D, false},
        {"field_hover",
         [] (BarButton& b)
         {
             b.colourFieldStyle = true;
             b.hoverValue = 1.0f;
         },
         0xFF4C4C4C, false},
        {"field_accent_hover",
         [] (BarButton& b)
         {
             b.colourFieldStyle = b.accentHover = b.alwaysLightText = true;
             b.hoverValue = 1.0f;
         },
         0xFFD368AC, false},
        {"shortcut_on_hover",
         [] (BarButton& b)
         {
             // The expected DC91C2 is higher in all three channels than the custom fill D368AC, so
             // this combination has to lighten the custom colour and not replace it with the usual
             // accent.
             b.colourFieldStyle = b.accentHover = b.contrastText = b.useCustomColours = true;
             b.getProperties().set ("role", "shortcut");
             b.customFill = juce::Colour (0xFFD368AC);
             b.customText = juce::Colours::white;
             b.hoverValue = 1.0f;
             b.setToggleState (true, juce::dontSendNotification);
         },
         0xFFDC91C2, false},
    };

    for (const auto& s : states)
    {
        BarButton button ("SHORTCUTS", barFont());
        button.setBounds (0, 0, 140, 34);
        s.setup (button);
        const auto image = snapshot (s.name, button);

        // Three pixels below the top edge in the middle column, the sample lies under the ring and
        // above the text.
        EXPECT_TRUE (pixelNear (image, 70, 3, juce::Colour (s.fill), 2)) << s.name;
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << s.name; // rounded corner
        // The ring is looked for in row 0. The fill 4C4C4C has a brightness of about 0.3, so a
        // value above 0.6 cannot come from the fill.
        if (s.ring)
            EXPECT_GT (image.getPixelAt (70, 0).getBrightness(), 0.6f) << s.name;
        else
            EXPECT_TRUE (pixelNear (image, 70, 0, juce::Colour (s.fill), 2)) << s.name;
    }
}

TEST (Gallery, BarButtonCornerFlagsAndOutline)
{
    BarButton button ("A", barFont());
    button.setBounds (0, 0, 60, 34);
    // Two opposite corners are made square, so mixing up left and right or top and bottom would
    // show in the four alpha checks.
    button.roundTopLeft = button.roundBottomRight = false;
    button.drawOutline = true;
    const auto image = snapshot ("bar_corners_outline", button);

    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 255);   // square top left
    EXPECT_EQ (image.getPixelAt (59, 0).getAlpha(), 0);    // rounded top right
    EXPECT_EQ (image.getPixelAt (0, 33).getAlpha(), 0);    // rounded bottom left
    EXPECT_EQ (image.getPixelAt (59, 33).getAlpha(), 255); // square bottom right
    // The 2-pixel outline runs along the edges in near black.
    for (auto [x, y] : {std::pair{0, 17}, {1, 17}, {59, 17}, {30, 0}, {30, 33}})
        EXPECT_TRUE (pixelNear (image, x, y, juce::Colour (0xFF1C1C1C), 2));
    // Column 10 is inside the outline and left of the centred letter, so the plain fill must show
    // there.
    EXPECT_TRUE (pixelNear (image, 10, 17, juce::Colour (0xFF4C4C4C), 2));
}

TEST (Gallery, PresetDisplayCentresNameAndMark)
{
    auto makeDisplay = [] (const juce::String& name, bool dirty, int width)
    {
        // Components cannot be copied, so the helper returns the button through a pointer.
        auto button = std::make_unique<BarButton> ("ignored", barFont());
        button->setBounds (0, 0, width, 34);
        button->hoverFill = true;
        // The preset look is switched on and fed through component properties; the name and the
        // changed mark are given here, apart from the button's own text.
        button->getProperties().set ("isPresetDisplay", true);
        button->getProperties().set ("presetName", name);
        button->getProperties().set ("presetDirty", dirty);
        button->setToggleState (true, juce::dontSendNotification);
        return button;
    };

    const auto fill = juce::Colour (0xFF383838);
    auto clean = makeDisplay ("Default", false, 240);
    auto dirty = makeDisplay ("Default", true, 240);
    const auto cleanImage = snapshot ("preset_clean", *clean);
    const auto dirtyImage = snapshot ("preset_dirty", *dirty);

    for (const auto* image : {&cleanImage, &dirtyImage})
    {
        const auto columns = textColumns (*image, fill);
        // Stops the test when hardly any text was drawn, since the centre of an empty range would
        // say nothing.
        ASSERT_GT (columns.getLength(), 20);
        // The name (and mark) sit as one group in the middle; the padding spaces are
        // symmetric, so the ink is centred within a few pixels.
        EXPECT_NEAR ((columns.getStart() + columns.getEnd()) / 2.0, 120.0, 6.0);
    }

    // Name and mark are centred together, so the mark pushes the right end outwards by about half
    // of the width it adds.
    EXPECT_GT (textColumns (dirtyImage, fill).getEnd(), textColumns (cleanImage, fill).getEnd());

    // A long name is cut with dots and the mark still fits inside the bar.
    auto longName = makeDisplay ("Classic Pedal Saturation With A Long Tail", true, 160);
    // The bar is 160 wide, so the limits 2 and 158 leave two clear pixels at both ends.
    const auto longImage = snapshot ("preset_long_dirty", *longName);
    const auto columns = textColumns (longImage, fill);
    EXPECT_GE (columns.getStart(), 2);
    EXPECT_LE (columns.getEnd(), 158);

    // With 40 pixels there is little room for a name beside the mark; this extreme is drawn for
    // the gallery picture alone.
    auto narrow = makeDisplay ("Default", true, 40);
    snapshot ("preset_narrow_dirty", *narrow);
}

TEST (Gallery, PhaseDelayField)
{
    struct State
    {
        const char* name;
        float value;
        float hover;
        bool dragging;
        juce::uint32 fill;
    };

    // A zero value gives a dark field and any other value here a light one, both brighter under
    // hover. Dragging goes back to the dark 4C4C4C even though the value is 2.5.
    for (const auto& s :
         {State{"phase_zero", 0.0f, 0.0f, false, 0xFF2D2D2D}, State{"phase_zero_hover", 0.0f, 1.0f, false, 0xFF4C4C4C},
          State{"phase_value", 1.25f, 0.0f, false, 0xFFE6E7E8},
          State{"phase_value_hover", 1.25f, 1.0f, false, 0xFFFFFFFF},
          State{"phase_dragging", 2.5f, 1.0f, true, 0xFF4C4C4C}})
    {
        MsDelayForPhaseControl field;
        field.detachCallbacks();
        field.setBounds (0, 0, 90, 30);
        field.valueMs = s.value;
        field.hoverValue = s.hover;
        field.dragging = s.dragging;
        const auto image = snapshot (s.name, field);
        // Row 2 is above the text, so the sample reads the bare fill.
        EXPECT_TRUE (pixelNear (image, 45, 2, juce::Colour (s.fill), 2)) << s.name;
        EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << s.name;

        // The text is drawn in the contrasting colour somewhere in the middle band.
        const auto text = field.textColour();
        // The exact place of the digits depends on the font, so a block in the middle is searched
        // for one pixel close to the text colour. The tolerance of 40 allows for smoothed edges,
        // and the flag ends both loops at the first match.
        bool found = false;
        for (int x = 20; x < 70 && !found; ++x)
            for (int y = 8; y < 22 && !found; ++y)
                found = lookTest::near (image.getPixelAt (x, y), text, 40);
        EXPECT_TRUE (found) << s.name;
    }
}

// A fader with its meter behind it, as the editor places them.
struct FaderWithMeter : Backdrop
{
    FaderWithMeter()
        : Backdrop (juce::Colour (0xFF1C1C1C))
    {
        setBounds (0, 0, 80, 298);
        fader.setRange (-24.0, 24.0, 0.0);
        fader.setNumDecimalPlacesToDisplay (2);
        fader.setTextValueSuffix (" dB");
        // The bounds come before getGeometry is asked for the track, because the layout follows
        // from the size. The fader starts at the view's origin, so its track rectangle can be used
        // for the meter unchanged.
        fader.setBounds (getLocalBounds());
        meter.setBounds (fader.getGeometry().track.toNearestInt());
        // Added before the fader, because later siblings are painted on top and the thumb has to
        // cover the meter.
        addAndMakeVisible (meter);
        addAndMakeVisible (fader);
    }

    IOVerticalSlider fader{"IN"};
    SimpleVUMeter meter;
};

TEST (Gallery, FaderPositionsAndHover)
{
    struct State
    {
        const char* name;
        double value;
        float hover;
        bool showValue;
        int thumbY;
    };

    // The thumb's row is 206 - 176 * (value + 24) / 48. For 6 dB that is 206 - 110 = 96.
    for (const auto& s : {State{"fader_min", -24.0, 0.0f, false, 206}, State{"fader_default", 0.0, 0.0f, false, 118},
                          State{"fader_max", 24.0, 0.0f, false, 30}, State{"fader_hover_value", 6.0, 1.0f, true, 96}})
    {
        FaderWithMeter view;
        view.fader.setValue (s.value);
        view.fader.hoverValue = s.hover;
        view.fader.showValueText = s.showValue;
        view.meter.displayLevel = 0.6f;
        const auto image = snapshot (s.name, view);

        // The thumb grows from a diameter of 24 to 32, so the radius is 12 at rest and 16 at full
        // hover. Sampling two pixels inside and two outside that radius fixes its size from both
        // sides.
        const auto radius = (24.0f + 8.0f * s.hover) / 2.0f;
        EXPECT_TRUE (pixelNear (image, 40, s.thumbY, juce::Colours::white, 2)) << s.name;
        EXPECT_TRUE (pixelNear (image, 40 + (int) radius - 2, s.thumbY, juce::Colours::white, 20)) << s.name;
        EXPECT_FALSE (lookTest::near (image.getPixelAt (40 + (int) radius + 2, s.thumbY), juce::Colours::white, 20))
            << s.name;
    }
}

TEST (Gallery, MeterLevels)
{
    for (const auto level : {0.0f, 0.25f, 0.6f, 1.0f})
    {
        Backdrop back (juce::Colour (0xFF1C1C1C));
        back.setBounds (0, 0, 8, 176);
        SimpleVUMeter meter;
        meter.setBounds (back.getLocalBounds());
        back.addAndMakeVisible (meter);
        meter.displayLevel = level;
        const auto image = snapshot ("meter_" + juce::String (juce::roundToInt (level * 100)), back);

        // The tint follows a smooth curve above a floor of 0.18. A level of 0.6 gives 0.36 * 1.8 =
        // 0.648 on the curve and a strength of about 0.71, while level 1 gives full strength.
        const auto strength = 0.18f + 0.82f * level * level * (3.0f - 2.0f * level);
        const auto track = juce::Colour (0xFF2D2D2D);
        const auto barTop = 176.0f * (1.0f - level);

        // At zero the formula would still give 0.18, but no bar is drawn, so the bare track is
        // expected and the other checks are skipped.
        if (level <= 0.0f)
        {
            EXPECT_TRUE (pixelNear (image, 4, 170, track, 1));
            continue;
        }

        EXPECT_TRUE (pixelNear (image, 4, 172, track.interpolatedWith (juce::Colours::white, strength), 3)) << level;
        // A level of 0.25 puts the top of the bar at row 132, and the track must show three rows
        // above it. A full bar starts at row 0 with nothing above it, so its red upper end is
        // checked instead.
        if (barTop > 4.0f)
            EXPECT_TRUE (pixelNear (image, 4, (int) barTop - 3, track, 1)) << level;
        else
            EXPECT_TRUE (pixelNear (image, 4, 4, track.interpolatedWith (juce::Colour (0xFFC01C2C), strength), 3))
                << level;
    }
}

TEST (Gallery, KnobsAcrossTheirRange)
{
    PhatLookAndFeel phat;
    ZuvrikWhiteSmallKnobVectorLNF white;
    const auto pi = juce::MathConstants<float>::pi;

    for (const auto position : {0.0, 0.5, 1.0})
    {
        Backdrop back (juce::Colour (0xFF2D2D2D));
        back.setBounds (0, 0, 220, 120);
        back.setLookAndFeel (&phat);
        InteractiveSlider big, small;
        for (auto* knob : {&big, &small})
        {
            knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
            // JUCE measures these angles clockwise from the top, so the knob sweeps 288 degrees,
            // from lower left over the top to lower right, and leaves a gap of 72 degrees at the
            // bottom.
            knob->setRotaryParameters (1.2f * pi, 2.8f * pi, true);
            knob->setRange (0.0, 1.0, 0.0);
            knob->setValue (position);
            back.addAndMakeVisible (*knob);
        }
        big.getProperties().set ("knob_type", "od");
        big.setBounds (10, 10, 100, 100);
        small.getProperties().set ("knob_type", "white");
        // The small knob gets its own look-and-feel, while the big one inherits the look-and-feel
        // of the backdrop.
        small.setLookAndFeel (&white);
        small.setBounds (140, 30, 60, 60);

        const auto image = snapshot ("knobs_" + juce::String (juce::roundToInt (position * 100)), back);
        EXPECT_GT (image.getPixelAt (60, 60).getAlpha(), 0);

        // The bounds and angles passed here must match those of the small knob above, or the
        // sample would miss the dot. They are in backdrop coordinates, as the image is.
        const auto dot = ZuvrikWhiteSmallKnobVectorLNF::dotCentre ({140.0f, 30.0f, 60.0f, 60.0f}, (float) position,
                                                                   1.2f * pi, 2.8f * pi);
        EXPECT_TRUE (pixelNear (image, (int) dot.x, (int) dot.y, juce::Colour (0xFF2D2D2D), 6)) << position;
        // This point is 15 pixels straight below the knob's centre, in the gap of the sweep, so it
        // shows the body colour at all three positions.
        EXPECT_TRUE (pixelNear (image, 170, 75, juce::Colour (0xFFE6E7E8), 2)) << position;

        // Cleared while the knobs still exist, so no component refers to a look-and-feel when phat
        // and white are destroyed at the end of the test.
        small.setLookAndFeel (nullptr);
        back.setLookAndFeel (nullptr);
    }
}

TEST (Gallery, ToggleImagesWithCaptions)
{
    const auto switchImage =
        juce::ImageCache::getFromMemory (BinaryData::KON_BRELK_OD_SWITCH_png, BinaryData::KON_BRELK_OD_SWITCH_pngSize);
    const auto toggleImage = juce::ImageCache::getFromMemory (BinaryData::KON_BRELK_CMP_TOGGLE_png,
                                                              BinaryData::KON_BRELK_CMP_TOGGLE_pngSize);
    // A picture that failed to decode would be a null image, so the test stops here before drawing
    // with it.
    ASSERT_TRUE (switchImage.isValid());
    ASSERT_TRUE (toggleImage.isValid());

    for (const auto& [name, on, down] :
         {std::tuple{"toggle_off", false, false}, {"toggle_on", true, false}, {"toggle_on_pressed", true, true}})
    {
        Backdrop back (juce::Colour (0xFF1C1C1C));
        back.setBounds (0, 0, 120, 80);
        ToggleImageButton button ("mode");
        button.onImage = switchImage;
        button.offImage = toggleImage;
        button.onCaption = "ON";
        button.offCaption = "OFF";
        button.setBounds (back.getLocalBounds());
        button.setToggleState (on, juce::dontSendNotification);
        if (down)
            button.setState (juce::Button::buttonDown);
        back.addAndMakeVisible (button);
        snapshot (name, back);
    }

    // Without pictures the button is expected to draw nothing at its centre, captions or not. It
    // is rendered without a backdrop so that the alpha there can stay 0.
    ToggleImageButton bare ("bare");
    bare.setBounds (0, 0, 40, 40);
    bare.onCaption = bare.offCaption = "X";
    EXPECT_EQ (snapshot ("toggle_no_picture", bare).getPixelAt (20, 20).getAlpha(), 0);
}

TEST (Gallery, HitAreaAndOverlay)
{
    // Declared outside the loop so that it outlives the buttons that point to it.
    ZuvrikHitboxLNF lnf;

    for (const auto hover : {0.0f, 0.5f, 1.0f})
    {
        ZuvrikPanelToggleHitboxButton button;
        button.setLookAndFeel (&lnf);
        button.setBounds (0, 0, 100, 50);
        button.hoverValue = hover;
        const auto image = snapshot ("hitbox_" + juce::String (juce::roundToInt (hover * 100)), button);
        // The fill's opacity is 0.8 times the hover, so half hover gives 102 and full hover 204.
        // One step is allowed for rounding.
        EXPECT_NEAR (image.getPixelAt (50, 25).getAlpha(), juce::roundToInt (0.8f * hover * 255.0f), 1);
        button.setLookAndFeel (nullptr);
    }

    Backdrop back (juce::Colour (0xFF2D2D2D));
    back.setBounds (0, 0, 120, 60);
    EphemeralOverlay overlay;
    overlay.setBounds (back.getLocalBounds());
    overlay.setVisible (true);
    overlay.setAlpha (1.0f);
    // addChildComponent leaves visibility as it is, so the setVisible call above is what makes the
    // overlay appear.
    back.addChildComponent (overlay);
    const auto image = snapshot ("overlay_pulse_peak", back);
    // White at 20 percent covers the centre even with the component's alpha at 1, while the corner
    // pixel keeps the colour of the backdrop.
    EXPECT_TRUE (pixelNear (image, 60, 30, juce::Colour (0xFF2D2D2D).interpolatedWith (juce::Colours::white, 0.2f), 3));
    EXPECT_TRUE (pixelNear (image, 0, 0, juce::Colour (0xFF2D2D2D), 1));
}

TEST (Gallery, CardPanel)
{
    struct Card : Backdrop
    {
        Card()
            : Backdrop (juce::Colour (0xFF8E8E8E))
        {
        }

        void paint (juce::Graphics& g) override
        {
            Backdrop::paint (g);
            CardStyle style;
            style.cornerRadius = 12.0f;
            g.setColour (juce::Colours::black);
            // The card is drawn 20 pixels inside the backdrop, which leaves room around it for the
            // shadows to fall.
            drawCardPanel (g, style, getLocalBounds().toFloat().reduced (20.0f));
        }
    } card;

    card.setBounds (0, 0, 300, 180);
    const auto image = snapshot ("card_default", card);
    EXPECT_TRUE (pixelNear (image, 5, 5, juce::Colour (0xFF8E8E8E), 1)); // outside the card
    EXPECT_LT (image.getPixelAt (150, 90).getBrightness(), 0.2f);        // dark glass body
    // Black is the colour set on g before the call, so a brightness above zero shows that the body
    // is not simply filled with it.
    EXPECT_GT (image.getPixelAt (150, 90).getBrightness(), 0.0f);
}
} // namespace
