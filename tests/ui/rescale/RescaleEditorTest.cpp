/*
 * Tests the wrapper that shows a plugin editor at a chosen scale: what it forwards to the editor
 * inside, its opening size, how the host's size is read, how sharply it draws and how its size
 * button behaves under a dialog. The wrapper owns the content editor, and some tests keep a plain
 * pointer or reference to inspect it. Screen facts come from a FakeScreen fed by shared state,
 * which is filled before a wrapper is built. Pumping the message loop gives timed effects their
 * time.
 */
#include "ui/rescale/RescaleEditor.h"
#include "../dialogs/FadeWait.h"
#include "RescaleTestSupport.h"
#include "core/BrelkTalveAudioProcessor.h"
#include "support/VirtualScreen.h"
#include "ui/editor/BrelkTalveAudioProcessorEditor.h"
#include "ui/look/LookTestSupport.h"

using namespace rescaleTest;

namespace
{
struct NoMenus : juce::AudioProcessorEditorHostContext
{
    std::unique_ptr<juce::HostProvidedContextMenu> getContextMenuForParameter (const juce::AudioProcessorParameter*) const override
    {
        return {};
    }
};

class RescaleEditor : public ::testing::Test
{
protected:
    // Removes the whole folder that holds the settings file, before and after a test, so that a
    // stored size cannot reach the next test.
    void SetUp() override { settingsFile().getParentDirectory().deleteRecursively(); }
    void TearDown() override { settingsFile().getParentDirectory().deleteRecursively(); }

    std::unique_ptr<zuvRescale::Editor> makeWrapper (std::unique_ptr<juce::AudioProcessorEditor> content)
    {
        // Set first, so that 200 % fits while the wrapper is being built. The screen shares state
        // with the fixture, so a test can still change it later.
        state->displays = std::vector { displayHolding (200) };
        return std::make_unique<zuvRescale::Editor> (processor, std::move (content), "TALVE",
                                                     juce::Font (juce::FontOptions (18.0f)),
                                                     std::make_unique<FakeScreen> (state));
    }

    QuietProcessor processor;
    std::shared_ptr<ScreenState> state = std::make_shared<ScreenState>();
};
} // namespace

TEST_F (RescaleEditor, ForwardsWhatTheHostAsksOfTheRealEditor)
{
    auto content = std::make_unique<DesignEditor> (processor);
    // Taken before the move: from then on the wrapper owns the editor, and the pointer is good
    // only while the wrapper lives.
    auto* editor = content.get();
    auto wrapper = makeWrapper (std::move (content));

    wrapper->setControlHighlight ({ 3, true, juce::Colours::red });
    EXPECT_EQ (editor->lastHighlight, 3);
    EXPECT_EQ (wrapper->getControlParameterIndex (*editor), 7);
    EXPECT_TRUE (wrapper->supportsHostMIDIControllerPresence (true));
    EXPECT_EQ (editor->lastMidiPresence, std::optional<bool> (true));

    NoMenus context;
    wrapper->setHostContext (&context);
    // Lets queued and timed work run; 450 ms covers the 200 ms named below more than twice.
    pumpMessages (450);
    EXPECT_EQ (editor->getHostContext(), &context) << "the host context reaches the real editor within 200 ms";
}

TEST_F (RescaleEditor, OpensAtTheStoredSize)
{
    // Stored before the wrapper is made, which then opens at 75 %: 512 x 0.75 = 384 and 528 x 0.75
    // = 396.
    storeSettingsText (propertiesXml ("75"));
    auto wrapper = makeWrapper (std::make_unique<DesignEditor> (processor));
    EXPECT_EQ (wrapper->getWidth(), 384);
    EXPECT_EQ (wrapper->getHeight(), 396);
    EXPECT_EQ (wrapper->getSurface().getBounds(), wrapper->getLocalBounds());
}

