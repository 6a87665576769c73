/*
 * Opens the editor in a desktop window, sends it mouse and key events through the window's peer,
 * and checks parameters, child components, keyboard focus and rendered pixels. Each test calls
 * show() first, which creates the window and stores the peer that the mouse helpers send through.
 * Effects that arrive later, such as fades and button texts, are awaited by pumping messages until
 * they appear. Dimming and fading are judged by comparing snapshots of the same editor in
 * different states, and some of these are also written out as PNG images.
 */
#include "../dialogs/BareDisplay.h"
#include "EditorFrameFixture.h"

using namespace editorTest;

namespace
{
juce::File snapshotFolder()
{
    const juce::File folder (TALVE_EDITOR_SNAPSHOT_DIR);
    folder.createDirectory();
    return folder;
}

void saveSnapshot (const juce::String& name, const juce::Image& image)
{
    auto file = snapshotFolder().getChildFile (name + ".png");
    // An output stream on an existing file starts at its end, so an older image must go first or
    // the new one would be appended to it.
    file.deleteFile();
    // A file that can't be opened gives a null stream; the image is then skipped without failing
    // the test.
    if (auto stream = file.createOutputStream())
        juce::PNGImageFormat().writeImageToStream (image, *stream);
}

// The editor in a window of its own, driven through its peer as a person would.
struct EditorWindow : EditorFixture
{
    // One window at a time holds the display's input focus while tests run side by side.
    bareDisplay::ExclusiveFocus focusLock;
    // Not owned: it belongs to the editor's desktop window and is null until show() has run.
    juce::ComponentPeer* peer = nullptr;
    // Time stamp for the mouse events, moved on only by mouse(), so gaps between events don't
    // depend on how fast the machine runs.
    juce::int64 clock = juce::Time::currentTimeMillis();

    // The order matters: the peer and the native handle exist only once the editor is on the
    // desktop, and the messages pumped in between let the window appear before it is given the
    // focus.
    void show()
    {
        open();
        editor->setTopLeftPosition (60, 60);
        editor->addToDesktop (0);
        editor->setVisible (true);
        pumpMessages (150);
        peer = editor->getPeer();
        bareDisplay::focusWindow (editor->getWindowHandle());
        pumpMessages (100);
    }

    // The position is relative to the editor, which is itself the window. Empty mods mean a move,
    // or a release if a button was down.
    void mouse (juce::Point<float> position, juce::ModifierKeys mods)
    {
        // Pumping messages doesn't move this clock, so two click() calls in a row have presses 120
        // ms apart by their stamps, however long the pumping between them took.
        clock += 40;
        peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, mods,
                                juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                clock);
    }

    void click (juce::Component& target)
    {
        const auto at = editor->getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat();
        mouse (at, {});
        mouse (at, juce::ModifierKeys::leftButtonModifier);
        mouse (at, {});
        pumpMessages (200);
    }

    // At scale 1 a pixel of the image has the same coordinates as the editor, which the pixel
    // checks rely on.
    juce::Image snapshot() { return editor->createComponentSnapshot (editor->getLocalBounds(), true, 1.0f); }
};

::testing::AssertionResult darkenedTo (juce::Colour dimmed, juce::Colour original, float factor)
{
    // Each colour channel may be off by 4 of 255 to allow for rounding: an original of 200 at
    // factor 0.28 should give 56, so 52 to 60 passes. Alpha isn't compared.
    for (auto [d, o] : { std::pair { dimmed.getRed(), original.getRed() },
                         { dimmed.getGreen(), original.getGreen() },
                         { dimmed.getBlue(), original.getBlue() } })
        if (std::abs ((float) d - (float) o * factor) > 4.0f)
            return ::testing::AssertionFailure() << dimmed.toDisplayString (false) << " is not "
                                                 << original.toDisplayString (false) << " x " << factor;
    return ::testing::AssertionSuccess();
}
} // namespace

