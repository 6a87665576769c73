/*
 * Puts dialogs, callout menus and the bypass dimming over an editor and checks their stacking,
 * their count and what is left when they go. The editor comes from the fixture's open(); the two
 * helpers below place a bare dialog host or a callout on it, so the tests can call the removal and
 * dismissal methods directly. Work the editor does at once is checked straight after the call.
 * Work it posts to the message thread shows up only once messages are pumped, so those checks wait
 * with pumpUntil.
 */
#include "EditorFrameFixture.h"
#include "ui/dialogs/ModalTransitionHost.h"
#include "ui/look/TransparentCalloutLookAndFeel.h"

#include <thread>

using namespace editorTest;

namespace
{
// Stands in for a dialog host: what the dialog factory does with a new one.
juce::Component& openFakeDialog (BrelkTalveAudioProcessorEditor& e)
{
    auto host = std::make_unique<juce::Component>();
    // The raw pointer has to be taken before the move, since host is empty afterwards. Callers
    // should treat the returned reference as dead once the host has been removed.
    auto* raw = host.get();
    e.appendDialogHost (std::move (host));
    e.addAndMakeVisible (*raw);
    e.setNewestDialogHost (raw);
    e.bringOverlaysToFront();
    return *raw;
}
} // namespace

using EditorOverlays = EditorFixture;

namespace
{
// A callout over the editor that the editor follows, as the menus open it.
std::unique_ptr<juce::CallOutBox> openCallout (BrelkTalveAudioProcessorEditor& e, juce::Component& content,
                                               juce::Component& anchor)
{
    // The box lays itself out around the content, so the size must be set first. CallOutBox keeps
    // only a reference, so the content must outlive the box; the tests declare it earlier for that
    // reason.
    content.setSize (100, 60);
    auto box = std::make_unique<juce::CallOutBox> (content, anchor.getBounds(), &e);
    // This registration is how the editor hears that a box was hidden or deleted without being
    // asked.
    box->addComponentListener (&e);
    e.setMenuHoverLock (true);
    return box;
}
} // namespace

TEST_F (EditorOverlays, RemovingDialogsKeepsTheNewestOnTopAndCountsDown)
{
    auto& e = open();
    auto& lower = openFakeDialog (e);
    auto& upper = openFakeDialog (e);
    EXPECT_EQ (e.getOpenDialogCount(), 2);
    EXPECT_EQ (upper.getBounds(), e.getLocalBounds());
    EXPECT_GT (zIndex (upper), zIndex (lower));
    EXPECT_GT (zIndex (upper), zIndex (e.infoPanelHitbox));

    // On the message thread the removal is immediate: the count drops from 2 to 1 with no pumping,
    // and the lower host becomes both the newest one and the last, frontmost child.
    e.releaseDialogHost (&upper);
    EXPECT_EQ (e.getOpenDialogCount(), 1);
    EXPECT_EQ (e.newestDialogHost.getComponent(), &lower);
    EXPECT_EQ (e.getIndexOfChildComponent (&lower), e.getNumChildComponents() - 1);

    // Unknown hosts and repeated removals change nothing and never count below 0.
    juce::Component stranger;
    e.removeDialogHost (&stranger);
    e.removeDialogHost (nullptr);
    EXPECT_EQ (e.getOpenDialogCount(), 1);
    e.removeDialogHost (&lower);
    EXPECT_EQ (e.getOpenDialogCount(), 0);
    EXPECT_EQ (e.newestDialogHost.getComponent(), nullptr);
    EXPECT_TRUE (e.dialogHosts.empty());
}

TEST_F (EditorOverlays, ReleasingFromAnotherThreadRemovesOnTheMessageThread)
{
    auto& e = open();
    auto& host = openFakeDialog (e);
    std::thread ([&]
                 { e.releaseDialogHost (&host); })
        .join();
    // The thread has been joined, so the call has returned, yet the host is still counted: the
    // removal waits for the message loop, which has not run since.
    EXPECT_EQ (e.getOpenDialogCount(), 1);

    EXPECT_TRUE (pumpUntil ([&]
                            { return e.getOpenDialogCount() == 0; }));
    EXPECT_TRUE (e.dialogHosts.empty());
}

