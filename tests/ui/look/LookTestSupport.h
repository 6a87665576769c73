/*
 * Shared helpers for the look tests: a clock moved by hand, made-up mouse and wheel events,
 * rendering into an image and colour comparison with a tolerance. Tests pass the events straight
 * to a component's handlers, so neither a window nor a real mouse takes part. Everything is inline
 * because several test files include this header.
 */
#pragma once

#include "ui/look/Animation.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

namespace lookTest
{
// A clock the test moves by hand, so animation steps are exact.
struct ManualClock
{
    // Starts well above zero, so a recorded time cannot be mistaken for a field that was reset to
    // 0.
    juce::uint32 now = 100000;

    zuvAnim::Clock function()
    {
        // Captures the address of this clock, so the clock must outlive the control that uses the
        // function and must not be moved meanwhile.
        return [this]
        { return now; };
    }

    void advance (juce::uint32 ms) { now += ms; }
};

// The position is relative to c, which is both the event's component and its original one. The
// down position defaults to the origin, so tests that measure a drag have to pass it.
inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> position,
                                 juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier,
                                 juce::Point<float> downPosition = {}, int clicks = 1, bool dragged = false)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c, now, downPosition,
                             now, clicks, dragged);
}

inline juce::MouseWheelDetails wheel (float deltaY, bool reversed = false)
{
    juce::MouseWheelDetails details {};
    details.deltaX = 0.0f;
    details.deltaY = deltaY;
    details.isReversed = reversed;
    details.isSmooth = false;
    details.isInertial = false;
    return details;
}

// Paints a component into an image, `scale` pixels per point.
inline juce::Image render (juce::Component& c, int scale = 1)
{
    // JUCE cannot make a usable image with a side of 0, so an unsized component still gets one
    // pixel.
    juce::Image image (juce::Image::ARGB, juce::jmax (1, c.getWidth() * scale), juce::jmax (1, c.getHeight() * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale ((float) scale));
    // The true makes JUCE ignore the component's own alpha, so it is painted at full strength.
    c.paintEntireComponent (g, true);
    return image;
}

// Channels of two colours within a tolerance, for anti-aliased edges and blends.
inline ::testing::AssertionResult near (juce::Colour actual, juce::Colour expected, int tolerance = 3)
{
    auto within = [tolerance] (int a, int b)
    { return std::abs (a - b) <= tolerance; };

    if (within (actual.getAlpha(), expected.getAlpha()) && within (actual.getRed(), expected.getRed()) && within (actual.getGreen(), expected.getGreen()) && within (actual.getBlue(), expected.getBlue()))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "got " << actual.toDisplayString (true) << ", expected "
                                         << expected.toDisplayString (true);
}

inline ::testing::AssertionResult pixelNear (const juce::Image& image, int x, int y, juce::Colour expected,
                                             int tolerance = 3)
{
    // Adds the position only on failure, as a passing result has no message to show.
    auto result = near (image.getPixelAt (x, y), expected, tolerance);

    if (! result)
        result << " at (" << x << ", " << y << ")";

    return result;
}

inline juce::File galleryFolder()
{
    // The build has to define this macro for each source that includes the header, since an inline
    // function is compiled in all of them.
    const juce::File folder (TALVE_GALLERY_DIR);
    folder.createDirectory();
    return folder;
}

// Writes a rendering for a person to look at.
inline void saveToGallery (const juce::String& name, const juce::Image& image)
{
    auto file = galleryFolder().getChildFile (name + ".png");
    // JUCE opens an existing file for appending, so without the delete a second run would write
    // behind the old picture.
    file.deleteFile();

    if (auto stream = file.createOutputStream())
        juce::PNGImageFormat().writeImageToStream (image, *stream);
}
} // namespace lookTest