TEST_F (RescaleEditor, ReadsTheHostSizeBelowAStandaloneNoticeBar)
{
    struct Case
    {
        const char* name;
        bool barShown;
        int holderWidth, holderExtraHeight, wrapperWidth;
        int expected;
    };
    // The wrapper is 528 high throughout. A 30 pixel bar in a 558 high holder leaves 528, which is
    // 100 %. With 60 extra pixels the bar leaves 558, and with a hidden bar the 30 extra stay
    // unexplained; both read 0, for no known scale. One pixel of extra holder width is tolerated,
    // but a wrapper 511 wide is not.
    const Case cases[] = {
        { "under the notice bar", true, 512, 30, 512, 100 },
        { "no bar", false, 512, 0, 512, 100 },
        { "one pixel of slack", true, 513, 30, 512, 100 },
        { "holder taller than the bar explains", true, 512, 60, 512, 0 },
        { "hidden bar does not count", false, 512, 30, 512, 0 },
        { "wrapper not at a scale", true, 511, 30, 511, 0 },
    };

    ASSERT_TRUE (makeWindowManagerAtoms());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto wrapper = makeWrapper (std::make_unique<DesignEditor> (processor));
        // Both timers are stopped so that no periodic work interferes with the bounds set by hand.
        wrapper->getSurface().stopTimer();
        wrapper->stopTimer();

        juce::Component holder, bar;
        holder.addChildComponent (bar);
        holder.addAndMakeVisible (*wrapper);
        bar.setVisible (c.barShown);
        holder.setSize (c.holderWidth, 528 + c.holderExtraHeight);
        bar.setBounds (0, 0, c.holderWidth, 30);
        wrapper->setBounds (0, c.holderExtraHeight, c.wrapperWidth, 528);
        holder.addToDesktop (0);
        holder.setVisible (true);

        EXPECT_EQ (zuvRescale::readHostScaleFromHierarchy (wrapper->getSurface(), 512, 528), c.expected);

        holder.removeFromDesktop();
        // The wrapper belongs to the unique_ptr, not to the holder, so it is taken out before the
        // two are destroyed at the end of the pass.
        holder.removeChildComponent (wrapper.get());
    }
}

TEST_F (RescaleEditor, DrawsTheEditorCrisplyAtEverySize)
{
    BrelkTalveAudioProcessor talve;
    state->displays = std::vector { displayHolding (200) };

    for (const auto percent : zuvRescale::offeredScales)
    {
        SCOPED_TRACE (percent);
        auto wrapper = std::make_unique<zuvRescale::Editor> (
            talve, std::make_unique<BrelkTalveAudioProcessorEditor> (talve), "TALVE",
            juce::Font (juce::FontOptions (18.0f)), std::make_unique<FakeScreen> (state));
        wrapper->getSurface().setScale (percent, false);
        ASSERT_EQ (wrapper->getBounds().getWidth(), zuvRescale::scaledSize (512, percent));
        ASSERT_EQ (wrapper->getBounds().getHeight(), zuvRescale::scaledSize (528, percent));

        const auto image = wrapper->createComponentSnapshot (wrapper->getLocalBounds());
        lookTest::saveToGallery ("rescale-" + juce::String (percent).paddedLeft ('0', 3), image);

        // The size button's top-left arrow sits in the same spot of the design at every size.
        const auto s = (float) percent / 100.0f;
        // The design point is (483.5, 501.5). At 200 % it becomes (967, 1003); at 100 % the casts
        // below truncate it to (483, 501).
        const auto corner = juce::Point<float> (476.0f + 7.5f, 494.0f + 7.5f) * s;
        EXPECT_GT (image.getPixelAt ((int) corner.x, (int) corner.y).getBrightness(), 0.5f);
    }
}

namespace
{
// Detail finer than two pixels: what each 2 x 2 block loses when it is averaged.
// Zero for an image scaled up by pixel doubling, small for a smoothly scaled one.
double fineDetail (const juce::Image& image, juce::Rectangle<int> area)
{
    // The plain mean of red, green and blue, from 0 to 255; alpha is ignored.
    auto level = [&image] (int x, int y)
    {
        const auto c = image.getPixelAt (x, y);
        return ((double) c.getRed() + (double) c.getGreen() + (double) c.getBlue()) / 3.0;
    };

    double sum = 0.0;
    // Clearing the lowest bit starts the blocks on even pixels, so 33 becomes 32, in step with the
    // blocks that pixel doubling makes. An odd row or column left over at the far edge is skipped.
    for (int y = area.getY() & ~1; y + 1 < area.getBottom(); y += 2)
        for (int x = area.getX() & ~1; x + 1 < area.getRight(); x += 2)
        {
            // Levels of 10, 10, 20 and 20 have the mean 15 and add 4 x 25 = 100 to the sum; four
            // equal levels add 0.
            const double block[] = { level (x, y), level (x + 1, y), level (x, y + 1), level (x + 1, y + 1) };
            const auto mean = (block[0] + block[1] + block[2] + block[3]) / 4.0;
            for (auto v : block)
                sum += (v - mean) * (v - mean);
        }
    return sum;
}
} // namespace

