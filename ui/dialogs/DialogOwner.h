#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ZuvDialog
{
// What an in-window dialog needs of the component it opens over (the editor).
// Dialogs talk to the editor through this, so the dialog code never includes the editor.
class DialogOwner
{
public:
    virtual ~DialogOwner() = default;

    // The component the dialog hosts are added to and cover.
    virtual juce::Component& getDialogParentComponent() = 0;

    // Closes the preset menu (and anything else that must not stay above a dialog).
    virtual void dismissPresetCallouts() = 0;

    // Puts the flash and dim overlays and the newest dialog host back on top.
    virtual void bringOverlaysToFront() = 0;

    // Starts the host's closing fade; when it ends the owner removes and deletes the host.
    virtual void releaseDialogHost (juce::Component* host) = 0;

    // Takes ownership of a new host, appended to the open hosts in opening order.
    virtual void appendDialogHost (std::unique_ptr<juce::Component> host) = 0;

    // Records the newest host and counts one more open dialog.
    virtual void setNewestDialogHost (juce::Component* host) = 0;

    virtual int getOpenDialogCount() const = 0;
};
} // namespace ZuvDialog
