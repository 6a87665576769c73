/*
 * Paints rotary sliders by turning a picture of a knob and answers font requests with the embedded
 * faces. The constructors only fill the two pictures and load the faces. drawRotarySlider then
 * picks a picture for the slider, converts its position to an angle and has knobTransform place
 * the result. With no usable picture it hands over to the stock JUCE knob.
 */
#include "ui/look/PhatLookAndFeel.h"

#include "BinaryData.h"
#include "ui/look/ZuvFonts.h"

PhatLookAndFeel::PhatLookAndFeel()
{
    zuvFonts::preloadTypefaces();
    knobImage =
        juce::ImageCache::getFromMemory (BinaryData::KON_BRELK_OD_KNOB_png, BinaryData::KON_BRELK_OD_KNOB_pngSize);
    whiteKnobImage =
        juce::ImageCache::getFromMemory (BinaryData::BRELK_WHITE_KNOB_png, BinaryData::BRELK_WHITE_KNOB_pngSize);
}

PhatLookAndFeel::PhatLookAndFeel (juce::Image knob, juce::Image whiteKnob)
    : knobImage (std::move (knob)), whiteKnobImage (std::move (whiteKnob))
{
    zuvFonts::preloadTypefaces();
}

juce::Typeface::Ptr PhatLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    zuvFonts::preloadTypefaces();

    if (auto face = zuvFonts::pickTypeface (font))
        return face;

    return zuvFonts::getMontserratMedium();
}

juce::AffineTransform PhatLookAndFeel::knobTransform (juce::Rectangle<int> box, int imageWidth, int imageHeight,
                                                      float angle)
{
    const auto iw = (float) imageWidth, ih = (float) imageHeight;
    // The smaller ratio keeps the unrotated picture inside the box: 100x100 in a 50x80 box scales
    // by 0.5, and the spare 30 pixels of height become 15 above and 15 below.
    const auto scale = juce::jmin ((float) box.getWidth() / iw, (float) box.getHeight() / ih);

    // Rotation has to come first, because its pivot is given in unscaled image pixels.
    return juce::AffineTransform::rotation (angle, iw / 2.0f, ih / 2.0f)
        .scaled (scale)
        .translated ((float) box.getX() + ((float) box.getWidth() - iw * scale) / 2.0f,
                     (float) box.getY() + ((float) box.getHeight() - ih * scale) / 2.0f);
}

void PhatLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                        float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider)
{
    const auto wantsWhite = slider.getProperties()["knob_image"].toString() == "brelk_white";
    // A slider that asks for the white knob still gets the ordinary one when the white picture is
    // missing.
    const auto& image = wantsWhite && whiteKnobImage.isValid() ? whiteKnobImage : knobImage;

    if (image.isNull() || image.getWidth() < 1 || image.getHeight() < 1)
    {
        juce::LookAndFeel_V4::drawRotarySlider (g, x, y, width, height, sliderPos, rotaryStartAngle, rotaryEndAngle,
                                                slider);
        return;
    }

    const auto angle = rotaryStartAngle + sliderPos * (rotaryEndAngle - rotaryStartAngle);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImageTransformed (image, knobTransform ({ x, y, width, height }, image.getWidth(), image.getHeight(), angle),
                            false);
}
