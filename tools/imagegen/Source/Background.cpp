/*
 * Paints the static background in one pass, back to front, onto a single canvas at layout::scale
 * times the design size. drawBackground is the driver: it builds the canvas and one stone texture
 * of the same size, then calls the helpers, each of which paints over what the earlier ones left.
 * The enclosure, the painted labels and the teeth share that stone image. Helpers mostly take
 * design units and convert them with u, but drawEnclosure, drawBackdrop and drawHeader expect
 * pixels, and fonts arrive already sized in pixels.
 */
#include "Background.h"

#include "Layout.h"
#include "Noise.h"
#include "Painting.h"
#include "Parts.h"

#include <vector>

using namespace painting;
using juce::Colour;
using juce::Point;

namespace
{
constexpr float u = layout::scale;

const auto toImage = juce::AffineTransform::scale (layout::scale);

// Takes the path by value, so the caller's design-space path stays as it was. A point at (162, 84)
// comes back at (324, 168).
juce::Path scaled (juce::Path p)
{
    p.applyTransform (toImage);
    return p;
}

// Only the centre of the box matters, not its size: the drive knob's box has its centre at (192,
// 168), which becomes (384, 336) in pixels.
parts::Place placeAt (juce::Rectangle<float> designBox) { return { layout::toPixels (designBox.getCentre()), u }; }

// Turns a design offset into whole pixels, so small values snap: -0.7 becomes -1.4 and then -1.
Point<int> shift (float dx, float dy) { return { juce::roundToInt (dx * u), juce::roundToInt (dy * u) }; }

// Clamps before the cast, because a value such as 260 would otherwise wrap round to 4 and show as
// a dark pixel.
juce::uint8 toByte (float v) { return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (v)); }

//==============================================================================
// Fine matte surface around the pedal, slightly darker towards the bottom.
juce::Image makeBackdropTexture (int width, int height)
{
    ValueNoise noise (0x51a7e3u);
    auto image = makeCanvas (width, height);
    // Opened for writing only, so the old contents can't be relied on and the loop has to set
    // every pixel.
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            // Dividing by 90 makes the coarsest blotches about 90 pixels wide. Subtracting 0.5
            // centres both noises on zero, so they darken as much as they brighten.
            auto cloud = noise.fractal ((float) x / 90.0f, (float) y / 90.0f, 4) - 0.5f;
            auto grain = noise.cell (x, y) - 0.5f;
            // Falls from 36 at the top towards 26 at the bottom, with up to 3.5 either way from
            // cloud and 2.5 from grain. The grey thus stays between about 20 and 42, and blue is
            // raised slightly for a cool tint.
            auto v = 36.0f - 10.0f * (float) y / (float) height + 7.0f * cloud + 5.0f * grain;
            data.setPixelColour (x, y, Colour (toByte (v), toByte (v), toByte (v + 1.5f)));
        }
    }

    return image;
}

void drawBackdrop (juce::Graphics& g, int width, int height)
{
    g.drawImageAt (makeBackdropTexture (width, height), 0, 0);

    auto centre = Point<float> ((float) width * 0.5f, (float) height * 0.45f);
    // A radial gradient whose second point only sets the radius, here the distance to a bottom
    // corner. As the centre sits above the middle, the top corners are nearer and get about 90% of
    // the full darkening.
    juce::ColourGradient vignette (Colour (0x00000000), centre, Colour (0x80000000), { 0.0f, (float) height }, true);
    g.setGradientFill (vignette);
    g.fillRect (0, 0, width, height);
}

