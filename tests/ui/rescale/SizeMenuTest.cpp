/*
 * Opens the size menu of the wrapper in a real window, clicks through its peer and checks the
 * rows, the size that follows and how the menu goes away. getMenuState runs through 1 while fading
 * in, 2 when open, 3 while fading out and 0 when the box is gone. Fades and request deadlines
 * follow the clock in state, which tick moves on; modal exits are posted messages and need
 * pumpMessages. Coordinates of the button, the box and clicks are in the unscaled units of the 512
 * x 528 editor.
 */
#include "RescaleTestSupport.h"
#include "support/VirtualScreen.h"
#include "ui/look/ZuvColours.h"
#include "ui/rescale/RescaleEditor.h"

using namespace rescaleTest;
using Surface = zuvRescale::Surface;

namespace
{
// The wrapper in a real window; the host follows every size request, the display is the test's.
class SizeMenu : public ::testing::Test
{
protected:
    void SetUp() override { settingsFile().getParentDirectory().deleteRecursively(); }

    void TearDown() override
    {
        wrapper.reset();
        pumpMessages (30);
        settingsFile().getParentDirectory().deleteRecursively();
    }

    // Opens the window on a display that holds at most the given scale. With confirmStart false no
    // tick runs, so the start request is still pending and the test can decide what the host
    // reports. The assertion on the atoms ends this helper alone.
    void openWrapper (int displayHolds = 200, bool confirmStart = true)
    {
        ASSERT_TRUE (makeWindowManagerAtoms());
        state->shown.reset();
        state->displays = std::vector { displayHolding (displayHolds) };
        auto content = std::make_unique<DesignEditor> (processor);
        editor = content.get();
        wrapper = std::make_unique<zuvRescale::Editor> (processor, std::move (content), "TALVE",
                                                        juce::Font (juce::FontOptions (18.0f)),
                                                        std::make_unique<FakeScreen> (state));
        wrapper->setTopLeftPosition (40, 40);
        wrapper->addToDesktop (0);
        wrapper->setVisible (true);
        pumpMessages (50);

        if (confirmStart)
            tick (6); // the start size, and a shrink when the display is small
    }

    Surface& surface() { return wrapper->getSurface(); }

    void tick (int count = 1, int ms = Surface::tickMs)
    {
        // The callback comes before the advance, so time added by the last round is seen by the
        // next callback. That is why tick (4, 100) finishes a 250 ms fade: its fourth callback
        // runs at 300 ms.
        for (int i = 0; i < count; ++i)
        {
            surface().timerCallback();
            state->advance (ms);
        }
    }

    // Lets a running fade arrive.
    void finishFade() { tick (4, 100); }

    // A press and release through the window's peer, at a point in design units.
    void click (juce::Point<float> designPoint)
    {
        auto* peer = wrapper->getPeer();
        ASSERT_NE (peer, nullptr);
        // Takes the scale into account: the button's centre (490, 508) lies at (735, 762) in the
        // wrapper at 150 %.
        const auto at = surface().getLocalPoint (surface().getContent(), designPoint);
        const auto onScreen = wrapper->localPointToGlobal (at).roundToInt();
        warpPointerTo (onScreen.x, onScreen.y);
        const auto now = juce::Time::currentTimeMillis();
        using Source = juce::MouseInputSource;
        // A move without buttons first, so the component under the pointer is entered before it is
        // pressed.
        peer->handleMouseEvent (Source::InputSourceType::mouse, at, {}, Source::defaultPressure,
                                Source::defaultOrientation, now);
        peer->handleMouseEvent (Source::InputSourceType::mouse, at, juce::ModifierKeys::leftButtonModifier,
                                Source::defaultPressure, Source::defaultOrientation, now + 5);
        pumpMessages (20); // a person's click takes a moment; posted work runs in between
        peer->handleMouseEvent (Source::InputSourceType::mouse, at, {}, Source::defaultPressure,
                                Source::defaultOrientation, now + 10);
        pumpMessages (20);
        lastClickMs = now;
    }

    void clickButton() { click (surface().getResizeButton().getBounds().getCentre().toFloat()); }

