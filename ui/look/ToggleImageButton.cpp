/*
 * Draws a toggle from up to two pictures and two captions. paintButton asks chooseImage for the
 * picture, stretches it with coverTransform and writes the caption on top. When there is no
 * picture to draw it stops early, so the caption is left out as well.
 */
#include "ui/look/ToggleImageButton.h"

#include "ui/look/ZuvFonts.h"

namespace
{
const juce::Font& captionFont()
{
    static const juce::Font font (zuvFonts::makeMontserrat (12.0f));
    return font;
}
} // namespace

ToggleImageButton::ToggleImageButton (const juce::String& name)
    : juce::Button (name)
{
}

juce::Image ToggleImageButton::chooseImage() const
{
    const auto on = getToggleState();
    const auto& own = on ? onImage : offImage;

    if (own.isValid())
        return own;

    // Unless noFallbackImage is set, a state without its own picture borrows the other state's.
    if (noFallbackImage)
        return {};

    return on ? offImage : onImage;
}

juce::AffineTransform ToggleImageButton::coverTransform (int width, int height, int imageWidth, int imageHeight)
{
    // The larger ratio leaves no gap: a 50x50 picture on a 100x40 button scales by 2 and is
    // shifted up 30, so top and bottom are cut off. Image sizes must not be zero, which
    // paintButton ensures by testing the image first.
    const auto scale = juce::jmax ((float) width / (float) imageWidth, (float) height / (float) imageHeight);
    return juce::AffineTransform::scale (scale).translated (((float) width - (float) imageWidth * scale) / 2.0f,
                                                            ((float) height - (float) imageHeight * scale) / 2.0f);
}

void ToggleImageButton::paintButton (juce::Graphics& g, bool, bool down)
{
    if (drawOnlyWhileDown && ! down)
        return;

    const auto image = chooseImage();

    if (! image.isValid())
        return;

    g.setOpacity (down ? 0.85f : 1.0f);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImageTransformed (image, coverTransform (getWidth(), getHeight(), image.getWidth(), image.getHeight()));

    const auto& caption = getToggleState() ? onCaption : offCaption;

    if (caption.isNotEmpty())
    {
        g.setOpacity (1.0f);
        g.setColour (juce::Colours::white);
        g.setFont (captionFont());
        g.drawText (caption, getLocalBounds(), juce::Justification::centred, false);
    }
}
