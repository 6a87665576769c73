/*
 * Paints a card as a stack of translucent layers and supplies the blurred shadows beneath it.
 * drawCardPanel asks drawShadowLayer for each shadow, which fetches its image from
 * getCachedCardShadow; on a miss that draws a rounded rectangle, blurs it with stackBlurImage and
 * stores it. The blur runs blurLine over the rows and then the columns. The cache is shared by all
 * callers without a lock, so calls must not overlap between threads.
 */
#include "ui/look/CardPainter.h"

#include <array>
#include <map>

namespace
{
using ShadowKey = std::array<int, 5>;

std::map<ShadowKey, juce::Image>& shadowCache()
{
    // Allocated once and never deleted, so no image is destroyed while the process's static
    // objects are being torn down.
    static auto* cache = new std::map<ShadowKey, juce::Image>();
    return *cache;
}

// The standard Stack Blur divisor tables: (sum * mul) >> shr approximates
// sum / (r + 1)^2, with mul kept in 257..512.
struct BlurTables
{
    std::array<juce::uint32, 255> mul {};
    std::array<int, 255> shr {};

    BlurTables()
    {
        for (int i = 0; i < 255; ++i)
        {
            const auto divisor = (juce::uint64) (i + 1) * (juce::uint64) (i + 1);
            int shift = 0;

            // For r = 2 the divisor is 9, and the first power of two above 2304 is 4096, so shr is
            // 12.
            while (((juce::uint64) 1 << shift) <= 256 * divisor)
                ++shift;

            shr[(size_t) i] = shift;
            // Rounded up so that a flat area keeps its value: for r = 2 mul is 456, and 255 * 9 *
            // 456 >> 12 is 255, where 455 would give 254. The excess stays below 1/256, so 255
            // cannot spill over to 256.
            mul[(size_t) i] = (juce::uint32) ((((juce::uint64) 1 << shift) + divisor - 1) / divisor);
        }
    }
};

const BlurTables& blurTables()
{
    static const BlurTables tables;
    return tables;
}

// One line of pixels (4 bytes each, `step` bytes apart), blurred in place.
void blurLine (juce::uint8* line, int length, int step, int radius)
{
    // The radius must be 0 to 254: it indexes the tables, and the stack holds 2 * 254 + 1 = 509
    // entries.
    const auto& tables = blurTables();
    const auto mul = (juce::uint64) tables.mul[(size_t) radius];
    const auto shr = tables.shr[(size_t) radius];
    const int div = 2 * radius + 1;

    std::array<std::array<juce::uint8, 4>, 509> stack;
    juce::uint64 sum[4] {}, sumIn[4] {}, sumOut[4] {};

    auto pixel = [&] (int index)
    { return line + (ptrdiff_t) std::min (index, length - 1) * step; };

    // The window's weights rise to radius + 1 at the centre and fall again, for r = 2 as 1, 2, 3,
    // 2, 1. Left of the line there are no pixels, so the first one fills that half and the centre.
    for (int i = 0; i <= radius; ++i)
        for (int c = 0; c < 4; ++c)
        {
            const auto v = line[c];
            stack[(size_t) i][(size_t) c] = v;
            sum[c] += (juce::uint64) v * (juce::uint64) (i + 1);
            sumOut[c] += v;
        }

    for (int i = 1; i <= radius; ++i)
        for (int c = 0; c < 4; ++c)
        {
            // pixel() repeats the last pixel beyond the end, so lines shorter than the radius work
            // too.
            const auto v = pixel (i)[c];
            stack[(size_t) (i + radius)][(size_t) c] = v;
            sum[c] += (juce::uint64) v * (juce::uint64) (radius + 1 - i);
            sumIn[c] += v;
        }

    int sp = radius;

    for (int x = 0; x < length; ++x)
    {
        auto* out = line + (ptrdiff_t) x * step;
        // The stack is a ring with sp at the centre pixel; this is the oldest slot, which the
        // incoming pixel takes over. For r = 2 and sp = 2 it is slot 0.
        const auto start = (size_t) ((sp + div - radius) % div);
        const auto* incoming = pixel (x + radius + 1);
        sp = (sp + 1) % div;

        for (int c = 0; c < 4; ++c)
        {
            // Written before the window moves. Reading stays ahead of writing until the last step,
            // whose update is no longer used, so blurring in place is possible.
            out[c] = (juce::uint8) ((sum[c] * mul) >> shr);
            // Moving on by one lowers the weight of the centre and everything left of it by one,
            // which is sumOut; adding sumIn below raises the pixels to the right.
            sum[c] -= sumOut[c];
            sumOut[c] -= stack[start][(size_t) c];
            stack[start][(size_t) c] = incoming[c];
            sumIn[c] += incoming[c];
            sum[c] += sumIn[c];
            // The new centre pixel changes from the rising half to the falling one.
            const auto v = stack[(size_t) sp][(size_t) c];
            sumOut[c] += v;
            sumIn[c] -= v;
        }
    }
}

void drawShadowLayer (juce::Graphics& g, const CardShadow& layer, float cornerRadius, juce::Rectangle<float> area)
{
    if (layer.colour.getAlpha() == 0)
        return;

    const auto sw = juce::jmax (1, juce::roundToInt (juce::jmax (0.0f, area.getWidth() + 2.0f * layer.spread)));
    const auto sh = juce::jmax (1, juce::roundToInt (juce::jmax (0.0f, area.getHeight() + 2.0f * layer.spread)));
    const auto& image = getCachedCardShadow (sw, sh, layer.colour, layer.blurRadius, cornerRadius);
    // Has to match the margin inside the cached image: a blur of 52 gives 110, so the image starts
    // 110 pixels before the spread shape.
    const auto pad = juce::jmax (0, 2 * layer.blurRadius) + 6;
    const auto dx = juce::roundToInt (area.getX() - layer.spread) - pad;
    const auto dy = juce::roundToInt (area.getY() - layer.spread + layer.offsetY) - pad;

    if (image.isValid())
        g.drawImageAt (image, dx, dy, true);
}
} // namespace

