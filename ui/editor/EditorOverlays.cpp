/*
 * Manages what lies above the editor's controls: dialogs, callout menus, the bypass dimming,
 * flashes and the click shield. A dialog host is handed over with appendDialogHost and announced
 * with setNewestDialogHost; releaseDialogHost starts its closing fade and removeDialogHost
 * destroys it. bringOverlaysToFront then rebuilds the stacking order and decides who has the
 * keyboard. Closing a dialog or the preset callout from another thread is posted to the message
 * thread. Delayed work holds SafePointers, since the editor may be gone when it runs.
 */
#include "ui/editor/BrelkTalveAudioProcessorEditor.h"

#include "ui/dialogs/DialogFactory.h"
#include "ui/dialogs/ModalTransitionHost.h"

namespace
{
// A missing parameter counts as off, and so does a value of exactly 0.5.
bool isOn (const juce::RangedAudioParameter* p) { return p != nullptr && p->getValue() > 0.5f; }

// True when the component with keyboard focus is c or lies inside it.
bool holdsFocus (juce::Component& c)
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    return focused != nullptr && (focused == &c || c.isParentOf (focused));
}

// Brings c up and gives it the keyboard, unless the keyboard is already inside it
// (a text field someone is typing in must keep it).
void bringToFrontWithFocus (juce::Component& c)
{
    if (holdsFocus (c))
    {
        // Raises c without moving the keyboard focus.
        c.toFront (false);
        return;
    }
    c.toFront (true);
    c.grabKeyboardFocus();
}

// The dialogs paint the bypass darkness while the dim layer is hidden under them.
void handDimToDialogs (const std::vector<std::unique_ptr<juce::Component>>& hosts, juce::Rectangle<int> area,
                       float alpha)
{
    // Hosts of other types are skipped. An alpha of 0 clears a dim set earlier.
    for (const auto& host : hosts)
        if (auto* transitionHost = dynamic_cast<zuvrik::ui::ModalTransitionHost*> (host.get()))
            transitionHost->setUnderlyingDim (area, alpha);
}
} // namespace

//==============================================================================
void BrelkTalveAudioProcessorEditor::showConfirmModal (const juce::String& title, const juce::String& message,
                                                       const juce::String& confirmText, const juce::String& cancelText,
                                                       std::function<void (int)> onResult)
{
    // While the editor is closing the request is dropped and onResult is not called.
    if (editorClosing)
        return;

    // Open menus are closed first, so none is left beneath the dialog.
    dismissStateContextMenu();
    dismissPresetCallouts();

    // The caller hears the result even when the editor has gone meanwhile.
    juce::Component::SafePointer<BrelkTalveAudioProcessorEditor> safeThis (this);
    ZuvDialog::Factory::showConfirm (this, title, message, confirmText, cancelText,
                                     [safeThis, onResult = std::move (onResult)] (int result)
                                     {
                                         // The callback runs before safeThis is tested, because it
                                         // may itself bring the editor down.
                                         if (onResult)
                                             onResult (result);
                                         if (safeThis != nullptr)
                                             safeThis->repaint();
                                     });
}

void BrelkTalveAudioProcessorEditor::appendDialogHost (std::unique_ptr<juce::Component> host)
{
    if (host == nullptr)
        return;

    // The editor owns the host from here on. The vector keeps the order of opening, which
    // removeDialogHost relies on to find the next newest dialog.
    dialogHosts.push_back (std::move (host));
}

void BrelkTalveAudioProcessorEditor::setNewestDialogHost (juce::Component* host)
{
    // Only a weak reference, which turns null if the host is deleted. The count rises here and not
    // in appendDialogHost, so opening a dialog takes one call of each.
    newestDialogHost = host;
    ++openDialogCount;
}

