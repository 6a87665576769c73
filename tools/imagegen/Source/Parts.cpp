/*
 * Draws the pedal's hardware in layers, back to front: outer shadow, body, machining marks,
 * bevels, then highlights. Each draw function takes a Place, which turns design sizes into image
 * pixels, so the same code serves a full picture or a small one holding a single part. Parts with
 * two states share their geometry between them, so a second drawing fits over the first. The order
 * of calls inside a function matters, since later layers cover earlier ones. The mouth shapes at
 * the end stay in design coordinates and need designToImage or a similar transform.
 */
#include "Parts.h"

#include "Layout.h"
#include "Painting.h"

using namespace painting;
using juce::Colour;
using juce::Point;

namespace parts
{
namespace
{
Point<float> offset (Place p, float dx, float dy) { return p.centre + Point<float> (p (dx), p (dy)); }

// Shadow offsets are whole pixels and may round to 0, unlike Place::pixels, which keeps blur radii
// at 1 or more. At unit 2, (1, 1.5) becomes (2, 3).
Point<int> shift (Place p, float dx, float dy) { return { juce::roundToInt (p (dx)), juce::roundToInt (p (dy)) }; }

// A light edge on top and a dark one below: the rim of something raised or the lip of a hole.
void strokeBevel (juce::Graphics& g, const juce::Path& shape, float width, Colour top, Colour bottom)
{
    auto bounds = shape.getBounds();
    // The gradient runs straight down the shape's bounds, so swapping the two colours turns a
    // raised rim into a sunken groove; several callers below rely on that.
    g.setGradientFill (juce::ColourGradient (top, bounds.getTopLeft(), bottom, bounds.getBottomLeft(), false));
    g.strokePath (shape, juce::PathStrokeType (width));
}

juce::Path hexagon (Point<float> centre, float radius)
{
    juce::Path p;

    for (int i = 0; i < 6; ++i)
    {
        // Corner 0 points right, so the hexagon has corners at left and right and flat edges at
        // top and bottom.
        auto angle = juce::MathConstants<float>::pi / 3.0f * (float) i;
        auto corner = centre + Point<float> (std::cos (angle), std::sin (angle)) * radius;

        if (i == 0)
            p.startNewSubPath (corner);
        else
            p.lineTo (corner);
    }

    p.closeSubPath();
    return p;
}

// Fine rings, as left by a lathe on a machined face.
void turnedRings (juce::Graphics& g, Place p, float fromRadius, float toRadius, float alpha, int seed)
{
    // A fixed seed gives the same rings on every run, which keeps the generated images repeatable.
    // Changing the number of random draws per ring would change the pattern of all later rings.
    juce::Random rng (seed);

    // The outer radius is excluded: 5.0 to 10.4 gives seven rings, the last at 9.8.
    for (auto r = fromRadius; r < toRadius; r += 0.8f)
    {
        auto light = rng.nextBool();
        g.setColour ((light ? juce::Colours::white : juce::Colours::black).withAlpha (alpha * rng.nextFloat()));
        g.drawEllipse (juce::Rectangle<float> (p (r) * 2.0f, p (r) * 2.0f).withCentre (p.centre), 0.3f * p.unit);
    }
}

void radialMarks (juce::Graphics& g, Place p, float inner, float outer, int count, float alpha)
{
    for (int i = 0; i < count; ++i)
    {
        // Angle 0 points straight up and grows clockwise. Light and dark marks alternate, so count
        // should be even, as 96 and 120 are, or two light marks meet at the top.
        auto angle = juce::MathConstants<float>::twoPi * (float) i / (float) count;
        auto dir = Point<float> (std::sin (angle), -std::cos (angle));
        g.setColour (((i % 2) == 0 ? juce::Colours::white : juce::Colours::black).withAlpha (alpha));
        g.drawLine ({ p.centre + dir * p (inner), p.centre + dir * p (outer) }, 0.5f * p.unit);
    }
}
} // namespace

juce::AffineTransform designToImage (Point<float> origin, float unit)
{
    // Moves the origin first and scales afterwards, so origin stays in design pixels. With origin
    // (100, 50) and unit 2, the point (110, 60) lands on (20, 20).
    return juce::AffineTransform::translation (-origin).scaled (unit);
}

//==============================================================================
void drawKnobHole (juce::Graphics& g, Place p)
{
    auto hole = circle (p.centre, p (layout::knobHoleRadius));
    auto dome = circle (p.centre, p (layout::knobDomeRadius));

    // The stroke is centred 0.8 outside the hole and is 1.6 wide, so its inner edge meets the hole
    // exactly.
    strokeBevel (g, circle (p.centre, p (layout::knobHoleRadius + 0.8f)), p (1.6f),
                 Colour (0x38ffffff), Colour (0x50000000));

    g.setColour (Colour (0xff0b0a0a));
    g.fillPath (hole);
    // Shifting the shadow down darkens the hole under its upper edge; the faint light one after it
    // is shifted up and so catches the lower edge. Together they make the hole look deep under
    // light from above.
    innerShadow (g, hole, Colour (0xf0000000), p.pixels (7.0f), shift (p, 0.0f, 4.0f));
    innerShadow (g, hole, Colour (0x16ffffff), p.pixels (3.0f), shift (p, 0.0f, -2.0f));

    dropShadow (g, dome, Colour (0xe0000000), p.pixels (4.0f), shift (p, 1.0f, 3.0f));
    g.setGradientFill (domeGradient (p.centre, p (layout::knobDomeRadius), Colour (0xff4a4745), Colour (0xff0e0d0d)));
    g.fillPath (dome);

    radialMarks (g, p, layout::knobDomeRadius - 3.0f, layout::knobDomeRadius - 0.6f, 96, 0.07f);
    // Dark above and light below, the reverse of the hole's rim, so this circle reads as a groove
    // cut into the dome.
    strokeBevel (g, circle (p.centre, p (20.0f)), p (1.0f), Colour (0x40000000), Colour (0x1effffff));
    innerShadow (g, dome, Colour (0x14ffffff), p.pixels (2.0f), shift (p, -1.0f, -1.5f));
    g.setColour (Colour (0x90000000));
    g.drawEllipse (juce::Rectangle<float> (p (layout::knobDomeRadius) * 2.0f, p (layout::knobDomeRadius) * 2.0f).withCentre (p.centre), p (0.8f));

    // Sits near the bright spot of domeGradient, up and to the left, so both agree on where the
    // light comes from.
    glow (g, circle (offset (p, -11.0f, -13.0f), p (4.0f)), Colour (0x30ffffff), p.pixels (6.0f));
}

void drawKnobScale (juce::Graphics& g, Place p)
{
    constexpr int ticks = 11;

    for (int i = 0; i < ticks; ++i)
    {
        // Spreads the ticks evenly over the whole travel, both ends included: tick 0 is at
        // -knobTravel, tick 5 points straight up and tick 10 is at +knobTravel. Those three are
        // the major ones.
        auto angle = -layout::knobTravel + 2.0f * layout::knobTravel * (float) i / (float) (ticks - 1);
        auto dir = Point<float> (std::sin (angle), -std::cos (angle));
        auto major = i == 0 || i == ticks / 2 || i == ticks - 1;
        auto inner = p.centre + dir * p (41.5f);
        auto outer = p.centre + dir * p (major ? 47.0f : 45.0f);
        auto width = p (major ? 1.8f : 1.2f);

        g.setColour (Colour (0x90000000));
        // A dark copy 0.8 lower acts as the tick's shadow. It goes first so that the light line
        // covers it.
        g.drawLine ({ inner + Point<float> (0.0f, p (0.8f)), outer + Point<float> (0.0f, p (0.8f)) }, width);
        g.setColour (Colour (0xd0dcd3c2));
        g.drawLine ({ inner, outer }, width);
    }
}

void drawKnobPointer (juce::Graphics& g, Place p)
{
    // Everything here is round about the dot's centre, so it looks right at any rotation.
    auto dotCentre = offset (p, 0.0f, -layout::knobDotDistance);
    auto radius = p (layout::knobDotRadius);
    auto dot = circle (dotCentre, radius);

    glow (g, circle (dotCentre, radius * 1.15f), Colour (0x55ff7a10), p.pixels (3.0f));
    // No offset here, unlike the other hardware: a shadow shifted to one side would swing round
    // with the knob.
    dropShadow (g, dot, Colour (0xa0000000), p.pixels (1.2f), {});

    // A radial gradient centred on the dot is used instead of domeGradient, whose off-centre
    // bright spot would turn with the image.
    g.setGradientFill (juce::ColourGradient (Colour (0xffffc47a), dotCentre, Colour (0xffe8620c),
                                             dotCentre + Point<float> (radius, 0.0f), true));
    g.fillPath (dot);
    g.setColour (Colour (0x80803000));
    g.drawEllipse (dot.getBounds().reduced (p (0.25f)), p (0.5f));
}

//==============================================================================
void drawToggle (juce::Graphics& g, Place p, bool leverUp, bool castOuterShadow)
{
    auto plateRadius = p (layout::switchPlateRadius);
    auto plate = circle (p.centre, plateRadius);

    // The shadow is translucent, so painting it twice in the same place would darken it. Callers
    // that draw over a plate already shadowed can leave it out.
    if (castOuterShadow)
        dropShadow (g, plate, Colour (0xc0000000), p.pixels (4.0f), shift (p, 1.0f, 3.0f));

    g.setGradientFill (domeGradient (p.centre, plateRadius, Colour (0xffd2d2d0), Colour (0xff55565a)));
    g.fillPath (plate);
    // The ring seeds in this function do not depend on leverUp, so plate, nut and bushing look the
    // same in both positions and only the lever seems to move.
    turnedRings (g, p, 1.0f, layout::switchPlateRadius - 0.5f, 0.09f, 7);
    strokeBevel (g, circle (p.centre, plateRadius - p (0.6f)), p (1.2f), Colour (0x90ffffff), Colour (0x70000000));
    g.setColour (Colour (0xa0000000));
    g.drawEllipse (plate.getBounds().reduced (p (0.2f)), p (0.5f));

    auto nut = hexagon (p.centre, p (11.5f));
    dropShadow (g, nut, Colour (0xb0000000), p.pixels (3.0f), shift (p, 1.0f, 2.0f));
    g.setGradientFill (juce::ColourGradient (Colour (0xffb8b8b8), offset (p, -10.0f, -10.0f),
                                             Colour (0xff3a3b3e), offset (p, 10.0f, 10.0f), false));
    g.fillPath (nut);

    {
        // The nut's chamfered top face: a disc that leaves the six corners darker.
        juce::Graphics::ScopedSaveState state (g);
        // The flats of the nut are only 11.5 * cos 30° = 9.96 from the centre, so the 10.6 disc
        // would spill over them without this clip. The corners, at 11.5, stay outside the disc.
        g.reduceClipRegion (nut);
        auto face = circle (p.centre, p (10.6f));
        g.setGradientFill (domeGradient (p.centre, p (10.6f), Colour (0xfff0f0ee), Colour (0xff77797c)));
        g.fillPath (face);
        turnedRings (g, p, 5.0f, 10.4f, 0.12f, 11);
    }

    g.setColour (Colour (0x90000000));
    // Drawn after the clip has been restored, so the outline keeps its full width on both sides of
    // the edge.
    g.strokePath (nut, juce::PathStrokeType (p (0.5f)));

    auto bushing = circle (p.centre, p (5.0f));
    g.setColour (Colour (0xff202124));
    g.fillPath (bushing);
    turnedRings (g, p, 1.5f, 5.0f, 0.25f, 13);
    innerShadow (g, bushing, Colour (0xd0000000), p.pixels (1.5f), shift (p, 0.0f, 1.0f));

    // Lever: a tapered chrome bat with a ball at its tip.
    auto direction = leverUp ? -1.0f : 1.0f;
    // Image y grows downwards, so up is negative. At unit 2 and centre (50, 50), a raised lever
    // has its tip at y = 50 - 29 = 21.
    auto tip = offset (p, 0.0f, 14.5f * direction);
    juce::Path lever;
    lever.startNewSubPath (offset (p, -2.6f, 0.0f));
    lever.lineTo (tip + Point<float> (-p (1.9f), 0.0f));
    lever.lineTo (tip + Point<float> (p (1.9f), 0.0f));
    lever.lineTo (offset (p, 2.6f, 0.0f));
    lever.closeSubPath();
    lever.addPath (circle (p.centre, p (3.0f)));
    auto ball = circle (tip, p (4.0f));

    juce::Path whole (lever);
    whole.addPath (ball);
    dropShadow (g, whole, Colour (0x90000000), p.pixels (2.0f), shift (p, 2.0f, 2.5f));

    // Shaded across the shaft, from left to right, so it suits either direction. The highlight at
    // 0.35 lies 0.78 left of the middle, on the side the light comes from.
    juce::ColourGradient shaft (Colour (0xff4b4c50), offset (p, -2.6f, 0.0f), Colour (0xff6d6e72), offset (p, 2.6f, 0.0f), false);
    shaft.addColour (0.35, Colour (0xfff6f6f4));
    shaft.addColour (0.6, Colour (0xffa9aaad));
    g.setGradientFill (shaft);
    g.fillPath (lever);

    g.setGradientFill (domeGradient (tip, p (4.0f), Colour (0xffffffff), Colour (0xff505155)));
    g.fillPath (ball);
    g.setColour (Colour (0x70000000));
    g.drawEllipse (ball.getBounds(), p (0.4f));
}

//==============================================================================
void drawFootswitchBezel (juce::Graphics& g, Place p)
{
    auto ring = circle (p.centre, p (layout::footswitchBezelRadius));
    dropShadow (g, ring, Colour (0xd0000000), p.pixels (5.0f), shift (p, 1.0f, 3.0f));

    g.setGradientFill (domeGradient (p.centre, p (layout::footswitchBezelRadius), Colour (0xffa4a5a8), Colour (0xff2c2d30)));
    g.fillPath (ring);
    radialMarks (g, p, layout::footswitchBezelRadius - 2.2f, layout::footswitchBezelRadius - 0.3f, 120, 0.22f);
    strokeBevel (g, circle (p.centre, p (layout::footswitchBezelRadius - 0.5f)), p (1.0f), Colour (0x80ffffff), Colour (0x80000000));
    // Dark above and light below, to make the ring fall away towards the recess, which begins 1.2
    // further in.
    strokeBevel (g, circle (p.centre, p (19.6f)), p (1.0f), Colour (0x90000000), Colour (0x40ffffff));

    auto recess = circle (p.centre, p (18.4f));
    g.setColour (Colour (0xff121214));
    g.fillPath (recess);
    innerShadow (g, recess, Colour (0xe0000000), p.pixels (2.0f), shift (p, 0.0f, 1.0f));

    // The bezel comes with the released cap already in place; the pressed look is a separate call
    // to drawFootswitchCap at the same Place.
    drawFootswitchCap (g, p, false);
}

void drawFootswitchCap (juce::Graphics& g, Place p, bool pressed)
{
    auto radius = p (layout::footswitchCapRadius);
    auto cap = circle (p.centre, radius);

    // A pressed cap casts no shadow outwards and gets an inner one further down instead, so it
    // seems to sink into the recess.
    if (! pressed)
        dropShadow (g, cap, Colour (0xb0000000), p.pixels (2.0f), shift (p, 0.5f, 1.5f));

    g.setGradientFill (pressed ? domeGradient (p.centre, radius, Colour (0xffc4c5c7), Colour (0xff3c3d40))
                               : domeGradient (p.centre, radius, Colour (0xfff7f7f5), Colour (0xff606165)));
    g.fillPath (cap);
    turnedRings (g, p, 9.5f, layout::footswitchCapRadius - 0.5f, 0.10f, pressed ? 23 : 19);

    // The ridges are 2.8 apart, and the innermost stays just outside the flat top of radius 9
    // painted next, which would otherwise cover it.
    for (auto ridge : { 15.2f, 12.4f, 9.6f })
        strokeBevel (g, circle (p.centre, p (ridge)), p (0.7f), Colour (0x50000000), Colour (0x60ffffff));

    auto top = circle (p.centre, p (9.0f));
    g.setGradientFill (juce::ColourGradient (Colour (pressed ? 0xff9c9da0 : 0xffdcdcdc), offset (p, -6.0f, -6.0f),
                                             Colour (pressed ? 0xff58595c : 0xff8d8e91), offset (p, 6.0f, 6.0f), false));
    g.fillPath (top);
    turnedRings (g, p, 0.5f, 9.0f, 0.10f, pressed ? 29 : 31);

    if (pressed)
        innerShadow (g, cap, Colour (0xa0000000), p.pixels (4.0f), shift (p, 0.0f, 2.5f));

    // The highlight keeps its place in both states and only weakens when pressed, from alpha 144
    // to 64.
    glow (g, circle (offset (p, -5.5f, -6.5f), p (2.5f)), Colour (pressed ? 0x40ffffff : 0x90ffffff), p.pixels (3.5f));
    g.setColour (Colour (0x90000000));
    g.drawEllipse (cap.getBounds().reduced (p (0.2f)), p (0.6f));
}

//==============================================================================
void drawLedUnlit (juce::Graphics& g, Place p)
{
    auto bezel = circle (p.centre, p (layout::ledBezelRadius));
    auto lens = circle (p.centre, p (layout::ledLensRadius));

    dropShadow (g, bezel, Colour (0xd0000000), p.pixels (2.0f), shift (p, 0.5f, 1.5f));
    g.setGradientFill (domeGradient (p.centre, p (layout::ledBezelRadius), Colour (0xffe4e4e2), Colour (0xff45464a)));
    g.fillPath (bezel);
    g.setColour (Colour (0x90000000));
    g.drawEllipse (bezel.getBounds(), p (0.4f));

    g.setGradientFill (domeGradient (p.centre, p (layout::ledLensRadius), Colour (0xff5c100b), Colour (0xff160303)));
    g.fillPath (lens);
    innerShadow (g, lens, Colour (0xc0000000), p.pixels (1.5f), shift (p, 0.0f, 1.0f));
    // drawLedLens puts its highlight at the same offset, so the reflection does not jump when the
    // LED lights up.
    glow (g, circle (offset (p, -2.0f, -2.5f), p (1.3f)), Colour (0x70ffffff), p.pixels (1.0f));
}

void drawLedLens (juce::Graphics& g, Place p)
{
    auto radius = p (layout::ledLensRadius);
    auto lens = circle (p.centre, radius);

    // Light spills past the lens, so the image needs room around it. Both glows go before the
    // lens, which covers their middles. No bezel is drawn here, so the glow tints whatever lies
    // beneath.
    glow (g, circle (p.centre, radius * 1.2f), Colour (0xe0ff2a10), p.pixels (6.0f));
    glow (g, lens, Colour (0xffff6a3a), p.pixels (2.0f));

    juce::ColourGradient fill (Colour (0xfffff3dc), offset (p, -1.0f, -1.2f), Colour (0xffc80e06),
                               offset (p, -1.0f, -1.2f) + Point<float> (radius * 1.25f, 0.0f), true);
    // The orange stop falls at 0.45 * 1.25 = 0.56 of the lens radius from the bright spot, leaving
    // a pale core and a deep red rim.
    fill.addColour (0.45, Colour (0xffff5a26));
    g.setGradientFill (fill);
    g.fillPath (lens);
    glow (g, circle (offset (p, -2.0f, -2.5f), p (1.2f)), Colour (0xb0ffffff), p.pixels (1.0f));
}

//==============================================================================
juce::Path mouthCavity()
{
    juce::Path p;
    p.startNewSubPath (186.0f, 290.0f);
    // The upper edge sags between the corners: with both control points at 299 it reaches 290 +
    // 0.75 * 9 = 296.75 at x = 256, the axis of symmetry.
    p.cubicTo (220.0f, 299.0f, 292.0f, 299.0f, 326.0f, 290.0f);
    p.cubicTo (322.0f, 322.0f, 294.0f, 348.0f, 256.0f, 348.0f);
    p.cubicTo (218.0f, 348.0f, 190.0f, 322.0f, 186.0f, 290.0f);
    p.closeSubPath();
    return p;
}

juce::Path teeth()
{
    // Upper row only, hanging from the lip; the two longer ones are fangs.
    constexpr float left = 193.0f, width = 15.75f, top = 280.0f;
    // Lower ends in design y, mirrored about the middle. The row spans 193 to 319 and so shares
    // the cavity's axis at 256. The roots start at 280, above the cavity's edge, so the teeth show
    // over the lip unless clipped to the mouth.
    const float tips[] = { 304.0f, 318.0f, 309.0f, 311.5f, 311.5f, 309.0f, 318.0f, 304.0f };
    juce::Path all;

    for (int i = 0; i < 8; ++i)
    {
        // Leaves 0.6 free on each side, a gap of 1.2 between neighbours: tooth 0 ends at 208.15
        // and tooth 1 starts at 209.35.
        auto x = left + width * (float) i + 0.6f;
        auto w = width - 1.2f;
        auto tip = tips[i];
        juce::Path tooth;

        // These indices belong to the 318 entries in tips, so moving a fang means changing both.
        // Its sides run straight to 12 above the tip, then curve in to a point.
        if (i == 1 || i == 6)
        {
            tooth.startNewSubPath (x, top);
            tooth.lineTo (x + w, top);
            tooth.lineTo (x + w, tip - 12.0f);
            tooth.quadraticTo (x + w * 0.75f, tip - 2.0f, x + w * 0.5f, tip);
            tooth.quadraticTo (x + w * 0.25f, tip - 2.0f, x, tip - 12.0f);
            tooth.closeSubPath();
        }
        else
        {
            // Only the two lower corners are rounded; the roots stay square.
            tooth.addRoundedRectangle (x, top, w, tip - top, 4.0f, 4.0f, false, false, true, true);
        }

        all.addPath (tooth);
    }

    return all;
}
} // namespace parts