void stackBlurImage (juce::Image& image, int radius)
{
    const auto width = image.getWidth();
    const auto height = image.getHeight();
    // Keeps blurLine within its tables and its fixed stack.
    radius = juce::jlimit (1, 254, radius);

    if (width < 1 || height < 1)
        return;

    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);

    for (int y = 0; y < height; ++y)
        blurLine (data.getLinePointer (y), width, data.pixelStride, radius);

    for (int x = 0; x < width; ++x)
        blurLine (data.getPixelPointer (x, 0), height, data.lineStride, radius);
}

const juce::Image& getCachedCardShadow (int width, int height, juce::Colour colour, int blurRadius, float cornerRadius)
{
    const auto w = juce::jmax (1, width);
    const auto h = juce::jmax (1, height);
    const auto r = juce::jmax (2, blurRadius);
    // Built from the limited values, so sizes 0 and 1 share an entry. Corner radii count in
    // hundredths: 18.0 becomes 1800.
    const ShadowKey key { w, h, juce::roundToInt (cornerRadius * 100.0f), r, (int) colour.getARGB() };

    auto& cache = shadowCache();

    if (auto found = cache.find (key); found != cache.end())
        return found->second;

    // The blur reaches r pixels outwards, so this margin leaves room for all of it.
    const auto pad = 2 * r + 6;
    juce::Image image (juce::Image::ARGB, w + 2 * pad, h + 2 * pad, true);

    {
        // The context ends with this block, so drawing is finished before the blur reads the
        // pixels.
        juce::Graphics g (image);
        g.setColour (colour);
        g.fillRoundedRectangle ((float) pad, (float) pad, (float) w, (float) h, cornerRadius);
    }

    stackBlurImage (image, juce::jmin (254, r));
    // Map entries do not move when others are added and none is removed, so the returned reference
    // stays valid.
    return cache.emplace (key, std::move (image)).first->second;
}

size_t getCardShadowCacheSize() { return shadowCache().size(); }

void drawCardPanel (juce::Graphics& g, const CardStyle& style, juce::Rectangle<float> area)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();

    juce::Path card;
    card.addRoundedRectangle (area, style.cornerRadius);

    g.saveState();
    // Clips the shadows too, so they show only through the translucent body, and trims the square
    // corners of the sheen and shade below.
    g.reduceClipRegion (card);

    drawShadowLayer (g, style.shadow1, style.cornerRadius, area);
    drawShadowLayer (g, style.shadow2, style.cornerRadius, area);

    g.setGradientFill (juce::ColourGradient (style.bodyTop, x, y, style.bodyBottom, x, y + h, false));
    g.fillRoundedRectangle (area, style.cornerRadius);

    const auto ix = x + 1.5f, iy = y + 1.5f;
    const auto iw = juce::jmax (0.0f, w - 3.0f), ih = juce::jmax (0.0f, h - 3.0f);
    const auto cx = ix + iw / 2.0f;

    const auto sheenH = juce::jmin (ih, 0.46f * h);
    g.setGradientFill (
        juce::ColourGradient (style.sheen, cx, iy, style.sheen.withAlpha ((juce::uint8) 0), cx, iy + sheenH, false));
    g.fillRect (juce::Rectangle<float> (ix, iy, iw, sheenH));

    // At a height of 100 the sheen covers 1.5 to 47.5 and the shade 46.5 to 98.5, so they overlap
    // by one pixel, where both are almost clear.
    const auto shadeH = juce::jmin (ih, 0.52f * h);
    const auto top = iy + ih - shadeH;
    g.setGradientFill (
        juce::ColourGradient (style.shade.withAlpha ((juce::uint8) 0), cx, top, style.shade, cx, top + shadeH, false));
    g.fillRect (juce::Rectangle<float> (ix, top, iw, shadeH));

    g.setColour (style.outline);
    g.drawRoundedRectangle (x + 0.5f, y + 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f),
                            style.cornerRadius, style.outlineWidth);

    g.restoreState();
}