void BrelkTalveAudioProcessorEditor::releaseDialogHost (juce::Component* host)
{
    juce::Component::SafePointer<BrelkTalveAudioProcessorEditor> safeThis (this);
    juce::Component::SafePointer<juce::Component> safeHost (host);
    // Without a message manager there is no thread to post to, so the host stays where it is.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;

    if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        // Runs this method again on the message thread. Editor and host are both checked there, as
        // either may have been deleted in the meantime.
        juce::MessageManager::callAsync (
            [safeThis, safeHost]
            {
                if (safeThis != nullptr && safeHost != nullptr)
                    safeThis->releaseDialogHost (safeHost.getComponent());
            });
        return;
    }

    auto* transitionHost = dynamic_cast<zuvrik::ui::ModalTransitionHost*> (host);
    // A host of another type has no closing fade and is removed at once. A null host also ends up
    // here, and removeDialogHost ignores it.
    if (transitionHost == nullptr)
    {
        removeDialogHost (host);
        return;
    }

    // Closed by a click on one of its buttons: the rest of a double click on that button
    // must not reach what the dialog lay over.
    if (transitionHost->wasAnsweredByClick())
        menuClickShield.coverLastPress();

    // Removed once its closing fade has run; a host already closing ignores this.
    transitionHost->startClose (
        [safeThis, safeHost]
        {
            if (safeThis != nullptr && safeHost != nullptr)
                safeThis->removeDialogHost (safeHost.getComponent());
        });
}

void BrelkTalveAudioProcessorEditor::removeDialogHost (juce::Component* host)
{
    // The search by address also makes a second removal harmless: the host is no longer found, and
    // the method returns before the count drops again.
    const auto it = std::find_if (dialogHosts.begin(), dialogHosts.end(),
                                  [host] (const auto& h)
                                  { return h.get() == host; });
    if (host == nullptr || it == dialogHosts.end())
        return;

    host->setLookAndFeel (nullptr);
    removeChildComponent (host);
    // This destroys the host, so the pointer must not be used after it.
    dialogHosts.erase (it);

    // Keeps the count from going negative when a host was appended but never announced: 0 would
    // become -1 and is set back to 0.
    if (--openDialogCount <= 0)
        openDialogCount = 0;

    // With A and B open, removing B makes A the newest again; removing A leaves B.
    newestDialogHost = dialogHosts.empty() ? nullptr : dialogHosts.back().get();

    // The dialogs hid the dim layer; with the last one gone a bypassed editor is dark again.
    if (dialogHosts.empty() && isOn (bypassParam))
        startDimRun (EphemeralOverlay::fadeInAndStay, 1, 1, bypassDimAlpha, bypassDimAlpha, bypassDimAlpha);

    // Gives the keyboard to the dialog that is now newest, if one remains.
    bringOverlaysToFront();
}

//==============================================================================
void BrelkTalveAudioProcessorEditor::bringOverlaysToFront()
{
    if (! dialogHosts.empty())
    {
        // Runs on each restack, so open dialogs follow a bypass change: they get alpha 0 when
        // bypass is off.
        handDimToDialogs (dialogHosts, bypassDimOverlay.getBounds(), isOn (bypassParam) ? bypassDimAlpha : 0.0f);
        // Left visible, the layer would darken the picture a second time on top of the dialogs'
        // own dim.
        bypassDimOverlay.setVisible (false);
    }

    // Each toFront lands above the calls before it, so the order from here on is the stack from
    // bottom to top: dim layer, panels, header buttons, flashes, callouts, newest dialog, click
    // shield.
    if (bypassDimOverlay.isVisible())
        bypassDimOverlay.toFront (false);

    for (auto* panel : { &infoPanel, &extrasPanel })
        if (panel->isVisible())
            panel->toFront (false);

    // Raised after the panels, so an open panel cannot cover the header's buttons.
    for (auto* c : std::initializer_list<juce::Component*> { &prevPresetButton, &presetNameButton, &nextPresetButton,
                                                             &slotAButton, &slotBButton, &extrasButton,
                                                             &infoPanelHitbox })
        c->toFront (false);

    for (auto* flash : { &presetFlashOverlay, &clickFlashOverlay })
        if (flash->isVisible())
            flash->toFront (false);

    for (auto* callout : { &presetCallout, &stateMenuCallout })
        if (auto* c = callout->getComponent())
            bringToFrontWithFocus (*c);

    // Only the newest dialog is sized and raised. Coming after the callouts, it also takes the
    // keyboard from them.
    if (auto* host = newestDialogHost.getComponent())
    {
        host->setBounds (getLocalBounds());
        bringToFrontWithFocus (*host);
    }

    // Above a dialog the menu row just opened too: a slow second click still belongs to the row.
    if (menuClickShield.mayBelongToRun())
        menuClickShield.toFront (false);
}

