#pragma once

#include "ui/dialogs/ModalTransitionHost.h"
#include "ui/dialogs/ZuvModalContent.h"

namespace ZuvDialog
{
// Holds one dialog content over the editor: ticks it, answers Escape and Return, and
// hands the result to the dialog's close function outside the key event.
class EmbeddedDialogHost : public zuvrik::ui::ModalTransitionHost, public juce::MultiTimer
{
public:
    explicit EmbeddedDialogHost (std::unique_ptr<ZuvModalContent> contentToOwn);
    ~EmbeddedDialogHost() override;

    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    using zuvrik::ui::ModalTransitionHost::timerCallback;
    void timerCallback (int timerID) override;

    // Posts a call of the close function with this result to the message thread.
    void requestCloseAsync (int result);

    ZuvModalContent* getContent() const noexcept { return content.get(); }

    static constexpr int contentTickTimerId = 1;
    static constexpr int defaultContentWidth = 480;
    static constexpr int defaultContentHeight = 384;

    std::unique_ptr<ZuvModalContent> content;
    std::function<void (int)> closeFunction;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmbeddedDialogHost)
};
} // namespace ZuvDialog
