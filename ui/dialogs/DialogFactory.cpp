/*
 * Shows dialogs inside the owner's window: a content is wrapped in a host, handed to the owner,
 * faded in, and its answer passed back to a callback. The confirm and preset-name dialogs share
 * one path and differ in a setup step, which wires their buttons, and a report step, which adapts
 * the result. Clicks, Return and Escape end in the same close function, which reports the result
 * first and then asks the owner to release the host.
 */
#include "ui/dialogs/DialogFactory.h"

#include "ui/dialogs/ConfirmContent.h"
#include "ui/dialogs/EmbeddedDialogHost.h"
#include "ui/dialogs/PresetNameContent.h"

#include <atomic>

namespace ZuvDialog
{
namespace
{
    bool onMessageThread()
    {
        auto* mm = juce::MessageManager::getInstanceWithoutCreating();
        return mm != nullptr && mm->isThisTheMessageThread();
    }

    // Every copy shares one closed flag, so only the first call of any copy, on any thread,
    // reports the result. The owner and host may be gone by then: the weak references keep
    // a late call from touching either.
    Factory::CloseFunction makeCloseFunction (DialogOwner& owner, EmbeddedDialogHost& host, ZuvModalContent* content,
                                              Factory::ResultHandler onResult)
    {
        auto closed = std::make_shared<std::atomic<bool>> (false);
        juce::Component::SafePointer<juce::Component> ownerComponent (&owner.getDialogParentComponent());
        juce::Component::SafePointer<juce::Component> hostRef (&host);
        // A raw pointer cannot tell when the owner is gone, so it is used only after
        // ownerComponent is found alive; that component must not outlive the owner.
        auto* ownerPtr = &owner;

        auto finish = [ownerComponent, hostRef, ownerPtr, content, onResult] (int result)
        {
            if (ownerComponent == nullptr || hostRef == nullptr)
                return;

            // The host owns the content, so the handler runs before the release, while the
            // content's fields can still be read.
            if (onResult && content != nullptr)
                onResult (content, result);

            // The handler may have deleted the editor or the host, so both are checked again.
            if (ownerComponent != nullptr && hostRef != nullptr)
                ownerPtr->releaseDialogHost (hostRef.getComponent());
        };

        return [closed, finish] (int result)
        {
            // exchange sets the flag and returns its old value in one step: of two racing calls
            // one gets false and goes on, the other gets true and stops.
            if (closed->exchange (true))
                return;

            auto* mm = juce::MessageManager::getInstanceWithoutCreating();

            if (mm == nullptr)
                return;

            if (! mm->isThisTheMessageThread())
            {
                // The result handler and the release both work on components, so a call from
                // another thread is posted; finish checks its weak references when it runs, not
                // now.
                juce::MessageManager::callAsync ([finish, result]
                                                 { finish (result); });
                return;
            }

            finish (result);
        };
    }