//==============================================================================
// A recessed slot behind each level meter, with a gain scale beside it.
void drawMeterSlot (juce::Graphics& g, juce::Rectangle<float> meter, bool scaleOnLeft)
{
    // Two units wider than the meter on each side, so a rim of the slot stays visible around it:
    // the input meter's 8 x 176 becomes 12 x 180, or 24 x 360 pixels.
    auto slotArea = layout::toPixels (meter.expanded (2.0f, 2.0f));
    juce::Path slot;
    slot.addRoundedRectangle (slotArea, 5.0f * u);

    g.setColour (Colour (0xff101011));
    g.fillPath (slot);
    innerShadow (g, slot, Colour (0xe0000000), juce::roundToInt (3.0f * u), shift (0.0f, 1.5f));
    innerShadow (g, slot, Colour (0x18ffffff), juce::roundToInt (1.0f * u), shift (0.0f, -1.0f));

    constexpr int marks = 7; // -30 to +30 dB in steps of 10
    for (int i = 0; i < marks; ++i)
    {
        // Divides by marks - 1, so the first and last marks land exactly on the meter's ends. For
        // the input meter, i = 3 gives 176 + 176 * 3 / 6 = 264, its middle.
        auto y = meter.getY() + meter.getHeight() * (float) i / (float) (marks - 1);
        // The middle mark exists only while the number of marks is odd.
        auto major = i == 0 || i == marks / 2 || i == marks - 1;
        auto length = major ? 7.0f : 4.5f;
        // Long and short marks line up at the end nearest the meter, 10 units away. On the left a
        // long mark runs from 47 to 54 and a short one from 49.5 to 54.
        auto x0 = scaleOnLeft ? meter.getX() - 10.0f - length : meter.getRight() + 10.0f;
        auto line = juce::Line<float> (x0, y, x0 + length, y);

        // The dark copy goes down first, one unit lower, so the light mark covers their overlap
        // and the pair looks cut in.
        auto below = Point<float> (0.0f, 1.0f);
        g.setColour (Colour (0xa0000000));
        g.drawLine (juce::Line<float> ((line.getStart() + below) * u, (line.getEnd() + below) * u), 1.2f * u);
        g.setColour (Colour (major ? 0x90e6e7e8 : 0x55e6e7e8));
        g.drawLine (juce::Line<float> (line.getStart() * u, line.getEnd() * u), 1.2f * u);
    }
}

//==============================================================================
void drawEnclosure (juce::Graphics& g, const juce::Path& outline, const juce::Image& stone)
{
    // Expects an outline already in pixels. Both shadows come before the body because they would
    // darken it if painted later: a wide soft one for height, then a tight one for contact.
    dropShadow (g, outline, Colour (0x90000000), juce::roundToInt (24.0f * u), shift (0.0f, 12.0f));
    dropShadow (g, outline, Colour (0xd0000000), juce::roundToInt (6.0f * u), shift (0.0f, 4.0f));

    fillWithTexture (g, outline, stone, 1.0f);

    auto bounds = outline.getBounds();
    {
        // The clip is limited to this block. The stroke at the end straddles the outline and would
        // lose its outer half if the clip were still active.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (outline);

        juce::ColourGradient light (Colour (0x22fff4e0), bounds.getRelativePoint (0.25f, 0.05f),
                                    Colour (0x00000000), bounds.getRelativePoint (0.25f, 0.05f) + Point<float> (bounds.getWidth() * 0.9f, 0.0f), true);
        g.setGradientFill (light);
        g.fillPath (outline);

        juce::ColourGradient fall (Colour (0x00000000), bounds.getRelativePoint (0.5f, 0.45f), Colour (0x70000000), bounds.getBottomLeft(), false);
        g.setGradientFill (fall);
        g.fillPath (outline);
    }

    // An even dark rim first, then two opposed edges: light shifted down and right brightens the
    // top left, dark shifted up and left shades the bottom right. Swapping the signs would make
    // the pedal look sunken.
    innerShadow (g, outline, Colour (0x90000000), juce::roundToInt (14.0f * u), {});
    innerShadow (g, outline, Colour (0x50ffffff), juce::roundToInt (3.0f * u), shift (1.5f, 2.5f));
    innerShadow (g, outline, Colour (0xb0000000), juce::roundToInt (3.0f * u), shift (-1.0f, -2.5f));

    g.setColour (Colour (0xc0000000));
    g.strokePath (outline, juce::PathStrokeType (1.0f * u));
}

// Cream silkscreen with a slight shadow, worn thin here and there by the stone beneath.
void drawPaintedText (juce::Graphics& g, const juce::Font& font, const juce::String& text, Point<float> designCentre, const juce::Image& stone)
{
    // The centre is in design units but the font must already be in pixels, since only the centre
    // is multiplied here.
    auto outline = textOutline (font, text, designCentre * u);

    dropShadow (g, outline, Colour (0xb0000000), juce::roundToInt (1.0f * u), shift (0.0f, 1.0f));
    g.setColour (Colour (0xffddd5c4));
    g.fillPath (outline);
    fillWithTexture (g, outline, stone, 0.22f);
}

