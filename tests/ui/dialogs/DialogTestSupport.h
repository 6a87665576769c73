#pragma once

#include "FadeWait.h"
#include "TestDialogOwner.h"
#include "support/MessagePump.h"
#include "ui/dialogs/DialogFactory.h"
#include "ui/dialogs/EmbeddedDialogHost.h"

#include <gtest/gtest.h>

namespace dialogTest
{
// A content whose Return handling the test chooses, counting its ticks.
struct ProbeContent : ZuvDialog::ZuvModalContent
{
    explicit ProbeContent (bool confirmsOnReturn = true, int w = 300, int h = 200)
        : confirms (confirmsOnReturn)
    {
        setSize (w, h);
    }

    bool returnKeyConfirms (const juce::KeyPress&) override { return confirms; }
    void tick (juce::uint32) override { ++ticks; }

    bool confirms;
    int ticks = 0;
};

// Everything one dialog reported, and what showOwnedModal handed to its setup.
struct Opened
{
    ZuvDialog::EmbeddedDialogHost* host = nullptr;
    ProbeContent* content = nullptr;
    ZuvDialog::Factory::CloseFunction close;
    std::vector<int> results;
    int setupCalls = 0;
};

inline void openProbe (TestDialogOwner& owner, Opened& opened, bool confirmsOnReturn = true)
{
    auto content = std::make_unique<ProbeContent> (confirmsOnReturn);
    opened.content = content.get();

    ZuvDialog::Factory::showOwnedModal (
        &owner, std::move (content),
        [&opened] (ZuvDialog::ZuvModalContent*, juce::Component* host, ZuvDialog::Factory::CloseFunction close)
        {
            ++opened.setupCalls;
            opened.host = dynamic_cast<ZuvDialog::EmbeddedDialogHost*> (host);
            opened.close = std::move (close);
        },
        [&opened] (ZuvDialog::ZuvModalContent*, int result)
        { opened.results.push_back (result); });
}

// Lets posted calls run and fades finish.
inline void settle (int ms = 400) { settleFades (ms); }

// The newest open host of the owner, as the dialog factory left it.
inline ZuvDialog::EmbeddedDialogHost* newestHost (TestDialogOwner& owner)
{
    return dynamic_cast<ZuvDialog::EmbeddedDialogHost*> (owner.newestDialogHost.getComponent());
}
} // namespace dialogTest