TEST_F (EditorOverlays, BypassedEditorIsDarkAgainWhenTheLastDialogCloses)
{
    // Set before the editor opens, so the overlay is already visible at the start.
    setParameter (*processor, "bypassOn", 1.0f);
    auto& e = open();
    ASSERT_TRUE (e.bypassDimOverlay.isVisible());

    auto& first = openFakeDialog (e);
    auto& second = openFakeDialog (e);
    EXPECT_FALSE (e.bypassDimOverlay.isVisible()); // the dialogs bring their own darkness

    // One dialog is still open, so the dimming must not return yet.
    e.removeDialogHost (&second);
    EXPECT_FALSE (e.bypassDimOverlay.isVisible());

    e.removeDialogHost (&first);
    EXPECT_TRUE (e.bypassDimOverlay.isVisible());
    // 0.72 * 255 is 183.6, stored as 184, which reads back as about 0.7216. The tolerance covers
    // that step.
    EXPECT_NEAR (e.bypassDimOverlay.getAlpha(), 0.72f, 0.005f); // alpha is kept in 8 bits
    EXPECT_FLOAT_EQ (e.bypassDimOverlay.peakAlpha, 0.72f);
    EXPECT_LT (zIndex (e.bypassDimOverlay), zIndex (e.prevPresetButton));

    // Not bypassed: closing a dialog leaves the editor light.
    setParameter (*processor, "bypassOn", 0.0f);
    tick();
    // Any dimming still showing is ended by hand, so that a visible overlay below could only come
    // from closing the dialog.
    e.bypassDimOverlay.stopTimer();
    e.bypassDimOverlay.setVisible (false);
    e.removeDialogHost (&openFakeDialog (e));
    EXPECT_FALSE (e.bypassDimOverlay.isVisible());
}

TEST_F (EditorOverlays, HoverRecheckFadesOnlyTheButtonsAwayFromTheMouse)
{
    auto& e = open();
    BarButton* bar[] = { &e.prevPresetButton, &e.presetNameButton, &e.nextPresetButton };
    auto hoverAll = [&]
    {
        for (auto* b : bar)
        {
            // Value and target are both put at fully hovered and the timer is stopped, so a later
            // change of hoverTo can only come from the re-check.
            b->hoverValue = b->hoverTo = 1.0f;
            b->stopTimer();
        }
    };

    // An editor on no screen: no display is asked, and every button lets go.
    hoverAll();
    e.refreshPresetBarHover();
    for (auto* b : bar)
        EXPECT_FLOAT_EQ (b->hoverTo, 0.0f) << b->getName();

    // With the mouse over the name, only the arrows let go.
    hoverAll();
    // The position is given in screen coordinates, hence the conversion from the editor's own.
    const auto overName = e.localPointToGlobal (e.presetNameButton.getBounds().getCentre()).toFloat();
    e.mousePositionSource = [overName]
    { return std::optional<juce::Point<float>> (overName); };
    e.refreshPresetBarHover();
    EXPECT_FLOAT_EQ (e.prevPresetButton.hoverTo, 0.0f);
    EXPECT_FLOAT_EQ (e.presetNameButton.hoverTo, 1.0f);
    EXPECT_FLOAT_EQ (e.nextPresetButton.hoverTo, 0.0f);
}