    // The menu has to be open and index below the number of rows; on a large display 0 to 3 are
    // 75, 100, 150 and 200 %.
    void clickRow (int index)
    {
        auto* box = surface().getMenuBox();
        ASSERT_NE (box, nullptr);
        // The box is a child of the editor, so adding its position turns the row's centre into the
        // design units that click expects.
        const auto rowCentre = box->getPosition() + surface().getMenu()->rows[(size_t) index]->getBounds().getCentre();
        // Away from the last click, so the row does not see a double click.
        pumpMessages (10);
        click (rowCentre.toFloat());
    }

    // Empty when no menu exists, so a comparison with expected names fails instead of crashing.
    std::vector<juce::String> rowNames()
    {
        std::vector<juce::String> names;
        if (auto* menu = surface().getMenu())
            for (auto& row : menu->rows)
                names.push_back (row->getName());
        return names;
    }

    // Declared ahead of the wrapper so that it outlives the editor built on it.
    QuietProcessor processor;
    std::shared_ptr<ScreenState> state = std::make_shared<ScreenState>();
    DesignEditor* editor = nullptr;
    std::unique_ptr<zuvRescale::Editor> wrapper;
    juce::int64 lastClickMs = 0;
};
} // namespace

TEST_F (SizeMenu, OffersTheScalesThatFitLeftOfTheButton)
{
    struct Case
    {
        int displayHolds;
        std::vector<juce::String> rows;
        juce::Rectangle<int> box;
    };
    // A row adds 32 in height to a fixed 8: four rows make 136, three 104, two 72. The box grows
    // upwards, with its bottom edge at 520 throughout, and its right edge at 392 + 80 = 472 leaves
    // 4 to the button at 476.
    const Case cases[] = {
        { 200, { "75%", "100%", "150%", "200%" }, { 392, 384, 80, 136 } },
        { 150, { "75%", "100%", "150%" }, { 392, 416, 80, 104 } },
        { 100, { "75%", "100%" }, { 392, 448, 80, 72 } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.displayHolds);
        openWrapper (c.displayHolds);
        EXPECT_EQ (surface().getResizeButton().getBounds(), juce::Rectangle<int> (476, 494, 28, 28));

        clickButton();
        ASSERT_EQ (surface().getMenuState(), 1);
        EXPECT_EQ (rowNames(), c.rows);
        auto* box = surface().getMenuBox();
        EXPECT_EQ (box->getParentComponent(), editor);
        EXPECT_EQ (box->getBounds(), c.box);
        EXPECT_TRUE (box->isCurrentlyModal (false));
        EXPECT_TRUE (surface().getResizeButton().menuOpen);

        for (auto& row : surface().getMenu()->rows)
        {
            // The host shows 100 % in all three cases, so that row alone carries the mark.
            EXPECT_EQ (row->isCurrent, row->getName() == "100%");
            EXPECT_TRUE (row->isEnabled());
        }

        finishFade();
        EXPECT_EQ (surface().getMenuState(), 2);
        EXPECT_FLOAT_EQ (box->getAlpha(), 1.0f);
        // Closes the window before the next case opens another one on the same state.
        wrapper.reset();
    }
}

TEST_F (SizeMenu, OffersOneDisabledRowWhenNothingFits)
{
    openWrapper (75);
    // 75 % is 384 x 396 and needs 416 x 468 with the margins, so not even the smallest scale fits.
    // The menu then still shows that one row, but it cannot be chosen.
    state->displays = std::vector { display (0, 0, 300, 300) };

    clickButton();
    ASSERT_EQ (rowNames(), std::vector<juce::String> { "75%" });
    EXPECT_FALSE (surface().getMenu()->rows[0]->isEnabled());
}

TEST_F (SizeMenu, MarksNoRowBeforeTheHostSizeIsKnown)
{
    openWrapper (200, false);
    state->forcedHostScale = 0;
    // Nine callbacks reach 1600 ms after the request, which is past the deadline. A request still
    // pending would keep the button from opening the menu at all.
    tick (9); // the start request times out unconfirmed

    clickButton();
    ASSERT_EQ (rowNames().size(), 4u);
    for (auto& row : surface().getMenu()->rows)
        EXPECT_FALSE (row->isCurrent);
}

