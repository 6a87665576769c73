// Double clicks on the size menu's rows in a real window with the real editor inside: a
// row resizes the editor at once, so the rest of the double click lands at the same place
// on the screen over another control of the resized editor, and must not reach it.

#include "RescaleTestSupport.h"
#include "core/BrelkTalveAudioProcessor.h"
#include "support/ClickProbes.h"
#include "support/VirtualScreen.h"
#include "ui/editor/BrelkTalveAudioProcessorEditor.h"
#include "ui/look/LookTestSupport.h"
#include "ui/rescale/RescaleEditor.h"

#include <map>
#include <string>
#include <typeinfo>

using namespace rescaleTest;

namespace
{
// Puts the real editor into a wrapper on the desktop and feeds mouse events to its window peer, so
// they take the path of real input. The surface's clock in state moves by tick, the event
// timestamps by mouse, and pumpMessages lets real time pass; the three are independent of each
// other.
class SizeMenuDoubleClick : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settingsFile().getParentDirectory().deleteRecursively();
        ASSERT_TRUE (makeWindowManagerAtoms());
        state->shown.reset();
        state->displays = std::vector { displayHolding (200) };
        // The raw pointer is taken before ownership moves to the wrapper and is valid until the
        // wrapper is reset.
        auto content = std::make_unique<BrelkTalveAudioProcessorEditor> (talve);
        editor = content.get();
        wrapper = std::make_unique<zuvRescale::Editor> (talve, std::move (content), "TALVE",
                                                        juce::Font (juce::FontOptions (18.0f)),
                                                        std::make_unique<FakeScreen> (state));
        wrapper->setTopLeftPosition (40, 40);
        wrapper->addToDesktop (0);
        wrapper->setVisible (true);
        pumpMessages (50);
        // Six ticks are enough to confirm the start size, so no request is pending when the first
        // menu is opened.
        tick (6);
        editor->setExtrasPanelOpen (true);
        pumpMessages (400); // the panel slides
    }

    void TearDown() override
    {
        // The window goes first, and the messages it posted run while the processor still exists.
        wrapper.reset();
        pumpMessages (30);
        warpPointerTo (0, 0);
        settingsFile().getParentDirectory().deleteRecursively();
    }

    zuvRescale::Surface& surface() { return wrapper->getSurface(); }

    // Each callback sees the clock before it is advanced, so tick (4, 100) calls back at 0, 100,
    // 200 and 300 ms.
    void tick (int count = 1, int ms = zuvRescale::Surface::tickMs)
    {
        for (int i = 0; i < count; ++i)
        {
            surface().timerCallback();
            state->advance (ms);
        }
    }

    // Passing false keeps the settings file out of it. The assertion ends just this helper, not
    // the test that calls it.
    void showScale (int percent)
    {
        surface().setScale (percent, false);
        tick (6);
        pumpMessages (30);
        ASSERT_EQ (surface().getHostScale(), percent);
    }

    // An event `afterMs` after the last one, at a point of the wrapper.
    void mouse (juce::Point<float> at, juce::ModifierKeys mods, int afterMs)
    {
        const auto onScreen = wrapper->localPointToGlobal (at).roundToInt();
        warpPointerTo (onScreen.x, onScreen.y);
        juce::ModifierKeys::currentModifiers = mods;
        time += afterMs;
        wrapper->getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, mods,
                                              juce::MouseInputSource::defaultPressure,
                                              juce::MouseInputSource::defaultOrientation, time);
    }

    // The press comes afterMs after the last event and the release 20 ms later, so the distance
    // from press to press is 20 ms more than afterMs.
    void tap (juce::Point<float> at, int afterMs)
    {
        mouse (at, juce::ModifierKeys::leftButtonModifier, afterMs);
        pumpMessages (20);
        mouse (at, {}, 20);
        juce::ModifierKeys::currentModifiers = {};
    }

    juce::Point<float> designToWrapper (juce::Point<float> designPoint)
    {
        return surface().getLocalPoint (surface().getContent(), designPoint);
    }

    // The control of the editor at a point of the wrapper once the editor is shown at `percent`.
    juce::Component* controlAt (juce::Point<float> at, int percent)
    {
        // Undoes the scale to reach the editor's own units: (300, 150) at 150 % is (200, 100). The
        // walk up the parents finds the slider or button when the point hits a part inside it;
        // reaching the editor itself means bare background.
        auto* c = editor->getComponentAt (at / ((float) percent / 100.0f));
        for (; c != nullptr && c != editor; c = c->getParentComponent())
            if (dynamic_cast<juce::Slider*> (c) != nullptr || dynamic_cast<juce::Button*> (c) != nullptr)
                return c;
        return nullptr;
    }

    std::map<std::string, float> parameters() const { return parameterValues (talve); }

    // Declared before the wrapper and therefore destroyed after it, as the editor inside refers to
    // this processor.
    BrelkTalveAudioProcessor talve;
    std::shared_ptr<ScreenState> state = std::make_shared<ScreenState>();
    BrelkTalveAudioProcessorEditor* editor = nullptr;
    std::unique_ptr<zuvRescale::Editor> wrapper;
    juce::int64 time = juce::Time::currentTimeMillis();
};