TEST_F (EditorWindow, OpensAtDesignSizeAndDimsBelowTheHeaderWhenBypassed)
{
    show();
    ASSERT_NE (peer, nullptr);
    EXPECT_EQ (peer->getBounds().getWidth(), 512);
    EXPECT_EQ (peer->getBounds().getHeight(), 528);
    EXPECT_TRUE (editor->isTimerRunning());

    // Taken before the click, as the reference the dimmed pixels are measured against.
    const auto light = snapshot();
    saveSnapshot ("editor-bypass-off", light);

    click (editor->bypassSwitch); // the footswitch
    EXPECT_GT (processor->apvts.getParameter ("bypassOn")->getValue(), 0.5f);
    // The dim's 250 ms fade counts its own ticks: wait for it to end, however slowly they come.
    ASSERT_TRUE (pumpUntil ([&]
                            { return ! editor->ledComponent.isVisible() && ! editor->bypassDimOverlay.isTimerRunning(); }));
    // 0.72 of 255 is 183.6, so the stored step is 183 or 184, which reads back as about 0.718 or
    // 0.722; both lie within the tolerance.
    EXPECT_NEAR (editor->bypassDimOverlay.getAlpha(), 0.72f, 0.005f); // alpha is kept in 8 bits
    EXPECT_FALSE (editor->ledComponent.isVisible());

    const auto dark = snapshot();
    saveSnapshot ("editor-bypass-on", dark);

    // Below the header every pixel keeps 0.28 of its light; the header stays as it was.
    for (auto [x, y] : { std::pair { 150, 100 }, { 300, 480 }, { 480, 470 }, { 20, 300 }, { 256, 270 }, { 66, 200 } })
        EXPECT_TRUE (darkenedTo (dark.getPixelAt (x, y), light.getPixelAt (x, y), 0.28f)) << x << "," << y;
    // A factor of 1 means unchanged. These points lie at y 60 or above, the dimmed ones at y 100
    // or below.
    for (auto [x, y] : { std::pair { 250, 5 }, { 60, 30 }, { 256, 32 }, { 500, 60 } })
        EXPECT_TRUE (darkenedTo (dark.getPixelAt (x, y), light.getPixelAt (x, y), 1.0f)) << x << "," << y;

    click (editor->bypassSwitch);
    EXPECT_TRUE (pumpUntil ([&]
                            { return ! editor->bypassDimOverlay.isVisible(); }));
    EXPECT_FALSE (editor->bypassDimOverlay.isVisible());
    EXPECT_TRUE (editor->ledComponent.isVisible());
}

TEST_F (EditorWindow, ClicksReachTheExtrasPanelControls)
{
    show();
    ASSERT_NE (peer, nullptr);

    click (editor->extrasButton);
    EXPECT_TRUE (editor->extrasPanel.isVisible());

    click (editor->polarityButton);
    EXPECT_GT (processor->apvts.getParameter ("wetPolarity")->getValue(), 0.5f);
    EXPECT_TRUE (pumpUntil ([&]
                            { return editor->polarityButton.getButtonText() == "PH 180"; }));

    // Read first so that the test holds from either starting placement: from post it expects the
    // text to go from POST to PRE, and from pre the other way round.
    const auto wasPost = processor->apvts.getParameter ("filterButton")->getValue() > 0.5f;
    EXPECT_EQ (editor->filterPlacementButton.getButtonText(), wasPost ? "FILTERS: POST" : "FILTERS: PRE");
    click (editor->filterPlacementButton);
    EXPECT_EQ (processor->apvts.getParameter ("filterButton")->getValue() > 0.5f, ! wasPost);
    EXPECT_TRUE (pumpUntil ([&]
                            { return editor->filterPlacementButton.getButtonText() == (wasPost ? "FILTERS: PRE" : "FILTERS: POST"); }));

    saveSnapshot ("editor-extras-open", snapshot());
}

TEST_F (EditorWindow, AutomationDoesNotPullTheKeyboardOutOfADialogTextField)
{
    show();
    ASSERT_NE (peer, nullptr);

    // A dialog host holding a text field, as the preset-name dialog does.
    auto host = std::make_unique<juce::Component>();
    host->setWantsKeyboardFocus (true);
    juce::TextEditor field;
    field.setBounds (100, 200, 300, 30);
    host->addAndMakeVisible (field);
    // Kept before the move below empties the unique_ptr; the later calls still need the host's
    // address.
    auto* raw = host.get();
    editor->appendDialogHost (std::move (host));
    editor->addAndMakeVisible (*raw);
    editor->setNewestDialogHost (raw);
    editor->bringOverlaysToFront();
    pumpMessages (100);

    click (field);
    ASSERT_TRUE (field.hasKeyboardFocus (true));

    // Automation flips bypass while the user types.
    setParameter (*processor, "bypassOn", 1.0f);
    // Gives the editor time to react to the parameter change; checked at once, the focus could
    // still be there simply because nothing had run yet.
    pumpMessages (60);
    EXPECT_TRUE (field.hasKeyboardFocus (true));

    // Keys sent to the peer go to the focused component, so the text proves that the field really
    // receives the typing.
    peer->handleKeyPress (juce::KeyPress ('a', {}, 'a'));
    peer->handleKeyPress (juce::KeyPress ('b', {}, 'b'));
    EXPECT_EQ (field.getText(), "ab");

    editor->removeDialogHost (raw);
    // Shows that the editor did take up the bypass change, so the focus check above wasn't passed
    // by a change that went unnoticed.
    EXPECT_TRUE (editor->bypassDimOverlay.isVisible());
}

