/*
 * Draws cards into off-screen images and checks both the pixels and the growth of the shadow
 * cache. paintCard renders one card with an optional clear margin, and styleWithoutShadows makes
 * both shadows transparent so that the body and outline can be judged alone. The cache outlives a
 * single test, so its size is compared before and after a step, not against a fixed count.
 */
#include "ui/look/CardPainter.h"
#include "LookTestSupport.h"

namespace
{
juce::Image paintCard (const CardStyle& style, int w, int h, int margin = 0)
{
    juce::Image image (juce::Image::ARGB, w + 2 * margin, h + 2 * margin, true);
    juce::Graphics g (image);
    drawCardPanel (g, style, juce::Rectangle<float> ((float) margin, (float) margin, (float) w, (float) h));
    return image;
}

CardStyle styleWithoutShadows()
{
    CardStyle style;
    style.shadow1.colour = style.shadow1.colour.withAlpha ((juce::uint8) 0);
    style.shadow2.colour = style.shadow2.colour.withAlpha ((juce::uint8) 0);
    return style;
}

TEST (CardPanel, ShadowlessStyleMakesNoCacheEntries)
{
    // The 311 by 97 size is used by no other test here, so a shadow made by mistake would add a
    // new entry instead of finding an old one.
    const auto before = getCardShadowCacheSize();
    paintCard (styleWithoutShadows(), 311, 97);
    EXPECT_EQ (getCardShadowCacheSize(), before);
}

TEST (CardPanel, RepaintingTheSameCardReusesItsShadows)
{
    CardStyle style;
    style.cornerRadius = 12.0f;
    paintCard (style, 203, 119);
    const auto afterFirst = getCardShadowCacheSize();
    paintCard (style, 203, 119);
    EXPECT_EQ (getCardShadowCacheSize(), afterFirst);
}

TEST (CardShadowCache, SharesImagesByRoundedKey)
{
    const auto colour = juce::Colours::black.withAlpha ((juce::uint8) 0x7A);
    // References are kept so that addresses can be compared: the same address means the same cache
    // entry. Radii 12.001 and 12.004 round to one key, while 12.02 is far enough away to get its
    // own.
    const auto& a = getCachedCardShadow (57, 33, colour, 6, 12.001f);
    const auto& b = getCachedCardShadow (57, 33, colour, 6, 12.004f);
    const auto& c = getCachedCardShadow (57, 33, colour, 6, 12.02f);
    const auto& tinyBlur = getCachedCardShadow (57, 33, colour, 0, 12.0f);
    const auto& blurTwo = getCachedCardShadow (57, 33, colour, 2, 12.0f);

    EXPECT_EQ (&a, &b);
    EXPECT_NE (&a, &c);
    EXPECT_EQ (&tinyBlur, &blurTwo); // blur radius is at least 2
}

TEST (CardShadowCache, PadsAndBlursTheShape)
{
    const auto& image = getCachedCardShadow (0, -5, juce::Colours::black, 4, 2.0f);
    const auto pad = 2 * 4 + 6;
    ASSERT_EQ (image.getWidth(), 1 + 2 * pad); // a shape never shrinks below one pixel
    ASSERT_EQ (image.getHeight(), 1 + 2 * pad);

    // The pad is 14 on each side, so this image is 68 pixels wide and the shape covers columns 14
    // to 53.
    const auto& big = getCachedCardShadow (40, 40, juce::Colours::black, 4, 0.0f);
    // Solid in the middle, soft towards the edge, empty in the corner of the pad.
    EXPECT_EQ (big.getPixelAt (big.getWidth() / 2, big.getHeight() / 2).getAlpha(), 255);
    // Column 14 is the first one of the shape, where the blur has let part of the alpha spill
    // outwards.
    const auto edge = big.getPixelAt (pad, big.getHeight() / 2).getAlpha();
    EXPECT_GT (edge, 60);
    EXPECT_LT (edge, 200);
    EXPECT_EQ (big.getPixelAt (0, 0).getAlpha(), 0);
}

TEST (StackBlur, KeepsAFlatImageFlat)
{
    juce::Image image (juce::Image::ARGB, 30, 20, true);
    image.clear (image.getBounds(), juce::Colour (0xFF336699));
    // The corners are checked because a blur that took in transparent pixels from beyond the
    // border would darken them first.
    stackBlurImage (image, 7);

    for (auto [x, y] : {std::pair{0, 0}, {15, 10}, {29, 19}})
        EXPECT_TRUE (lookTest::pixelNear (image, x, y, juce::Colour (0xFF336699), 1));
}

TEST (CardPanel, DrawsBodyOutlineAndRoundedClip)
{
    const auto image = paintCard (styleWithoutShadows(), 200, 100, 10);
    const CardStyle style;

    // Corner outside the rounded shape stays empty; the body shows in the middle.
    EXPECT_EQ (image.getPixelAt (11, 11).getAlpha(), 0);
    const auto middle = image.getPixelAt (110, 60);
    EXPECT_GT (middle.getAlpha(), 0xC0);
    EXPECT_LT (middle.getBrightness(), 0.15f);
    // The faint outline lifts the top edge above the body colour below it.
    EXPECT_GT (image.getPixelAt (110, 10).getBrightness(), image.getPixelAt (110, 14).getBrightness());
}

TEST (CardPanel, FlatCardStillDrawsBodyAndOutline)
{
    // With a margin of 4 the card covers rows 4 to 6, so row 5 is its middle.
    const auto image = paintCard (styleWithoutShadows(), 100, 3, 4);
    EXPECT_GT (image.getPixelAt (54, 5).getAlpha(), 0);
}

TEST (CardPanel, HugeNegativeSpreadStillGivesOnePixelShape)
{
    CardStyle style;
    // Taking 500 pixels off a 50 by 40 card would leave a negative size without a lower limit.
    style.shadow1.spread = -500.0f;
    style.shadow2.colour = style.shadow2.colour.withAlpha ((juce::uint8) 0);
    paintCard (style, 50, 40);
    const auto pad = 2 * style.shadow1.blurRadius + 6;
    EXPECT_EQ (
        getCachedCardShadow (1, 1, style.shadow1.colour, style.shadow1.blurRadius, style.cornerRadius).getWidth(),
        1 + 2 * pad);
}
} // namespace
