/*
 * Builds the shared effects of the artwork from JUCE's drawing calls. dropShadow is the base: glow
 * calls it with no offset, and innerShadow calls it on an inverted shape under a clip. Fonts are
 * read from disk on first use and kept for the rest of the run, and a font file that cannot be
 * read ends the program.
 */
#include "Painting.h"

#include "Noise.h"

namespace painting
{
juce::Image makeCanvas (int width, int height)
{
    return juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
}

void dropShadow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, int radius, juce::Point<int> offset)
{
    juce::DropShadow (colour, radius, offset).drawForPath (g, shape);
}

void innerShadow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, int radius, juce::Point<int> offset)
{
    // The frame must reach past the blur and the offset, or its own outer edge would cast a shadow
    // into the shape. Radius 3 with offset (0, 4) gives 9 + 0 + 4 + 4 = 17 pixels.
    auto margin = (float) (radius * 3 + std::abs (offset.x) + std::abs (offset.y) + 4);
    juce::Path outside;
    outside.addRectangle (shape.getBounds().expanded (margin));
    outside.addPath (shape);
    // Even-odd filling turns the shape into a hole in the frame, so the shadow falls inwards from
    // the hole's edge.
    outside.setUsingNonZeroWinding (false);

    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (shape);
    dropShadow (g, outside, colour, radius, offset);
}

void glow (juce::Graphics& g, const juce::Path& shape, juce::Colour colour, int radius)
{
    dropShadow (g, shape, colour, radius, {});
}

void fillWithTexture (juce::Graphics& g, const juce::Path& shape, const juce::Image& texture, float opacity)
{
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (shape);
    g.setOpacity (opacity);
    // The texture is anchored to the context's origin, not to the shape, and is not stretched, so
    // neighbouring shapes show one continuous pattern.
    g.drawImageAt (texture, 0, 0);
}

juce::Path circle (juce::Point<float> centre, float radius)
{
    juce::Path p;
    p.addEllipse (centre.x - radius, centre.y - radius, radius * 2.0f, radius * 2.0f);
    return p;
}

void fillCircle (juce::Graphics& g, juce::Point<float> centre, float radius)
{
    g.fillEllipse (centre.x - radius, centre.y - radius, radius * 2.0f, radius * 2.0f);
}

juce::ColourGradient domeGradient (juce::Point<float> centre, float radius, juce::Colour light, juce::Colour dark)
{
    auto spot = centre + juce::Point<float> (-0.35f * radius, -0.45f * radius);
    // With radius 100 the spot lies 57 from the centre and the gradient ends 145 from the spot, so
    // the far rim, at 157, is fully dark.
    return juce::ColourGradient (light, spot, dark, spot + juce::Point<float> (1.45f * radius, 0.0f), true);
}

juce::Path textOutline (const juce::Font& font, const juce::String& text, juce::Point<float> centre)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    juce::Path p;
    glyphs.createPath (p);
    auto bounds = p.getBounds();
    // Centres the ink itself rather than the font's line height, so letters without descenders do
    // not sit too high.
    p.applyTransform (juce::AffineTransform::translation (centre - bounds.getCentre()));
    return p;
}

void dither (juce::Image& image, juce::Rectangle<int> area, uint32_t seed)
{
    ValueNoise noise (seed);
    area = area.getIntersection (image.getBounds());
    juce::Image::BitmapData data (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(), juce::Image::BitmapData::readWrite);

    for (int y = 0; y < area.getHeight(); ++y)
    {
        for (int x = 0; x < area.getWidth(); ++x)
        {
            auto* p = reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y));
            auto alpha = (int) p->getAlpha();

            if (alpha == 0)
                continue;

            // Premultiplied: a colour channel may never exceed alpha.
            auto step = [&] (juce::uint8 c, int salt) {
                // Three noise columns per pixel let the channels move independently: pixel 2 reads
                // columns 6, 7 and 8. A cell of 0.5 gives 1 - 1 = 0, one of 0.9 gives 2 - 1 = 1.
                auto d = (int) (noise.cell (x * 3 + salt, y) * 3.0f) - 1;
                return (juce::uint8) juce::jlimit (0, alpha, (int) c + d);
            };

            p->setARGB ((juce::uint8) alpha, step (p->getRed(), 0), step (p->getGreen(), 1), step (p->getBlue(), 2));
        }
    }
}

namespace
{
juce::Typeface::Ptr loadTypeface (const char* fileName)
{
    juce::MemoryBlock data;
    auto file = juce::File (IMAGEGEN_FONTS_DIR).getChildFile (fileName);

    if (! file.loadFileAsData (data))
    {
        std::fprintf (stderr, "imagegen: cannot read %s\n", file.getFullPathName().toRawUTF8());
        std::exit (1);
    }

    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}

juce::Font fontFrom (const juce::Typeface::Ptr& typeface, float height)
{
    return juce::Font (juce::FontOptions (typeface).withHeight (height));
}
} // namespace

juce::Font jostBlack (float height)
{
    static auto typeface = loadTypeface ("JostBlack.ttf");
    return fontFrom (typeface, height);
}

juce::Font montserratBold (float height)
{
    static auto typeface = loadTypeface ("MontserratBold.ttf");
    return fontFrom (typeface, height);
}
} // namespace painting