TEST_F (SizeMenu, ChoosingARowResizesConfirmsAndStores)
{
    openWrapper (150);
    clickButton();
    finishFade();

    clickRow (2);
    EXPECT_EQ (surface().getMenuState(), 3);
    EXPECT_EQ (wrapper->getBounds(), juce::Rectangle<int> (40, 40, 768, 792)) << "the wrapper keeps its position";
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 512, 528)) << "the real editor never changes size";
    EXPECT_EQ (editor->getTransform(), juce::AffineTransform::scale (1.5f));

    // The four ticks serve two ends: they confirm the new size, which also stores it, and they
    // carry the fade past its end.
    finishFade();
    EXPECT_EQ (surface().getMenuState(), 0);
    EXPECT_EQ (surface().getMenuBox(), nullptr);
    EXPECT_EQ (zuvRescale::scaleSetting::read (surface().makeSettingsOptions()), 150);
    EXPECT_EQ (surface().getHostScale(), 150);

    // The button stays in the bottom-right corner at the new size.
    const auto button = surface().getLocalArea (&surface().getResizeButton(), surface().getResizeButton().getLocalBounds());
    // The button's 476, 494 and 28 times 1.5.
    EXPECT_EQ (button, juce::Rectangle<int> (714, 741, 42, 42));
}

TEST_F (SizeMenu, ButtonClickWhileOpenClosesAndItsReleaseDoesNotReopen)
{
    openWrapper();
    clickButton();
    finishFade();
    auto* box = surface().getMenuBox();

    // The menu is modal, so the press lands outside it and closes it. The release then arrives at
    // the button, which would open a new menu if it took this for a click of its own.
    clickButton();
    EXPECT_EQ (surface().getMenuState(), 3);
    EXPECT_FALSE (box->isCurrentlyModal (false)) << "the posted modal exit has run";
    EXPECT_FALSE (surface().getResizeButton().menuOpen);
    // Both start as true, so the check below cannot pass unless the call really reports false.
    bool takesClicks = true, childrenTakeClicks = true;
    box->getInterceptsMouseClicks (takesClicks, childrenTakeClicks);
    EXPECT_FALSE (takesClicks || childrenTakeClicks) << "a fading box takes no clicks";

    finishFade();
    EXPECT_EQ (surface().getMenuState(), 0);
}

TEST_F (SizeMenu, ReopeningDuringTheFadeOutKeepsTheBox)
{
    openWrapper();
    clickButton();
    finishFade();
    auto* box = surface().getMenuBox();

    // Closes without pumping, so the modal exit stays posted and meets the reopened menu further
    // down.
    surface().closeMenu();
    // This callback runs at the very start of the fade; the clock moves on 100 ms after it, for
    // the next callback to see.
    tick (1, 100);
    surface().timerCallback(); // the fade stands at 100 of 250 ms
    const auto alphaReached = box->getAlpha();
    // Fading out for 100 of 250 ms leaves 1 - 0.4 = 0.6.
    EXPECT_NEAR (alphaReached, 0.6f, 0.01f);

    surface().showMenu();
    pumpMessages (20); // the modal exit posted by the close finds the menu open again
    EXPECT_EQ (surface().getMenuBox(), box);
    EXPECT_EQ (surface().getMenuState(), 1);
    EXPECT_TRUE (box->isCurrentlyModal (false));

    state->advance (125);
    surface().timerCallback();
    // The fade in starts from the alpha reached and not from zero, so the box does not flicker.
    // Half of its 250 ms covers half of what is left: 0.6 + 0.5 x 0.4 = 0.8.
    EXPECT_NEAR (box->getAlpha(), alphaReached + 0.5f * (1.0f - alphaReached), 0.01f);
}

