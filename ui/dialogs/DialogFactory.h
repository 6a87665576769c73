#pragma once

#include "ui/dialogs/DialogOwner.h"
#include "ui/dialogs/ZuvModalContent.h"

#include <functional>
#include <memory>

namespace ZuvDialog
{
// The one way dialogs are shown: each over its owner (the editor), in a host the owner
// keeps until the closing fade has ended. A dialog's result is 1 for confirm, OK, SAVE
// or Return and 0 for cancel or Escape; it is reported exactly once.
class Factory
{
public:
    using CloseFunction = std::function<void (int)>;
    using Setup = std::function<void (ZuvModalContent*, juce::Component*, CloseFunction)>;
    using ResultHandler = std::function<void (ZuvModalContent*, int)>;

    // Does nothing (and reports nothing) off the message thread or without an owner or content.
    static void showOwnedModal (DialogOwner* owner, std::unique_ptr<ZuvModalContent> content, Setup setup,
                                ResultHandler onResult);

    // A message or confirmation; an empty confirm text reads "OK", an empty cancel text
    // leaves the dialog with one button.
    static void showConfirm (DialogOwner* owner, const juce::String& title, const juce::String& message,
                             const juce::String& confirmText, const juce::String& cancelText,
                             std::function<void (int)> onResult);

    // Asks for a preset name; the text is passed on exactly as typed.
    static void showPresetNameDialog (DialogOwner* owner, const juce::String& title, const juce::String& message,
                                      const juce::String& initialText,
                                      std::function<void (int, const juce::String&)> onResult);
};
} // namespace ZuvDialog