    // The button answers with `result`, but only on a click whose press the host judged
    // made on the question as the user could read it.
    void wireAnswer (BarButton& button, juce::Component* host, Factory::CloseFunction close, int result)
    {
        using zuvrik::ui::ModalTransitionHost;
        juce::Component::SafePointer<juce::Component> shown (host);

        button.pressGate = [shown] (const juce::MouseEvent&)
        {
            auto* h = dynamic_cast<ModalTransitionHost*> (shown.getComponent());
            return h != nullptr && h->acceptsInput();
        };
        button.onClick = [shown, close = std::move (close), result]
        {
            // Noted before close, which on the message thread reports and starts the release
            // before it returns.
            if (auto* h = dynamic_cast<ModalTransitionHost*> (shown.getComponent()))
                h->noteAnsweredByClick();
            close (result);
        };
    }
} // namespace

void Factory::showOwnedModal (DialogOwner* owner, std::unique_ptr<ZuvModalContent> content, Setup setup,
                              ResultHandler onResult)
{
    if (owner == nullptr || content == nullptr || ! onMessageThread())
        return;

    // Both raw pointers are taken before the moves that empty the unique_ptrs; they stay valid
    // because the owner keeps the host and the host keeps the content.
    auto* contentPtr = content.get();
    auto host = std::make_unique<EmbeddedDialogHost> (std::move (content));
    auto* hostPtr = host.get();
    hostPtr->closeFunction = makeCloseFunction (*owner, *hostPtr, contentPtr, std::move (onResult));

    owner->dismissPresetCallouts();
    owner->appendDialogHost (std::move (host));

    auto& parent = owner->getDialogParentComponent();
    parent.addAndMakeVisible (hostPtr);
    // A change of size calls the host's resized(), which centres the content.
    hostPtr->setBounds (parent.getLocalBounds());

    // Recorded before the overlays are raised, because bringOverlaysToFront also raises the newest
    // host.
    owner->setNewestDialogHost (hostPtr);
    owner->bringOverlaysToFront();
    hostPtr->grabKeyboardFocus();
    // Needs the host to be in its parent already: it searches its siblings for the dialog that
    // holds the dim and takes over from that level.
    hostPtr->startOpening();

    // Runs last, so that a setup can move the keyboard focus from the host to a field of its own.
    if (setup)
        setup (contentPtr, hostPtr, hostPtr->closeFunction);
}

void Factory::showConfirm (DialogOwner* owner, const juce::String& title, const juce::String& message,
                           const juce::String& confirmText, const juce::String& cancelText,
                           std::function<void (int)> onResult)
{
    auto setup = [] (ZuvModalContent* content, juce::Component* host, CloseFunction close)
    {
        auto* confirm = dynamic_cast<ConfirmContent*> (content);

        if (confirm == nullptr || host == nullptr)
            return;

        wireAnswer (confirm->confirmButton, host, close, 1);
        wireAnswer (confirm->cancelButton, host, close, 0);
        // The look belongs to the content, so the host must drop it before the content dies; its
        // destructor does so in that order.
        host->setLookAndFeel (&confirm->lookAndFeel);
    };

    auto report = [onResult = std::move (onResult)] (ZuvModalContent*, int result)
    {
        if (onResult)
            onResult (result);
    };

    showOwnedModal (owner, std::make_unique<ConfirmContent> (title, message, confirmText, cancelText),
                    std::move (setup), std::move (report));
}

void Factory::showPresetNameDialog (DialogOwner* owner, const juce::String& title, const juce::String& message,
                                    const juce::String& initialText,
                                    std::function<void (int, const juce::String&)> onResult)
{
    auto setup = [] (ZuvModalContent* content, juce::Component* host, CloseFunction close)
    {
        auto* named = dynamic_cast<PresetNameContent*> (content);

        if (named == nullptr || host == nullptr)
            return;

        wireAnswer (named->primaryButton, host, close, 1);
        wireAnswer (named->cancelButton, host, close, 0);
        host->setLookAndFeel (&named->lookAndFeel);

        // Typing replaces the suggested name at once.
        named->textEditor.grabKeyboardFocus();
        named->textEditor.selectAll();

        // Return in the field answers only a dialog the user could already read.
        named->onSubmit = [close, shown = juce::Component::SafePointer<juce::Component> (host)]
        {
            if (auto* h = dynamic_cast<zuvrik::ui::ModalTransitionHost*> (shown.getComponent()); h != nullptr && ! h->acceptsInput())
                return;
            close (1);
        };
    };

    auto report = [onResult = std::move (onResult)] (ZuvModalContent* content, int result)
    {
        if (! onResult)
            return;

        // Cancel passes the field's text on too, so the caller must look at the result before
        // using the name.
        auto* named = dynamic_cast<PresetNameContent*> (content);
        onResult (result, named != nullptr ? named->textEditor.getText() : juce::String());
    };

    showOwnedModal (owner, std::make_unique<PresetNameContent> (title, message, initialText), std::move (setup),
                    std::move (report));
}
} // namespace ZuvDialog