TEST_F (SizeMenu, EscapeAndOutsideClicksClose)
{
    openWrapper();

    clickButton();
    finishFade();
    auto* box = surface().getMenuBox();
    EXPECT_FALSE (box->keyPressed (juce::KeyPress ('a'))) << "other keys stay unconsumed";
    EXPECT_EQ (surface().getMenuState(), 2);
    EXPECT_TRUE (box->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (surface().getMenuState(), 3);
    // Lets the box disappear first; the pointer above must not be used from here on.
    finishFade();

    clickButton();
    finishFade();
    // Well away from the box, whose left edge is at 392.
    click ({ 100.0f, 100.0f });
    EXPECT_EQ (surface().getMenuState(), 3);
}

TEST_F (SizeMenu, HidingTheViewRemovesTheMenuAtOnce)
{
    openWrapper();
    clickButton();
    finishFade();

    state->shown = false;
    // A single callback without any time passing is enough, so the menu is dropped here and not
    // faded.
    surface().timerCallback();
    EXPECT_EQ (surface().getMenuState(), 0);
    EXPECT_EQ (surface().getMenuBox(), nullptr);
}

TEST_F (SizeMenu, StaysShutWhileADialogASizeRequestOrAnotherModalIsOpen)
{
    openWrapper();

    editor->openDialogs = 1;
    clickButton();
    EXPECT_EQ (surface().getMenuState(), 0) << "an in-window dialog blocks the button";
    editor->openDialogs = 0;

    surface().setScale (150, true);
    clickButton();
    EXPECT_EQ (surface().getMenuState(), 0) << "a request on its way blocks the button";
    // Confirms the 150, so that the other modal component is the one thing left that can keep the
    // menu shut.
    tick (2);

    juce::Component otherModal;
    editor->addAndMakeVisible (otherModal);
    otherModal.enterModalState (false);
    surface().showMenu();
    EXPECT_EQ (surface().getMenuState(), 0);
    otherModal.exitModalState (0);
    // Lets the modal state end completely before the menu is tried again; the last check shows
    // that nothing else was in the way.
    pumpMessages (20);

    surface().showMenu();
    EXPECT_EQ (surface().getMenuState(), 1);
}

TEST_F (SizeMenu, ADialogOpeningTakesTheMenuAwayAndRowsDoNothing)
{
    openWrapper();
    clickButton();
    finishFade();

    editor->openDialogs = 1;
    // Calls the row's handler directly, as the dialog is already counted but no tick has yet
    // closed the menu. The row must ask for no size and just start the fade out.
    surface().getMenu()->rows[2]->onClick(); // a click that was already on its way
    EXPECT_EQ (surface().getPendingScale(), 0);
    EXPECT_EQ (surface().getMenuState(), 3);
    finishFade();

    editor->openDialogs = 0;
    clickButton();
    finishFade();
    ASSERT_EQ (surface().getMenuState(), 2);
    editor->openDialogs = 1;
    // Here nobody clicks: one timer callback notices the dialog and closes the menu.
    tick();
    EXPECT_EQ (surface().getMenuState(), 3);
}

TEST_F (SizeMenu, DrawsTheMarkedRowAndButton)
{
    openWrapper();
    clickButton();
    finishFade();

    auto& rows = surface().getMenu()->rows;
    const auto current = rows[1]->createComponentSnapshot (rows[1]->getLocalBounds());
    // Rows are 32 high, so y 16 is the middle, where the mark of the current row sits. At y 4 in
    // the same column the row paints nothing and the menu shows through.
    EXPECT_EQ (current.getPixelAt (11, 16), juce::Colour (zuvColours::accentSizeMark));
    EXPECT_EQ (current.getPixelAt (11, 4), juce::Colour (juce::Colours::transparentBlack));

    const auto menu = surface().getMenu()->createComponentSnapshot (surface().getMenu()->getLocalBounds());
    EXPECT_EQ (menu.getPixelAt (40, 2), juce::Colour (zuvColours::darkGrey));

    // The glyph: bright strokes at a corner arrow, nothing in the middle.
    auto& button = surface().getResizeButton();
    const auto glyph = button.createComponentSnapshot (button.getLocalBounds());
    EXPECT_GT (glyph.getPixelAt (7, 7).getAlpha(), 100);
    // The middle of the 28 x 28 button. The limits on alpha leave room for differences in
    // antialiasing.
    EXPECT_LT (glyph.getPixelAt (14, 14).getAlpha(), 10);
}
