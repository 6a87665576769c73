// Starts the built Standalone on the virtual screen, as a person would, and picks
// sizes from its size menu with real clicks.

#include <juce_events/juce_events.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include "StandaloneApp.h"
#include "support/VirtualScreen.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace
{
using namespace standaloneTest;


// Reads part of the root window, so the picture shows whatever is on the screen there, overlapping
// windows included. With no display or no image from X the result is a null image, whose pixels
// all read as transparent black.
juce::Image grabScreen (juce::Rectangle<int> area)
{
    // The deleter closes the connection on every return path, and unique_ptr does not call it when
    // the open gave null.
    std::unique_ptr<Display, decltype (&XCloseDisplay)> display (XOpenDisplay (nullptr), &XCloseDisplay);
    if (display == nullptr)
        return {};

    const auto screen = DefaultScreen (display.get());
    // X answers a request reaching beyond the root window with an error, which Xlib's default
    // handler turns into the end of the process. The clipped image can be smaller than asked: 512
    // wide from x = 1000 on a 1280 px screen gives 280 columns.
    area = area.getIntersection ({ 0, 0, DisplayWidth (display.get(), screen), DisplayHeight (display.get(), screen) });
    auto* xImage = XGetImage (display.get(), RootWindow (display.get(), screen), area.getX(), area.getY(),
                              (unsigned) area.getWidth(), (unsigned) area.getHeight(), AllPlanes, ZPixmap);
    if (xImage == nullptr)
        return {};

    juce::Image image (juce::Image::RGB, area.getWidth(), area.getHeight(), false);
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto pixel = XGetPixel (xImage, x, y);
            // Takes the pixel as 0xRRGGBB, the layout of a 24-bit TrueColor visual; another layout
            // would mix up the channels.
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) ((pixel >> 16) & 0xff), (juce::uint8) ((pixel >> 8) & 0xff), (juce::uint8) (pixel & 0xff)));
        }

    XDestroyImage (xImage);
    return image;
}

void saveSnapshot (const juce::Image& image, const juce::String& name)
{
    const juce::File folder (TALVE_SNAPSHOT_DIR);
    folder.createDirectory();
    auto file = folder.getChildFile (name + ".png");
    // JUCE opens an existing file for appending, so a picture left by an earlier run has to go
    // first.
    file.deleteFile();
    if (auto stream = file.createOutputStream())
        juce::PNGImageFormat().writeImageToStream (image, *stream);
}

juce::Rectangle<int> screenArea()
{
    std::unique_ptr<Display, decltype (&XCloseDisplay)> display (XOpenDisplay (nullptr), &XCloseDisplay);
    if (display == nullptr)
        return {};

    const auto screen = DefaultScreen (display.get());
    return { DisplayWidth (display.get(), screen), DisplayHeight (display.get(), screen) };
}

juce::Rectangle<int> boundsOf (const WindowGeometry& g) { return { g.x, g.y, g.width, g.height }; }

// Each channel may be 2 off, so 0x36 to 0x3a passes. The range is narrow enough to tell the
// finished menu from one still fading in.
bool isMenuGrey (juce::Colour c)
{
    return std::abs (c.getRed() - 0x38) <= 2 && std::abs (c.getGreen() - 0x38) <= 2 && std::abs (c.getBlue() - 0x38) <= 2;
}

// calibrate() has to run on a window at 100 % before any other member that takes a percentage: the
// frame fields are zero until then, and clicks and snapshots would miss the editor by the size of
// the frame.
class StandaloneSize : public StandaloneHome
{
protected:
    // Where the editor's design origin sits on screen, found from the window's frame
    // at 100 %: the frame adds the same border left, right and below, and the title
    // bar and notice bar above.
    void calibrate (const WindowGeometry& at100)
    {
        // For example, a 520 x 560 window gives border 4, top 560 - 528 - 4 = 28, frameWidth 8 and
        // frameHeight 32.
        border = (at100.width - designWidth) / 2;
        top = at100.height - designHeight - border;
        frameWidth = at100.width - designWidth;
        frameHeight = at100.height - designHeight;
    }

