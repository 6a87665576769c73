/*
 * Assembles the finished images into one picture of the whole pedal, in an on or an off state.
 * drawPreview copies the background, lays knobs and state overlays into their layout boxes, then
 * draws simple faders, meters and header boxes on top. Layout boxes are in design pixels and are
 * scaled to image pixels before drawing.
 */
#include "Preview.h"

#include "Layout.h"
#include "Painting.h"

namespace
{
constexpr float u = layout::scale;

// As the image-knob look-and-feel does: fit, centre, turn about the image centre.
void drawKnob (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> box, float position)
{
    auto pi = juce::MathConstants<float>::pi;
    // Covers 1.6 pi in all, clockwise from the lower left. Position 0.5 gives 1.2 pi + 0.8 pi = 2
    // pi, so the knob image stands upright.
    auto angle = 1.2f * pi + position * 1.6f * pi;
    auto w = (float) image.getWidth(), h = (float) image.getHeight();
    auto s = juce::jmin (box.getWidth() / w, box.getHeight() / h);
    // The turn is about the image's own centre and must come before scaling and moving, or the
    // knob would swing out of its box.
    auto t = juce::AffineTransform::rotation (angle, w * 0.5f, h * 0.5f)
                 .scaled (s)
                 .translated (box.getX() + (box.getWidth() - w * s) * 0.5f, box.getY() + (box.getHeight() - h * s) * 0.5f);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImageTransformed (image, t);
}

void drawCovering (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> box, float opacity)
{
    // Keeps the opacity from carrying over into what is drawn next.
    juce::Graphics::ScopedSaveState state (g);
    g.setOpacity (opacity);
    g.drawImage (image, box, juce::RectanglePlacement::centred);
}

void drawFader (juce::Graphics& g, juce::Rectangle<float> fader, juce::Rectangle<float> meter, float position, float level, const char* name)
{
    auto m = meter * u;
    g.setColour (juce::Colour (0xff2d2d2d));
    g.fillRoundedRectangle (m, 3.0f * u);
    auto bar = m.withTop (m.getBottom() - m.getHeight() * level);
    // The gradient is tied to the top of the meter, not of the bar, so red appears only when the
    // level comes within 24 design pixels of the top.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffc01c2c), m.getTopLeft(), juce::Colours::white, m.getTopLeft() + juce::Point<float> (0.0f, 24.0f * u), false));
    g.fillRoundedRectangle (bar, 3.0f * u);

    auto cx = (fader.getX() + 40.0f) * u;
    // Position 1 is at the top of the 176-pixel travel. Position 0.5 puts the thumb 30 + 88 = 118
    // below the fader's top.
    auto cy = (fader.getY() + 30.0f + 176.0f * (1.0f - position)) * u;
    g.setColour (juce::Colours::white);
    painting::fillCircle (g, { cx, cy }, 12.0f * u);

    g.setFont (painting::montserratBold (18.0f * u));
    g.drawText (name, juce::Rectangle<float> (fader.getX(), fader.getY() + 206.0f, 80.0f, 60.0f) * u, juce::Justification::centred);
}

void drawHeaderStandIns (juce::Graphics& g)
{
    g.setColour (juce::Colour (0xff2d2d2d));
    g.fillRoundedRectangle (juce::Rectangle<float> (134.0f, 15.0f, 244.0f, 34.0f) * u, 12.0f * u);
    g.fillRoundedRectangle (juce::Rectangle<float> (386.0f, 15.0f, 68.0f, 34.0f) * u, 12.0f * u);
    g.fillRoundedRectangle (juce::Rectangle<float> (462.0f, 15.0f, 34.0f, 34.0f) * u, 12.0f * u);
    g.setColour (juce::Colours::white);
    g.setFont (painting::montserratBold (17.0f * u));
    g.drawText ("Default", juce::Rectangle<float> (168.0f, 15.0f, 176.0f, 34.0f) * u, juce::Justification::centred);
}
} // namespace

juce::Image drawPreview (const Artwork& art, bool pedalOn)
{
    // juce::Image shares its pixels when copied, so drawing without createCopy would change
    // art.background for the caller too.
    auto image = art.background.createCopy();
    juce::Graphics g (image);

    drawKnob (g, art.knob, layout::toPixels (layout::driveKnob), pedalOn ? 0.5f : 0.0f);
    drawKnob (g, art.knob, layout::toPixels (layout::levelKnob), pedalOn ? 0.8f : 1.0f);

    if (pedalOn)
    {
        drawCovering (g, art.led, layout::toPixels (layout::led), 1.0f);
        drawCovering (g, art.modeSwitch, layout::toPixels (layout::modeSwitch), 1.0f);
    }
    else
    {
        // The background already shows the unlit state, so the off picture has room to show the
        // held footswitch, slightly see-through.
        drawCovering (g, art.footswitch, layout::toPixels (layout::footswitch), 0.85f);
    }

    drawFader (g, layout::inputFader, layout::inputMeter, 0.5f, 0.55f, "IN");
    drawFader (g, layout::outputFader, layout::outputMeter, 0.7f, 0.95f, "OUT");
    drawHeaderStandIns (g);

    g.drawImageAt (art.whiteKnob, 8, (int) ((float) layout::designHeight * u) - 136);
    return image;
}
