/*
 * Draws the separate images that go over the background when a control changes, each on its own
 * canvas. Those tied to a control take their size from its box in Layout and draw around the
 * centre, using the same part shapes as the background so that both line up. The white knob stands
 * apart, with a fixed size in pixels.
 */
#include "Overlays.h"

#include "Layout.h"
#include "Painting.h"
#include "Parts.h"

using namespace painting;
using juce::Colour;
using juce::Point;

namespace
{
constexpr float u = layout::scale;

// The cast drops fractions, so a box must come to whole pixels to fit exactly; the 80 unit boxes
// give 160.
juce::Image canvasFor (juce::Rectangle<float> designBox)
{
    auto size = layout::toPixels (designBox);
    return makeCanvas ((int) size.getWidth(), (int) size.getHeight());
}

parts::Place centreOf (const juce::Image& image)
{
    return { { (float) image.getWidth() * 0.5f, (float) image.getHeight() * 0.5f }, u };
}

// Light from a point that fades to nothing before `reach`.
void fillLight (juce::Graphics& g, const juce::Path& area, Point<float> centre, float reach, Colour colour)
{
    // Fades to the same colour at zero alpha, so the hue holds to the end. The extra stop makes
    // the light drop quickly at first: an alpha of 160 is down to 72 at 40% of the reach.
    juce::ColourGradient light (colour, centre, colour.withAlpha (0.0f), centre + Point<float> (reach, 0.0f), true);
    light.addColour (0.4, colour.withMultipliedAlpha (0.45f));
    g.setGradientFill (light);
    g.fillPath (area);
}
} // namespace

juce::Image drawLitLed()
{
    auto image = canvasFor (layout::led);
    juce::Graphics g (image);
    auto place = centreOf (image);
    // Maps design coordinates relative to the LED box's corner, so the mouth falls where the
    // background has it.
    auto toImage = parts::designToImage (layout::led.getPosition(), u);

    auto cavity = parts::mouthCavity();
    cavity.applyTransform (toImage);
    auto teeth = parts::teeth();
    teeth.applyTransform (toImage);

    juce::Path everything;
    everything.addRectangle (image.getBounds().toFloat());
    juce::Path outside (everything);
    outside.addPath (cavity);
    // With the even-odd rule the cavity, lying inside the rectangle, counts twice and becomes a
    // hole. The weak outer glow thus skips the opening, which gets its own stronger light below.
    outside.setUsingNonZeroWinding (false);

    // The glow must be gone before the edge of the box, or the box would show.
    fillLight (g, outside, place.centre, 37.0f * u, Colour (0x30ff2a10));

    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (cavity);
        fillLight (g, cavity, place.centre, 36.0f * u, Colour (0xa0ff2410));
        // Centred 4 units lower, yet 4 + 30 = 34 still ends inside the box's half height of 40.
        fillLight (g, teeth, place.centre + Point<float> (0.0f, 4.0f * u), 30.0f * u, Colour (0x90ff4a28));
    }

    parts::drawLedLens (g, place);
    dither (image, image.getBounds(), 0x1edu);
    return image;
}

juce::Image drawFootswitchDown()
{
    auto image = canvasFor (layout::footswitch);
    juce::Graphics g (image);
    parts::drawFootswitchCap (g, centreOf (image), true);
    return image;
}

juce::Image drawKnobPointer()
{
    // Both big knobs have boxes of the same size, so this one image fits either.
    auto image = canvasFor (layout::driveKnob);
    juce::Graphics g (image);
    parts::drawKnobPointer (g, centreOf (image));
    return image;
}

juce::Image drawSwitchUp()
{
    auto image = canvasFor (layout::modeSwitch);
    juce::Graphics g (image);
    parts::drawToggle (g, centreOf (image), true, false);
    return image;
}

juce::Image drawWhiteKnob()
{
    auto image = makeCanvas (128, 128);
    juce::Graphics g (image);
    auto centre = Point<float> (64.0f, 64.0f);
    // Leaves 6 pixels to the edge of the canvas, as much as the shadow's radius of 4 plus its drop
    // of 2.
    constexpr float radius = 58.0f;
    auto disc = circle (centre, radius);

    dropShadow (g, disc, Colour (0x80000000), 4, { 0, 2 });
    g.setGradientFill (juce::ColourGradient (Colour (0xfff1f2f3), { 0.0f, centre.y - radius }, Colour (0xffcdced0), { 0.0f, centre.y + radius }, false));
    g.fillPath (disc);

    // A flat face inside a rounded edge.
    auto face = circle (centre, radius * 0.86f);
    // Runs from darker to lighter, against the disc's gradient, which is what sets the face off
    // from the rim.
    g.setGradientFill (juce::ColourGradient (Colour (0xffdcdddf), { 0.0f, centre.y - radius }, Colour (0xfff3f4f5), { 0.0f, centre.y + radius }, false));
    g.fillPath (face);
    g.setColour (Colour (0x18000000));
    g.drawEllipse (face.getBounds(), 1.0f);
    innerShadow (g, disc, Colour (0x80ffffff), 2, { 0, 2 });
    innerShadow (g, disc, Colour (0x38000000), 3, { 0, -2 });
    g.setColour (Colour (0x50000000));
    g.drawEllipse (disc.getBounds(), 1.0f);

    // Same proportions as the small vector knobs.
    auto dot = circle (centre + Point<float> (0.0f, -0.625f * radius), 0.125f * radius);
    g.setColour (Colour (0xff2d2d2d));
    g.fillPath (dot);
    innerShadow (g, dot, Colour (0xa0000000), 2, { 0, 1 });
    return image;
}