//==============================================================================
TEST_F (SizeMenuDoubleClick, TheSecondClickNeverReachesTheResizedEditor)
{
    auto* hpf = talve.apvts.getParameter ("hpfHz");

    int overAControl = 0;
    for (const auto percent : zuvRescale::offeredScales)
    {
        for (const auto gapMs : { 80, 200 })
        {
            SCOPED_TRACE (juce::String (percent) + "%, clicks " + juce::String (gapMs) + " ms apart");
            // Each round starts at 100 %, because the row clicked in the round before has changed
            // the size.
            showScale (100);
            hpf->setValueNotifyingHost (hpf->convertTo0to1 (180.0f));
            pumpMessages (50);
            const auto before = parameters();

            tap (designToWrapper (surface().getResizeButton().getBounds().getCentre().toFloat()), 600);
            tick (4, 100); // the menu fades in
            auto* menu = surface().getMenu();
            ASSERT_NE (menu, nullptr);
            juce::Component* row = nullptr;
            for (auto& r : menu->rows)
                if (r->getPercent() == percent)
                    row = r.get();
            ASSERT_NE (row, nullptr);
            // Worked out before the click: afterwards the same design point would lie elsewhere,
            // while the second click has to stay where the first one was.
            const auto at = designToWrapper ((surface().getMenuBox()->getPosition() + row->getBounds().getCentre()).toFloat());

            // Looks up what will lie under the row at the new size, although the editor is still
            // shown at 100 %.
            auto* behind = controlAt (at, percent);
            if (behind == nullptr)
            {
                tap (designToWrapper ({ 10.0f, 300.0f }), 600); // closes the menu
                tick (4, 100);
                continue;
            }
            SCOPED_TRACE (behind->getName() + " " + typeid (*behind).name());
            // Counted for one of the two gaps, so a row adds 1 and not 2.
            overAControl += gapMs == 80 ? 1 : 0;

            mouse (at, {}, 600);
            tap (at, 300);
            // The row for 100 % asks for the size already shown and may leave nothing pending, so
            // the host's size counts as well.
            ASSERT_EQ (surface().getPendingScale() != 0 || surface().getHostScale() == percent, true)
                << "the row acted";
            // Starts counting after the first click, which belongs to the menu.
            PressCounter counter (*behind);
            pumpMessages (gapMs - 20);
            // The first release came 20 ms after its press, so waiting gapMs - 20 from there puts
            // the two presses exactly gapMs apart.
            tap (at, gapMs - 20);
            tick (6);
            pumpMessages (100);

            EXPECT_EQ (surface().getHostScale(), percent);
            EXPECT_EQ (counter.presses, 0) << "no press reached the control under the row";
            EXPECT_EQ (parameters(), before);
            if (percent == 150 && gapMs == 80)
                lookTest::saveToGallery ("size-row-double-clicked-150", wrapper->createComponentSnapshot (wrapper->getLocalBounds()));
        }
    }
    // Rows without a control behind them are skipped above; this keeps the test from passing when
    // all of them were.
    EXPECT_GE (overAControl, 1) << "a row lies over a control of the resized editor";
}
} // namespace