    // Only the design point scales; the frame keeps its size in pixels. At 150 % the point (490,
    // 508) lies 735 and 762 px from the editor's corner.
    juce::Point<int> onScreen (const WindowGeometry& window, juce::Point<float> designPoint, int percent) const
    {
        return { window.x + border + juce::roundToInt (designPoint.x * (float) percent / 100.0f),
                 window.y + top + juce::roundToInt (designPoint.y * (float) percent / 100.0f) };
    }

    // Moves without --sync, so a pointer already on the spot cannot hang it; the pause lets the
    // move arrive before the press. A failed xdotool goes unreported here and shows only in what
    // the caller checks next.
    static void clickAt (juce::Point<int> p)
    {
        run ({ "xdotool", "mousemove", juce::String (p.x), juce::String (p.y) });
        juce::Thread::sleep (150);
        run ({ "xdotool", "click", "1" });
        juce::Thread::sleep (100);
    }

    // The box ends 8 px above the design's lower edge, with 4 px of padding around rows 32 px
    // high. With three rows it is 104 high and starts at 416, so row 0 is centred at y = 436 and
    // row 2 at 500.
    static juce::Point<float> rowCentre (int index, int rows)
    {
        const auto boxHeight = rows * 32 + 8;
        return { 392.0f + 40.0f, (float) (designHeight - boxHeight - 8 + 4 + index * 32 + 16) };
    }

    juce::Image editorSnapshot (const WindowGeometry& window, int percent) const
    {
        return grabScreen ({ window.x + border, window.y + top, designWidth * percent / 100, designHeight * percent / 100 });
    }

    // Clicks the size button and waits until the menu has faded in fully, however slowly
    // the Standalone answers on a busy machine.
    bool openSizeMenu (const WindowGeometry& window, int percent) const
    {
        clickAt (onScreen (window, { 490.0f, 508.0f }, percent));
        // Two pixels below the top of a three-row box (416) and above its first row (420), so no
        // row's text or highlight is sampled. With another number of rows this point would have to
        // move.
        const auto inside = (juce::Point<float> { 432.0f, 418.0f } * (float) percent / 100.0f).roundToInt();
        return waitFor ([&]
                        { return isMenuGrey (editorSnapshot (window, percent).getPixelAt (inside.x, inside.y)); });
    }

    int border = 0, top = 0, frameWidth = 0, frameHeight = 0;
};
} // namespace

