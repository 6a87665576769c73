// The A/B state menu: opening and closing it, and its four rows.

#include "ui/editor/BrelkTalveAudioProcessorEditor.h"
#include "ui/editor/EditorSlotAccess.h"
#include "ui/editor/SlotMenuActions.h"
#include "ui/editor/ZuvStateMenu.h"
#include "ui/look/TransparentCalloutLookAndFeel.h"

namespace
{
using Editor = BrelkTalveAudioProcessorEditor;
using EditorRef = juce::Component::SafePointer<Editor>;

// Length of both fades and of the wait before a faded menu is dismissed, so the box stays alive
// until its fade has ended.
constexpr int menuFadeMs = 250;

// Reads the editor's cached copies rather than the processor, so the cache must be in step with
// the slot first. The slot indexes the arrays directly and must be 0 or 1.
zuvSlotMenu::SlotView cachedView (const Editor& e, int slot)
{
    zuvSlotMenu::SlotView view { e.cachedSlotKeys[slot], e.cachedSlotDirty[slot], e.cachedSlotHasBaseline[slot], {} };
    view.baseline.assign (std::begin (e.cachedSlotBaseline[slot]), std::end (e.cachedSlotBaseline[slot]));
    return view;
}

BarButton& slotButton (Editor& e, int slot) { return slot == 0 ? e.slotAButton : e.slotBButton; }

// The other slot is 1 - slot, so 0 gives 1 and 1 gives 0. When copySlot returns false, the cached
// slot, the flash and the host are all left alone.
void copyToOther (Editor& e, int slot)
{
    const auto other = 1 - slot;
    if (! e.audioProcessor->copySlot (slot, other))
        return;
    e.syncSlotFromProcessor (other);
    e.flashSlotButton (other);
    e.audioProcessor->postHostStateChange();
}

// Only the clipboard is written, so unlike the other three actions this one neither refreshes a
// cached slot nor reports a change to the host.
void copyState (Editor& e, int slot)
{
    if (zuvSlotMenu::copyStateToClipboard (*e.audioProcessor, slot, cachedView (e, slot)))
        e.flashSlotButton (slot);
}

void pasteState (Editor& e, int slot)
{
    if (! zuvSlotMenu::pasteClipboardIntoSlot (*e.audioProcessor, slot))
        return;
    e.syncSlotFromProcessor (slot);
    e.flashComponent (slotButton (e, slot), 0.35f);
    e.audioProcessor->postHostStateChange();
}

void resetToDefault (Editor& e, int slot)
{
    if (! zuvSlotMenu::resetSlotToDefault (*e.audioProcessor, slot))
        return;
    e.syncSlotFromProcessor (slot);
    e.flashComponent (slotButton (e, slot), 0.3f);
    e.audioProcessor->postHostStateChange();
}

// A row's action, doing nothing once the editor is gone.
std::function<void()> rowAction (Editor& e, int slot, void (*action) (Editor&, int))
{
    return [weak = EditorRef (&e), slot, action]
    {
        if (weak != nullptr && ! weak->editorClosing)
            action (*weak, slot);
    };
}

std::unique_ptr<ZuvStateMenu> makeMenu (Editor& e, int slot)
{
    auto menu = std::make_unique<ZuvStateMenu> (slot);
    menu->setupButton (menu->copyToOtherButton, rowAction (e, slot, copyToOther), true, true, false, false);
    menu->setupButton (menu->copyStateButton, rowAction (e, slot, copyState), false, false, false, false);
    menu->setupButton (menu->pasteStateButton, rowAction (e, slot, pasteState), false, false, false, false);
    menu->setupButton (menu->resetButton, rowAction (e, slot, resetToDefault), false, false, true, true);
    // Checked once, while the menu is built: a later clipboard change doesn't alter the row, so
    // pasteState still tests whether the paste worked.
    menu->pasteStateButton.setEnabled (zuvSlotMenu::canPaste());
    menu->onDismiss = [weak = EditorRef (&e)]
    {
        if (weak == nullptr)
            return;
        weak->menuClickShield.coverLastPress();
        weak->dismissStateContextMenu();
    };
    menu->setSize (ZuvStateMenu::width, ZuvStateMenu::height);
    return menu;
}

bool isCalloutShowing (const juce::Component::SafePointer<juce::Component>& callout)
{
    return callout != nullptr && callout->isShowing();
}
} // namespace

void BrelkTalveAudioProcessorEditor::showStateContextMenuForSlot (int slot, BarButton& anchor)
{
    if (editorClosing)
        return;

    // Any value but 0 becomes 1, which the row actions rely on when they index the two-slot arrays
    // or compute 1 - slot.
    slot = slot == 0 ? 0 : 1;
    if (isCalloutShowing (stateMenuCallout))
        dismissStateContextMenu();
    dismissPresetCallouts();

    // The callout takes over the menu, and JUCE deletes the box once it is dismissed, so the
    // editor keeps only a SafePointer to it.
    auto& callout = juce::CallOutBox::launchAsynchronously (makeMenu (*this, slot), anchor.getBounds().translated (0, -12), this);
    callout.setLookAndFeel (calloutLookAndFeel.get());
    callout.setArrowSize (0.0f);
    callout.addComponentListener (this);
    callout.setAlpha (0.0f);
    juce::Desktop::getInstance().getAnimator().fadeIn (&callout, menuFadeMs);

    stateMenuCallout = &callout;
    bringOverlaysToFront();

    // An open dialog has to stay above the new menu, so it is raised last.
    if (openDialogCount.load() > 0 && newestDialogHost != nullptr)
        newestDialogHost->toFront (true);
}

void BrelkTalveAudioProcessorEditor::dismissStateContextMenu()
{
    // Components belong to the message thread, so a call from elsewhere is posted there and
    // returns at once; the weak reference covers an editor deleted in between.
    if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
    {
        if (! editorClosing)
            juce::MessageManager::callAsync ([weak = EditorRef (this)]
                                             {
                                                 if (weak != nullptr)
                                                     weak->dismissStateContextMenu(); });
        return;
    }

    if (auto* callout = dynamic_cast<juce::CallOutBox*> (stateMenuCallout.getComponent()))
    {
        auto& animator = juce::Desktop::getInstance().getAnimator();
        animator.cancelAnimation (callout, false);
        callout->removeComponentListener (this);
        callout->setInterceptsMouseClicks (false, false);

        // While the editor closes there is no fade: the box drops the look-and-feel at once,
        // because the delayed path could run after the editor is gone.
        if (editorClosing)
        {
            callout->setLookAndFeel (nullptr);
            callout->dismiss();
            stateMenuCallout = nullptr;
            return;
        }

        animator.fadeOut (callout, menuFadeMs);
        callout->setVisible (false);
        // Holds its own pointer to this box, because stateMenuCallout is cleared below and may
        // already refer to a new menu when the timer fires.
        juce::Timer::callAfterDelay (menuFadeMs, [weak = juce::Component::SafePointer<juce::CallOutBox> (callout)]
                                     {
                                         if (weak == nullptr)
                                             return;
                                         weak->setLookAndFeel (nullptr);
                                         weak->dismiss(); });
    }

    stateMenuCallout = nullptr;
}