TEST_F (EditorWindow, PressOnTheBackgroundTakesTheKeyboardOnlyFromOutside)
{
    show();
    ASSERT_NE (peer, nullptr);

    auto press = [this] (juce::Point<float> at)
    {
        mouse (at, juce::ModifierKeys::leftButtonModifier);
        mouse (at, {});
        pumpMessages (20);
    };

    press ({ 256.0f, 480.0f }); // bare background
    EXPECT_TRUE (editor->hasKeyboardFocus (true));

    editor->driveKnob.setWantsKeyboardFocus (true);
    editor->driveKnob.grabKeyboardFocus();
    ASSERT_TRUE (editor->driveKnob.hasKeyboardFocus (false));
    // Calls the handler directly, with the editor as both event component and originator. A press
    // through the peer would also run JUCE's own focus-on-click step, which would blur what the
    // handler itself does while a child holds the focus.
    editor->mouseDown (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 1.0f, 0.0f, 0.0f,
                                         0.0f, 0.0f, editor.get(), editor.get(), juce::Time::getCurrentTime(), {},
                                         juce::Time::getCurrentTime(), 1, false));
    EXPECT_TRUE (editor->driveKnob.hasKeyboardFocus (false));
}

// The A/B menu fades in over a quarter of a second: part-way through, the window shows
// it between the editor below and the finished menu.
TEST_F (EditorWindow, SlotMenuFadesInOverAQuarterSecond)
{
    show();
    ASSERT_NE (peer, nullptr);
    const auto before = snapshot();

    const auto at = editor->getLocalPoint (&editor->slotAButton, editor->slotAButton.getLocalBounds().getCentre()).toFloat();
    mouse (at, juce::ModifierKeys::rightButtonModifier);
    // Real time rather than the event clock, since the length of the fade is measured against it.
    const auto openedAt = juce::Time::getMillisecondCounterHiRes();
    mouse (at, {});
    auto* menu = editor->stateMenuCallout.getComponent();
    ASSERT_NE (menu, nullptr);

    juce::Image partWay;
    float partWayAlpha = 0.0f;
    double fullAfterMs = -1.0;
    pumpUntil ([&]
               {
                   const auto alpha = menu->getAlpha();
                   // Keeps only the first frame that is clearly between hidden and shown. The
                   // alpha is read in the same callback as the snapshot, so the two belong
                   // together.
                   if (partWay.isNull() && alpha > 0.15f && alpha < 0.85f)
                   {
                       partWay = snapshot();
                       partWayAlpha = alpha;
                   }
                   if (alpha >= 1.0f && fullAfterMs < 0.0)
                       fullAfterMs = juce::Time::getMillisecondCounterHiRes() - openedAt;
                   return alpha >= 1.0f; });

    ASSERT_FALSE (partWay.isNull()) << "no frame between hidden and shown";
    // Only a lower bound, as a slow machine can lengthen the fade. The 50 ms of slack covers a
    // fade that began before openedAt was read. If full alpha was never seen, the value is still
    // -1 and this fails too.
    EXPECT_GE (fullAfterMs, 200.0) << "the fade takes 250 ms";
    EXPECT_GT (fullAfterMs, 0.0) << "the menu never showed fully";
    const auto full = snapshot();
    saveSnapshot ("slot-menu-part-way", partWay);

    // Where the menu differs most from the editor below it, the part-way frame lies between the two.
    const auto area = editor->getLocalArea (menu->getParentComponent(), menu->getBounds()).getIntersection (editor->getLocalBounds());
    juce::Point<int> spot;
    float largest = 0.0f;
    for (int y = area.getY(); y < area.getBottom(); y += 2)
        for (int x = area.getX(); x < area.getRight(); x += 2)
            if (const auto d = std::abs (full.getPixelAt (x, y).getBrightness() - before.getPixelAt (x, y).getBrightness()); d > largest)
            {
                largest = d;
                spot = { x, y };
            }

    // Without a strong contrast, the tolerance below would accept almost any frame as lying in
    // between.
    ASSERT_GT (largest, 0.3f);
    const auto b0 = before.getPixelAt (spot.x, spot.y).getBrightness();
    const auto b1 = full.getPixelAt (spot.x, spot.y).getBrightness();
    const auto mid = partWay.getPixelAt (spot.x, spot.y).getBrightness();
    // Plain alpha blending: with 0.2 before, 0.8 when full and an alpha of 0.5, the part-way
    // brightness should be 0.5, give or take 0.08.
    EXPECT_NEAR (mid, b0 + (b1 - b0) * partWayAlpha, 0.08f) << spot.toString() << " at alpha " << partWayAlpha;
}