// At 200 % the preset name and the knob's scale are drawn anew, not the 100 % picture
// blown up: they hold clearly more detail than that picture scaled up smoothly.
TEST_F (RescaleEditor, DrawsFineDetailAtTwiceTheSizeNotAnEnlargedPicture)
{
    BrelkTalveAudioProcessor talve;
    state->displays = std::vector { displayHolding (200) };

    auto render = [&] (int percent)
    {
        auto wrapper = std::make_unique<zuvRescale::Editor> (
            talve, std::make_unique<BrelkTalveAudioProcessorEditor> (talve), "TALVE",
            juce::Font (juce::FontOptions (18.0f)), std::make_unique<FakeScreen> (state));
        wrapper->getSurface().setScale (percent, false);
        return wrapper->createComponentSnapshot (wrapper->getLocalBounds());
    };

    const auto atTwice = render (200);
    // Brings the 512 x 528 picture to 1024 x 1056, so that both images can be measured over the
    // same area.
    const auto enlarged = render (100).rescaled (atTwice.getWidth(), atTwice.getHeight(), juce::Graphics::highResamplingQuality);
    lookTest::saveToGallery ("rescale-200-detail", atTwice);
    lookTest::saveToGallery ("rescale-100-enlarged", enlarged);

    // Not shown or wrapped: it only supplies the controls' bounds in unscaled design pixels.
    const BrelkTalveAudioProcessorEditor design (talve);
    struct Region
    {
        const char* name;
        juce::Rectangle<int> area; // in design pixels
    };

    for (const auto& r : { Region { "preset name", design.presetNameButton.getBounds() },
                           Region { "drive knob and its scale", design.driveKnob.getBounds().expanded (16) } })
    {
        // Doubles position and size. The edges come out even, so fineDetail neither shifts nor
        // clips the area.
        const auto area = r.area * 2;
        const auto sharp = fineDetail (atTwice, area), soft = fineDetail (enlarged, area);
        EXPECT_GT (sharp, 2.0 * soft) << r.name << ": " << sharp << " against " << soft;
    }
}

TEST_F (RescaleEditor, SizeButtonGoesQuietAndDarkUnderADialog)
{
    ASSERT_TRUE (makeWindowManagerAtoms());
    BrelkTalveAudioProcessor talve;
    state->displays = std::vector { displayHolding (200) };

    for (const auto percent : { 100, 200 })
    {
        SCOPED_TRACE (percent);
        auto content = std::make_unique<BrelkTalveAudioProcessorEditor> (talve);
        auto& editor = *content;
        auto wrapper = std::make_unique<zuvRescale::Editor> (talve, std::move (content), "TALVE",
                                                             juce::Font (juce::FontOptions (18.0f)),
                                                             std::make_unique<FakeScreen> (state));
        wrapper->getSurface().setScale (percent, false);
        wrapper->setTopLeftPosition (40, 40);
        wrapper->addToDesktop (0);
        wrapper->setVisible (true);
        pumpMessages (50);

        auto& button = wrapper->getSurface().getResizeButton();
        const auto s = (float) percent / 100.0f;
        const auto stroke = (juce::Point<float> (476.0f + 7.5f, 494.0f + 7.5f) * s).toInt();
        const auto overButton = wrapper->getLocalPoint (&button, button.getLocalBounds().getCentre()).toFloat();
        // Moves the real pointer and also hands the same position to the window as a mouse event,
        // then returns the picture once the glow has settled. The position is in wrapper
        // coordinates, which serve for the window too because the wrapper is itself the desktop
        // window.
        auto moveTo = [&] (juce::Point<float> at)
        {
            const auto onScreen = wrapper->localPointToGlobal (at).roundToInt();
            warpPointerTo (onScreen.x, onScreen.y);
            wrapper->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, {},
                                                  juce::MouseInputSource::defaultPressure,
                                                  juce::MouseInputSource::defaultOrientation,
                                                  juce::Time::currentTimeMillis());
            pumpMessages (350); // the 250 ms glow
            return wrapper->createComponentSnapshot (wrapper->getLocalBounds());
        };
        const auto away = juce::Point<float> (150.0f, 300.0f) * s;

        const auto calm = moveTo (away).getPixelAt (stroke.x, stroke.y);
        const auto lit = moveTo (overButton).getPixelAt (stroke.x, stroke.y);
        // Without this check, the zero glow expected under the dialog could also come from a hover
        // that never works.
        ASSERT_GT (lit.getBrightness(), calm.getBrightness() + 0.05f) << "hover brightens a free button";

        editor.showConfirmModal ("Title", "A dialog over the editor.", "OK", "Cancel", {});
        // The pointer leaves first, so the glow can fade out and the next move enters the button
        // anew with the dialog open.
        moveTo (away);
        dialogTest::settleFades (50);
        const auto blocked = moveTo (overButton);
        lookTest::saveToGallery ("size-button-under-dialog-" + juce::String (percent), blocked);

        // No glow, and the glyph keeps only the light the dialog leaves the editor (0.45).
        EXPECT_FLOAT_EQ (button.hoverValue, 0.0f);
        const auto glyph = blocked.getPixelAt (stroke.x, stroke.y);
        // A calm level of 200 should read about 90 under the dialog, give or take 8.
        for (auto [now, free] : { std::pair { glyph.getRed(), calm.getRed() }, { glyph.getGreen(), calm.getGreen() }, { glyph.getBlue(), calm.getBlue() } })
            EXPECT_NEAR ((float) now, (float) free * 0.45f, 8.0f) << glyph.toDisplayString (false);

        // Destroyed before the pump, so that messages left by the closing window are handled
        // before the next size opens.
        wrapper.reset();
        pumpMessages (30);
    }
}