//==============================================================================
void BrelkTalveAudioProcessorEditor::dismissPresetCallouts()
{
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;

    if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        // A closing editor posts nothing from another thread.
        if (editorClosing)
            return;
        juce::Component::SafePointer<BrelkTalveAudioProcessorEditor> safeThis (this);
        juce::MessageManager::callAsync (
            [safeThis]
            {
                if (safeThis != nullptr)
                    safeThis->dismissPresetCallouts();
            });
        return;
    }

    if (auto* callout = presetCallout.getComponent())
    {
        // Stops a running animation and puts the callout at its final position.
        juce::Desktop::getInstance().getAnimator().cancelAnimation (callout, true);
        // The editor stops listening before the dismissal, so it gets no visibility or deletion
        // callback for a callout it closes itself. Clearing the look matters because dismiss only
        // posts a message: the box can outlive this call and must not lean on the editor's look by
        // then.
        callout->removeComponentListener (this);
        callout->setLookAndFeel (nullptr);
        if (auto* box = dynamic_cast<juce::CallOutBox*> (callout))
            box->dismiss();
    }
    // Cleared at once, so bringOverlaysToFront does not raise a box that is still waiting to be
    // deleted.
    presetCallout = nullptr;

    // The lock is released even when no callout was open.
    setMenuHoverLock (false);
    if (editorClosing)
        return;

    juce::Component::SafePointer<BrelkTalveAudioProcessorEditor> safeThis (this);
    // The hover check waits until the current event has been handled.
    juce::Timer::callAfterDelay (1,
                                 [safeThis]
                                 {
                                     if (safeThis != nullptr && ! safeThis->editorClosing)
                                         safeThis->refreshPresetBarHover();
                                 });
}

void BrelkTalveAudioProcessorEditor::setMenuHoverLock (bool locked)
{
    for (auto* b : { &prevPresetButton, &presetNameButton, &nextPresetButton })
        b->getProperties().set ("menuHoverLock", locked);
}

void BrelkTalveAudioProcessorEditor::refreshPresetBarHover()
{
    // Without a position no button counts as under the mouse, so the loop fades out all three.
    const auto screenPosition = mousePositionSource != nullptr ? mousePositionSource() : mousePositionIfShown();

    for (auto* b : { &prevPresetButton, &presetNameButton, &nextPresetButton })
    {
        // The null source marks the point as a screen position. It has to be mapped into the
        // editor's own units, because the editor is drawn scaled.
        const auto underMouse =
            screenPosition.has_value()
            && b->getBounds().contains (getLocalPoint (nullptr, screenPosition->roundToInt()));
        // Only ever ends a hover; a button under the mouse is left as it is.
        if (! underMouse)
            b->animateHoverOut();
    }
}

std::optional<juce::Point<float>> BrelkTalveAudioProcessorEditor::mousePositionIfShown() const
{
    // Only a window on screen proves there is a display to ask; without one (an editor
    // never put on screen, a host without X) the mouse cannot be over the buttons.
    if (getPeer() == nullptr)
        return std::nullopt;

    return juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
}

void BrelkTalveAudioProcessorEditor::postHoverRecheck()
{
    juce::Component::SafePointer<BrelkTalveAudioProcessorEditor> safeThis (this);
    juce::Timer::callAfterDelay (1,
                                 [safeThis]
                                 {
                                     if (safeThis == nullptr || safeThis->editorClosing)
                                         return;
                                     // Looked up when the timer fires, not when it was set, so a
                                     // callout opened in between keeps the hover lock.
                                     auto* callout = safeThis->presetCallout.getComponent();
                                     if (callout == nullptr || ! callout->isShowing())
                                         safeThis->setMenuHoverLock (false);
                                     safeThis->refreshPresetBarHover();
                                 });
}