// Letters cut into the stone: dark inside, with a lit lower edge.
void drawEngravedText (juce::Graphics& g, const juce::Font& font, const juce::String& text, Point<float> designCentre)
{
    auto outline = textOutline (font, text, designCentre * u);

    g.setColour (Colour (0xff0a0909));
    g.fillPath (outline);
    // The reverse of the enclosure's edges: the dark shift points down, the light one up, which
    // makes the letters read as cut in rather than raised.
    innerShadow (g, outline, Colour (0xff000000), juce::roundToInt (1.5f * u), shift (0.5f, 1.5f));
    innerShadow (g, outline, Colour (0x70fff4e0), juce::roundToInt (1.0f * u), shift (0.0f, -1.2f));
}

void drawBolt (juce::Graphics& g, Point<float> designCentre, float angle)
{
    // The recess has a radius of 6.2 against 5 for the head, so a ring of 1.2 units shows around
    // it. The angle is in radians and turns only the hexagon, which looks the same again every
    // 1.047, so 1.1 appears as a turn of about 0.05.
    parts::Place p { designCentre * u, u };
    auto head = circle (p.centre, p (5.0f));

    innerShadow (g, circle (p.centre, p (6.2f)), Colour (0xc0000000), p.pixels (1.5f), shift (0.0f, 1.0f));
    dropShadow (g, head, Colour (0xc0000000), p.pixels (1.5f), shift (0.5f, 1.5f));
    g.setGradientFill (domeGradient (p.centre, p (5.0f), Colour (0xffc9c9c7), Colour (0xff3e3f42)));
    g.fillPath (head);

    juce::Path hex;
    hex.addPolygon (p.centre, 6, p (2.2f), angle);
    g.setColour (Colour (0xff141416));
    g.fillPath (hex);
    innerShadow (g, hex, Colour (0x40ffffff), p.pixels (0.8f), shift (0.0f, -0.7f));
}

//==============================================================================
void drawMouth (juce::Graphics& g, const juce::Image& stone)
{
    auto cavity = scaled (parts::mouthCavity());
    auto teeth = scaled (parts::teeth());

    {
        // Lip around the opening: shaded above, catching light below.
        auto bounds = cavity.getBounds();
        // Stroked before the cavity is filled: the fill hides the inner half of the 1.8 unit line
        // and leaves a lip 0.9 units wide outside the opening.
        g.setGradientFill (juce::ColourGradient (Colour (0x50000000), bounds.getTopLeft(), Colour (0x40ffffff), bounds.getBottomLeft(), false));
        g.strokePath (cavity, juce::PathStrokeType (1.8f * u));
    }

    g.setGradientFill (juce::ColourGradient (Colour (0xff1c0f0d), cavity.getBounds().getTopLeft(),
                                             Colour (0xff050303), cavity.getBounds().getBottomLeft(), false));
    g.fillPath (cavity);

    // From here to the end of the function everything is clipped to the opening, so the teeth and
    // their shadow can't spill onto the stone. The lip has to be drawn before this.
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (cavity);

    dropShadow (g, teeth, Colour (0xd0000000), juce::roundToInt (3.0f * u), shift (0.0f, 2.5f));
    auto bounds = teeth.getBounds();
    juce::ColourGradient enamel (Colour (0xfff0e8d4), bounds.getTopLeft(), Colour (0xffb7a684), bounds.getBottomLeft(), false);
    enamel.addColour (0.55, Colour (0xffdcd0b4));
    g.setGradientFill (enamel);
    g.fillPath (teeth);
    fillWithTexture (g, teeth, stone, 0.14f);
    innerShadow (g, teeth, Colour (0x70000000), juce::roundToInt (2.5f * u), {});
    innerShadow (g, teeth, Colour (0x40ffffff), juce::roundToInt (1.0f * u), shift (0.6f, 0.8f));

    // Painted after the teeth so that the shade of the upper edge falls across them too and sets
    // them back inside the mouth.
    innerShadow (g, cavity, Colour (0xf0000000), juce::roundToInt (7.0f * u), shift (0.0f, 4.0f));
    innerShadow (g, cavity, Colour (0x20ffffff), juce::roundToInt (2.0f * u), shift (0.0f, -1.5f));
}

