/*
 * Gives dialog tests an owner that needs no editor. A dialog's host is appended, which hands over
 * ownership, and then set as newest, which counts it as open. Releasing it moves to the message
 * thread if needed, runs the closing fade and only then removes the host, after which the one
 * opened before it gets the front and the keyboard. Public counters let tests see which calls
 * arrived.
 */
#pragma once

#include "BinaryData.h"
#include "FadeWait.h"
#include "ui/dialogs/DialogOwner.h"
#include "ui/dialogs/ModalTransitionHost.h"

#include <atomic>
#include <memory>
#include <vector>

namespace dialogTest
{
// Stands in for the editor: a 512 x 528 component drawing the editor's background that
// keeps the open dialog hosts, removes each after its closing fade and keeps the newest
// one on top.
class TestDialogOwner : public juce::Component, public ZuvDialog::DialogOwner
{
public:
    TestDialogOwner()
    {
        background = juce::ImageCache::getFromMemory (BinaryData::BRELK_BG_png, BinaryData::BRELK_BG_pngSize);
        setSize (512, 528);
        // This component lies in no window, so settleFades would not find its dialogs without
        // this.
        watchOffScreen (*this);
    }

    ~TestDialogOwner() override
    {
        closing = true;
        newestDialogHost = nullptr;

        // Hosts let go of their look-and-feel before they are destroyed, and they are destroyed
        // here in the body, while the other members still exist.
        for (auto& host : dialogHosts)
            host->setLookAndFeel (nullptr);

        dialogHosts.clear();
    }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::black);
        g.drawImage (background, getLocalBounds().toFloat());
    }

    // Keys that got past every dialog.
    bool keyPressed (const juce::KeyPress&) override
    {
        ++keysReachingOwner;
        // Left unhandled, so counting a key does not swallow it.
        return false;
    }

    juce::Component& getDialogParentComponent() override { return *this; }

    void dismissPresetCallouts() override { ++calloutDismissals; }

    void bringOverlaysToFront() override
    {
        ++frontCalls;

        if (auto* newest = newestDialogHost.getComponent())
        {
            newest->setBounds (getLocalBounds());
            newest->toFront (true);
            newest->grabKeyboardFocus();
        }
    }

    void releaseDialogHost (juce::Component* host) override
    {
        // Either object may be gone by the time a posted call or the end of a fade arrives, so
        // both lambdas hold safe pointers and check them.
        juce::Component::SafePointer<juce::Component> self (this), hostRef (host);

        if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
            return;

        if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
        {
            // Calls this same method again on the message thread. The counter below is reached
            // only there, so a release from another thread counts once.
            juce::MessageManager::callAsync (
                [self, hostRef]
                {
                    if (self != nullptr && hostRef != nullptr)
                        static_cast<TestDialogOwner*> (self.getComponent())->releaseDialogHost (hostRef);
                });
            return;
        }

        ++releases;
        auto* transition = dynamic_cast<zuvrik::ui::ModalTransitionHost*> (host);

        if (transition == nullptr)
        {
            removeDialogHost (host);
            return;
        }

        // Until the fade ends the host stays a child, stays owned and still counts as open.
        transition->startClose (
            [self, hostRef]
            {
                if (self != nullptr && hostRef != nullptr)
                    static_cast<TestDialogOwner*> (self.getComponent())->removeDialogHost (hostRef);
            });
    }

    void removeDialogHost (juce::Component* host)
    {
        auto it = std::find_if (dialogHosts.begin(), dialogHosts.end(),
                                [host] (const auto& owned)
                                { return owned.get() == host; });

        // A host already removed, or never appended, must not lower the count.
        if (it == dialogHosts.end())
            return;

        host->setLookAndFeel (nullptr);
        removeChildComponent (host);
        // This destroys the host, so the raw pointer must not be used after it.
        dialogHosts.erase (it);

        if (--openDialogCount <= 0)
            openDialogCount = 0;

        // Hosts are kept from oldest to newest, so the last one left takes over. With none left
        // the call below moves nothing but still raises frontCalls.
        newestDialogHost = dialogHosts.empty() ? nullptr : dialogHosts.back().get();
        bringOverlaysToFront();
    }

    void appendDialogHost (std::unique_ptr<juce::Component> host) override
    {
        dialogHosts.push_back (std::move (host));
    }

    void setNewestDialogHost (juce::Component* host) override
    {
        // The count goes up here and not in appendDialogHost, so each opened host needs exactly
        // one call.
        newestDialogHost = host;
        ++openDialogCount;
    }

    int getOpenDialogCount() const override { return openDialogCount.load(); }

    // Hosts that still hold the darkness (at most one should).
    int countDimHolders() const
    {
        int n = 0;

        // Looks at direct children, so hosts still fading out are included.
        for (auto* child : getChildren())
            if (auto* host = dynamic_cast<zuvrik::ui::ModalTransitionHost*> (child))
                n += host->holdsTheDim() ? 1 : 0;

        return n;
    }

    std::vector<std::unique_ptr<juce::Component>> dialogHosts;
    juce::Component::SafePointer<juce::Component> newestDialogHost;
    std::atomic<int> openDialogCount { 0 };
    int calloutDismissals = 0;
    int frontCalls = 0;
    int releases = 0;
    int keysReachingOwner = 0;
    bool closing = false;
    juce::Image background;
};
} // namespace dialogTest