TEST_F (StandaloneSize, ChoosesAScaleFromTheMenuKeepsItAndReopensAtIt)
{
    ASSERT_TRUE (makeWindowManagerAtoms());
    WindowGeometry window;
    {
        StandaloneApp app (home);
        ASSERT_TRUE (app.start());
        ASSERT_TRUE (app.findWindow());
        window = app.settledGeometry();
        ASSERT_GE (window.width, designWidth);
        ASSERT_GE (window.height, designHeight);
        calibrate (window);
        EXPECT_FALSE (app.settingsFile().exists()) << "opening writes no settings";

        // The size button at (476, 494, 28, 28): its glyph is drawn there and nowhere around it.
        auto at100 = editorSnapshot (window, 100);
        saveSnapshot (at100, "standalone-100");
        // Counts bright pixels among the button's 28 x 28 = 784.
        auto glyphPixels = 0;
        for (int y = 494; y < 522; ++y)
            for (int x = 476; x < 504; ++x)
                glyphPixels += at100.getPixelAt (x, y).getBrightness() > 0.6f ? 1 : 0;
        EXPECT_GT (glyphPixels, 20);

        EXPECT_TRUE (openSizeMenu (window, 100));
        const auto menuShot = editorSnapshot (window, 100);
        saveSnapshot (menuShot, "standalone-100-menu");

        // Three rows (75 %, 100 %, 150 %): the box is 104 px high, 200 % does not fit 1280 x 1024.
        EXPECT_TRUE (isMenuGrey (menuShot.getPixelAt (432, 416 + 2)));
        EXPECT_TRUE (isMenuGrey (menuShot.getPixelAt (432, 416 + 101)));
        EXPECT_FALSE (isMenuGrey (menuShot.getPixelAt (432, 416 - 3)));
        // The box covers y from 416 to 519, so 413 and 522 lie just outside it.
        EXPECT_FALSE (isMenuGrey (menuShot.getPixelAt (432, 416 + 106)));

        // Row 2 is 150 %, which makes the editor 512 * 1.5 = 768 by 528 * 1.5 = 792.
        clickAt (onScreen (window, rowCentre (2, 3), 100));
        EXPECT_TRUE (waitFor ([&]
                              {
            const auto g = app.geometry();
            return g.width == 768 + frameWidth && g.height == 792 + frameHeight; }))
            << "the window holds a 768 x 792 editor";
        // Waited for separately from the resize, and before stop(), which kills the process: a
        // value not yet on disk by then would be lost to the second run.
        EXPECT_TRUE (waitFor ([&]
                              { return app.settingsFile().loadFileAsString().contains ("val=\"150\""); }))
            << app.settingsFile().loadFileAsString();

        // Growing may also have moved the window, so its position is read again before the
        // snapshot relies on it.
        window = app.settledGeometry();
        EXPECT_TRUE (screenArea().contains (boundsOf (window))) << "the grown window was kept on the screen";
        saveSnapshot (editorSnapshot (window, 150), "standalone-150");
        app.stop();
    }

    {
        // A new process on the same home folder, so the settings file is what carries the scale
        // over. The frame sizes measured in the first run still serve.
        StandaloneApp app (home);
        ASSERT_TRUE (app.start());
        ASSERT_TRUE (app.findWindow());
        window = app.settledGeometry();
        EXPECT_EQ (window.width, 768 + frameWidth);
        EXPECT_EQ (window.height, 792 + frameHeight) << "a restart opens at 150 %";
        saveSnapshot (editorSnapshot (window, 150), "standalone-150-restarted");

        // And back down to 75 % through the menu.
        ASSERT_TRUE (openSizeMenu (window, 150));
        // The menu is drawn at the current scale: row 0's centre (432, 436) is clicked at (648,
        // 654) from the editor's corner.
        clickAt (onScreen (window, rowCentre (0, 3), 150));
        EXPECT_TRUE (waitFor ([&]
                              {
            const auto g = app.geometry();
            return g.width == 384 + frameWidth && g.height == 396 + frameHeight; }));
        EXPECT_TRUE (waitFor ([&]
                              { return app.settingsFile().loadFileAsString().contains ("val=\"75\""); }));
        window = app.settledGeometry();
        saveSnapshot (editorSnapshot (window, 75), "standalone-075");
        app.stop();
    }
}

// A scale stored on a larger monitor, and no window position remembered yet: the first
// window must fit the screen, title bar and all (run on a 1024 x 768 screen).
TEST_F (StandaloneSize, OpensAStoredScaleTooLargeForTheScreenWithTheWholeWindowOnIt)
{
    const auto screen = screenArea();
    ASSERT_FALSE (screen.isEmpty());
    // At 200 % the editor alone is 528 * 2 = 1056 high. On a larger screen the stored scale might
    // fit and the test would prove nothing, so it stops here.
    ASSERT_LT (screen.getHeight(), 1056 + 72) << "a screen too small for 200 %";

    StandaloneApp app (home);
    const auto stored = juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                      "  <VALUE name=\"percent\" val=\"200\"/>\n</PROPERTIES>\n");
    // The home folder starts empty, so the settings folder has to be made before the file can be
    // written.
    app.settingsFile().getParentDirectory().createDirectory();
    ASSERT_TRUE (app.settingsFile().replaceWithText (stored, false, false, "\n"));

    ASSERT_TRUE (app.start());
    ASSERT_TRUE (app.findWindow());
    const auto window = app.settledGeometry();
    saveSnapshot (grabScreen (screen), "standalone-small-screen");

    EXPECT_TRUE (screen.contains (boundsOf (window)))
        << "window at " << window.x << ", " << window.y << ", " << window.width << " x " << window.height;
    // At 200 % the editor alone would be 1024 wide, so a narrower window, frame included, must
    // hold a smaller scale.
    EXPECT_LT (window.width, 1024) << "a size that fits was asked for";
    EXPECT_EQ (app.settingsFile().loadFileAsString(), stored) << "the stored choice stays for a larger screen";
}