//==============================================================================
void drawHeader (juce::Graphics& g, float width)
{
    // Width is in pixels here, while the height is converted from design units: 64 becomes 128.
    auto band = juce::Rectangle<float> (0.0f, 0.0f, width, layout::headerHeight * u);

    // The gradient ends where the filled strip ends, 14 units below the band, so the shadow
    // reaches zero with no visible edge. Change both lengths together, and the dithered height in
    // drawBackground with them.
    juce::ColourGradient shade (Colour (0x90000000), { 0.0f, band.getBottom() }, Colour (0x00000000), { 0.0f, band.getBottom() + 14.0f * u }, false);
    g.setGradientFill (shade);
    g.fillRect (band.withY (band.getBottom()).withHeight (14.0f * u));

    g.setGradientFill (juce::ColourGradient (Colour (0xff1b1b1d), { 0.0f, 0.0f }, Colour (0xff111112), { 0.0f, band.getBottom() }, false));
    g.fillRect (band);

    // With the band ending at pixel 128, the dark line covers rows 126 and 127 and the faint
    // highlight row 124, leaving one row of band between them.
    g.setColour (Colour (0xff050505));
    g.fillRect (band.withY (band.getBottom() - 1.0f * u).withHeight (1.0f * u));
    g.setColour (Colour (0x14ffffff));
    g.fillRect (band.withY (band.getBottom() - 2.0f * u).withHeight (0.5f * u));

    auto logoCentre = layout::logoArea.getCentre() * u;
    auto logo = textOutline (jostBlack (31.0f * u).withExtraKerningFactor (0.02f), "zuvrik", logoCentre + Point<float> (0.0f, -1.0f * u));
    dropShadow (g, logo, Colour (0xc0000000), juce::roundToInt (2.0f * u), shift (0.0f, 1.5f));
    g.setGradientFill (juce::ColourGradient (Colour (0xfff4f4f5), logo.getBounds().getTopLeft(),
                                             Colour (0xffb9babc), logo.getBounds().getBottomLeft(), false));
    g.fillPath (logo);

    // Placed from the measured outline of the logo, so it follows a change of text or font. Its
    // centre is half its width in from the right edge, which makes the two right edges flush.
    auto accent = juce::Rectangle<float> (0.0f, 0.0f, 18.0f * u, 2.5f * u)
                      .withCentre ({ logo.getBounds().getRight() - 9.0f * u, logo.getBounds().getBottom() + 4.5f * u });
    g.setColour (Colour (0xffc01c2c));
    g.fillRoundedRectangle (accent, 1.25f * u);
}
} // namespace

//==============================================================================
juce::Path pedalOutline()
{
    juce::Path p;
    p.startNewSubPath (162.0f, 84.0f);
    p.cubicTo (220.0f, 78.0f, 292.0f, 78.0f, 350.0f, 84.0f);
    p.quadraticTo (390.0f, 88.0f, 392.0f, 126.0f);
    p.lineTo (394.0f, 290.0f);
    p.cubicTo (396.0f, 360.0f, 372.0f, 430.0f, 332.0f, 476.0f);
    p.quadraticTo (302.0f, 510.0f, 256.0f, 511.0f);
    p.quadraticTo (210.0f, 510.0f, 180.0f, 476.0f);
    p.cubicTo (140.0f, 430.0f, 116.0f, 360.0f, 118.0f, 290.0f);
    p.lineTo (120.0f, 126.0f);
    p.quadraticTo (122.0f, 88.0f, 162.0f, 84.0f);
    p.closeSubPath();
    return p;
}

