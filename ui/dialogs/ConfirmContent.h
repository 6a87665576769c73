#pragma once

#include "ui/dialogs/ModalMessageLabel.h"
#include "ui/dialogs/ZuvModalContent.h"
#include "ui/look/BarButton.h"

namespace ZuvDialog
{
// A message with one or two buttons. The card grows with the message up to a height at
// which the message scrolls instead.
class ConfirmContent : public ZuvModalContent
{
public:
    ConfirmContent (const juce::String& title, const juce::String& message, const juce::String& confirmText,
                    const juce::String& cancelText);

    void resized() override;
    void tick (juce::uint32) override {}

    static constexpr int width = 480;
    static constexpr int minHeight = 180;
    static constexpr int maxHeight = 360;
    static constexpr int chromeHeight = 112;
    static constexpr int messageMeasureWidth = 452;

    // Card height for a message that needs this many pixels.
    static int heightForMessage (int messageHeight);

    juce::Label brandLabel;
    juce::Label titleLabel;
    zuvrik::ui::ModalMessageLabel messageLabel;
    BarButton confirmButton;
    BarButton cancelButton;
};
} // namespace ZuvDialog
