#pragma once

#include "ui/dialogs/DialogLookAndFeel.h"

namespace ZuvDialog
{
// Base of every dialog's content: a dark card that brings its own look-and-feel, which
// the show functions install on the dialog's host.
class ZuvModalContent : public juce::Component
{
public:
    ZuvModalContent();
    ~ZuvModalContent() override;

    void paint (juce::Graphics& g) override;

    // Whether Return (without Ctrl) confirms the dialog.
    virtual bool returnKeyConfirms (const juce::KeyPress& key);

    // Called by the host every 16 ms with the millisecond counter.
    virtual void tick (juce::uint32 nowMs);

    static constexpr float cornerRadius = 12.0f;

    ZuvDialog::LookAndFeel lookAndFeel;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZuvModalContent)
};
} // namespace ZuvDialog