// Works in two passes, because shading a pixel needs the heights of its neighbours on all sides,
// including ones to the right and below that a single pass would not have reached.
juce::Image makeStoneTexture (int width, int height, uint32_t seed)
{
    ValueNoise noise (seed);
    std::vector<float> heightMap ((size_t) (width * height));
    std::vector<float> tone ((size_t) (width * height));

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            auto fx = (float) x, fy = (float) y;
            auto broad = noise.fractal (fx / 150.0f, fy / 150.0f, 5);
            auto grain = noise.fractal (fx / 14.0f + 300.0f, fy / 14.0f, 3);
            auto fine = noise.at (fx / 2.2f - 700.0f, fy / 2.2f);
            // The broad noise displaces the sample point by up to 0.6 units, or 252 pixels, so the
            // veins bend with the large shapes. Veins are then subtracted from both maps, which
            // makes them grooves as well as dark lines.
            auto vein = noise.ridged (fx / 420.0f + 0.6f * broad, fy / 420.0f - 0.6f * broad, 4);

            auto i = (size_t) (y * width + x);
            heightMap[i] = 0.62f * broad + 0.3f * grain - 0.3f * vein;
            tone[i] = 0.72f * broad + 0.2f * grain + 0.08f * fine - 0.45f * vein;
        }
    }

    auto image = makeCanvas (width, height);
    juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
    // Clamps to the nearest edge pixel, so the slope below can look two pixels past the border
    // without reading outside the vector.
    auto at = [&] (int x, int y) { return heightMap[(size_t) (juce::jlimit (0, height - 1, y) * width + juce::jlimit (0, width - 1, x))]; };

    for (int y = 0; y < height; ++y)
    {
        for (int x = 0; x < width; ++x)
        {
            // Ground rising to the right or downwards faces the top left and gets brighter. A rise
            // of 0.05 across x alone gives a slope of 0.03 and a shade of 1.12.
            auto slope = 0.6f * (at (x + 2, y) - at (x - 2, y)) + 0.8f * (at (x, y + 2) - at (x, y - 2));
            auto shade = 1.0f + 4.0f * slope;
            auto t = tone[(size_t) (y * width + x)];
            auto warm = noise.fractal ((float) x / 260.0f - 40.0f, (float) y / 260.0f + 90.0f, 3) - 0.5f;
            auto speck = noise.cell (x + 5000, y);
            // Roughly 1 pixel in 400 becomes a bright speck and 3 in 1000 a dark one. The offsets
            // of 5000 and 7000 keep specks and grain from reading the same cells.
            auto lift = speck > 0.9975f ? 38.0f : (speck < 0.003f ? -22.0f : 0.0f);
            auto grain = (noise.cell (x, y + 7000) - 0.5f) * 4.0f;

            // A tone of 0.5 on level ground gives 57. Strong veins can push the tone below zero,
            // so the result may be negative and relies on toByte.
            auto v = (22.0f + 70.0f * t) * shade + lift + grain;
            data.setPixelColour (x, y, Colour (toByte (v + 5.0f * warm + 2.0f), toByte (v + 1.0f), toByte (v - 5.0f * warm)));
        }
    }

    return image;
}

juce::Image drawBackground()
{
    auto width = (int) ((float) layout::designWidth * u);
    auto height = (int) ((float) layout::designHeight * u);
    auto image = makeCanvas (width, height);
    // As large as the canvas, so every part that uses it can take its stone from the same image.
    auto stone = makeStoneTexture (width, height, 0x7a1e5u);
    juce::Graphics g (image);

    drawBackdrop (g, width, height);
    drawMeterSlot (g, layout::inputMeter, true);
    drawMeterSlot (g, layout::outputMeter, false);

    drawEnclosure (g, scaled (pedalOutline()), stone);

    drawBolt (g, { 140.0f, 104.0f }, 0.3f);
    drawBolt (g, { 372.0f, 104.0f }, 1.1f);
    drawBolt (g, { 150.0f, 392.0f }, 0.7f);
    drawBolt (g, { 362.0f, 392.0f }, 0.1f);

    auto labelFont = jostBlack (12.0f * u).withExtraKerningFactor (0.16f);
    drawPaintedText (g, labelFont, "DIST", { layout::driveKnob.getCentreX(), 108.0f }, stone);
    drawPaintedText (g, labelFont, "LEVEL", { layout::levelKnob.getCentreX(), 108.0f }, stone);

    for (auto knob : { layout::driveKnob, layout::levelKnob })
    {
        parts::drawKnobScale (g, placeAt (knob));
        parts::drawKnobHole (g, placeAt (knob));
    }

    parts::drawToggle (g, placeAt (layout::modeSwitch), false, true);
    // Before the LED, because the cavity's opaque fill would cover any part of the lamp it
    // overlaps.
    drawMouth (g, stone);
    parts::drawLedUnlit (g, placeAt (layout::led));
    parts::drawFootswitchBezel (g, placeAt (layout::footswitch));

    drawEngravedText (g, jostBlack (24.0f * u).withExtraKerningFactor (0.24f), "TALVE", { 256.0f, 446.0f });

    drawHeader (g, (float) width);
    // Last, as it works on finished pixels. It covers the header and the shadow strip below it:
    // (64 + 14) * 2 = 156 rows.
    dither (image, { 0, 0, width, (int) ((layout::headerHeight + 14.0f) * u) }, 0x4eadu);
    return image;
}