TEST_F (EditorOverlays, ClosingThePresetMenuReleasesTheHoverLockEvenFromAnotherThread)
{
    auto& e = open();
    juce::Label content;
    auto box = openCallout (e, content, e.presetNameButton);
    // The test still owns the box; the editor only points at it. That is why box can be asked for
    // its visibility after the dismissal.
    e.presetCallout = box.get();
    EXPECT_TRUE (e.presetNameButton.getProperties()["menuHoverLock"]);

    std::thread ([&]
                 { e.dismissPresetCallouts(); })
        .join();
    EXPECT_NE (e.presetCallout.getComponent(), nullptr); // posted, not done yet

    EXPECT_TRUE (pumpUntil ([&]
                            { return e.presetCallout.getComponent() == nullptr && ! box->isVisible(); }));
    EXPECT_FALSE (box->isVisible());
    for (auto* b : { &e.prevPresetButton, &e.presetNameButton, &e.nextPresetButton })
        EXPECT_FALSE (b->getProperties()["menuHoverLock"]);
    box.reset();
}

TEST_F (EditorOverlays, CalloutDeletedByItselfIsForgotten)
{
    auto& e = open();
    juce::Label content;
    auto box = openCallout (e, content, e.slotAButton);
    e.stateMenuCallout = box.get();

    // Deleting the box clears the editor's pointer at once, whereas the hover lock is released
    // later through the message queue.
    box.reset();
    EXPECT_EQ (e.stateMenuCallout.getComponent(), nullptr);
    // The posted hover re-check releases the lock.
    EXPECT_TRUE (pumpUntil ([&]
                            { return ! (bool) e.presetNameButton.getProperties()["menuHoverLock"]; }));
}

TEST_F (EditorOverlays, ConfirmAfterClosingBeganCallsNothing)
{
    auto& e = open();
    bool called = false;
    e.editorClosing = true;
    e.showConfirmModal ("Delete preset", "Sure?", "Delete", "Cancel", [&] (int)
                        { called = true; });
    // Gives anything that was posted by mistake time to run before the checks.
    pumpMessages (20);
    EXPECT_FALSE (called);
    EXPECT_EQ (e.getOpenDialogCount(), 0);
    e.editorClosing = false;
}

TEST_F (EditorOverlays, TwoEditorsShareOneCalloutLookAndFeel)
{
    auto& first = open();
    auto second = std::make_unique<BrelkTalveAudioProcessorEditor> (*processor);
    EXPECT_EQ (first.calloutLookAndFeel, second->calloutLookAndFeel);
    // A weak pointer watches the object without keeping it alive, so it expires exactly when the
    // last editor lets go.
    std::weak_ptr<TransparentCalloutLookAndFeel> shared = first.calloutLookAndFeel;

    // The reference first names this editor and must not be used from here on.
    editor.reset();
    EXPECT_FALSE (shared.expired()); // the other editor still uses it
    second.reset();
    EXPECT_TRUE (shared.expired());
}

TEST_F (EditorOverlays, ConfirmDialogReportsItsResultAndLeavesAfterItsFade)
{
    setParameter (*processor, "bypassOn", 1.0f);
    auto& e = open();
    // Starts at -1 because Escape reports 0, so an unanswered dialog cannot pass for a cancelled
    // one.
    int result = -1;
    e.showConfirmModal ("Delete preset", "Sure?", "Delete", "Cancel", [&] (int r)
                        { result = r; });

    ASSERT_EQ (e.getOpenDialogCount(), 1);
    auto* host = e.newestDialogHost.getComponent();
    ASSERT_NE (host, nullptr);
    EXPECT_EQ (host->getBounds(), e.getLocalBounds());
    EXPECT_FALSE (e.bypassDimOverlay.isVisible());

    // Keys answer it only once it has been shown for a moment.
    ASSERT_TRUE (pumpUntil ([host]
                            { return dynamic_cast<zuvrik::ui::ModalTransitionHost&> (*host).isReadable(); }));
    host->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (pumpUntil ([&]
                            { return result == 0; }));

    // The result arrives while the host may still be fading, so the removal needs its own wait.
    // The dimming is back only after it.
    EXPECT_TRUE (pumpUntil ([&]
                            { return e.getOpenDialogCount() == 0; })); // after its fade
    EXPECT_TRUE (e.dialogHosts.empty());
    EXPECT_TRUE (e.bypassDimOverlay.isVisible());
}
