#pragma once

#include "ui/dialogs/ModalMessageLabel.h"
#include "ui/dialogs/ZuvDialogTextEditor.h"
#include "ui/dialogs/ZuvModalContent.h"
#include "ui/look/BarButton.h"

namespace ZuvDialog
{
// A message above a one-line text field, with a primary button (its caption set by the
// subclass) and CANCEL. Return in the field submits.
class TextInputContent : public ZuvModalContent
{
public:
    TextInputContent (const juce::String& title, const juce::String& message, const juce::String& initialText);

    bool returnKeyConfirms (const juce::KeyPress&) override { return true; }
    void tick (juce::uint32) override {}

    static constexpr int defaultWidth = 480;
    static constexpr int defaultHeight = 384;

    std::function<void()> onSubmit;
    juce::Label brandLabel;
    juce::Label titleLabel;
    zuvrik::ui::ModalMessageLabel messageLabel;
    ZuvDialogTextEditor textEditor;
    BarButton primaryButton;
    BarButton cancelButton;
};
} // namespace ZuvDialog
