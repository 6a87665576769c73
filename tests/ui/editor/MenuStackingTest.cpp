// One menu at a time over the editor: the size menu belongs to the scaling wrapper, the
// preset menu to the editor inside it; opening either takes the other away. The plug-in's
// own editor in a real window, driven through its peer.

#include "EditorWindow.h"
#include "support/TempFolder.h"
#include "support/VirtualScreen.h"
#include "ui/rescale/RescaleEditor.h"

#include <gtest/gtest.h>

namespace
{
using namespace editorTest;

struct MenuStacking : ::testing::Test
{
    void SetUp() override
    {
        wrapper->setTopLeftPosition (60, 60);
        wrapper->addToDesktop (0);
        wrapper->setVisible (true);
        ASSERT_NE (wrapper->getPeer(), nullptr);
        bareDisplay::focusWindow (wrapper->getWindowHandle());
        // The size button waits until the host has shown the size the wrapper asked for.
        ASSERT_TRUE (pumpUntil ([this]
                                { return surface().getPendingScale() == 0; }));
    }

    void TearDown() override
    {
        wrapper.reset();
        pumpMessages (20);
    }

    zuvRescale::Surface& surface() { return dynamic_cast<zuvRescale::Editor&> (*wrapper).getSurface(); }
    BrelkTalveAudioProcessorEditor& editor() { return dynamic_cast<BrelkTalveAudioProcessorEditor&> (*surface().getContent()); }

    bool presetMenuShowing() { return editor().presetCallout != nullptr && editor().presetCallout->isVisible(); }
    bool sizeMenuOpen() { return surface().getMenuState() == 1 || surface().getMenuState() == 2; }

    void clickSizeButton()
    {
        auto& button = surface().getResizeButton();
        const auto at = wrapper->getLocalPoint (&button, button.getLocalBounds().getCentre()).toFloat();
        const auto onScreen = wrapper->localPointToGlobal (at).roundToInt();
        warpPointerTo (onScreen.x, onScreen.y);

        using Source = juce::MouseInputSource;
        auto mouse = [&] (juce::ModifierKeys mods)
        {
            time += 300;
            wrapper->getPeer()->handleMouseEvent (Source::InputSourceType::mouse, at, mods, Source::defaultPressure,
                                                  Source::defaultOrientation, time);
            pumpMessages (20);
        };
        mouse ({});
        mouse (juce::ModifierKeys::leftButtonModifier);
        mouse ({});
    }

    TempFolder home;
    ScopedHome scopedHome { home.folder };
    FocusHold focus;
    std::unique_ptr<BrelkTalveAudioProcessor> processor = makeProcessor();
    std::unique_ptr<juce::AudioProcessorEditor> wrapper { processor->createEditorIfNeeded() };
    juce::int64 time = juce::Time::currentTimeMillis();
};

TEST_F (MenuStacking, OpeningOneMenuClosesTheOther)
{
    clickSizeButton();
    ASSERT_TRUE (pumpUntil ([this]
                            { return surface().getMenuState() == 2; }));

    // The size menu leaves `p` to the editor, whose preset menu then takes its place.
    wrapper->getPeer()->handleKeyPress (juce::KeyPress ('p', {}, 'p'));
    ASSERT_TRUE (pumpUntil ([this]
                            { return presetMenuShowing(); }));
    EXPECT_TRUE (pumpUntil ([this]
                            { return surface().getMenuState() == 0; }))
        << "the size menu stays under the preset menu";
    EXPECT_TRUE (presetMenuShowing());

    // And the other way round: the size button takes the preset menu away.
    pumpMessages (300);
    clickSizeButton();
    EXPECT_TRUE (pumpUntil ([this]
                            { return ! presetMenuShowing(); }));
    EXPECT_TRUE (sizeMenuOpen());
}
} // namespace
