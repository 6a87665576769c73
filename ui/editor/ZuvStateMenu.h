#pragma once

#include "ui/look/BarButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The A/B state menu's rows, shown in a callout under a slot button.
class ZuvStateMenu : public juce::Component
{
public:
    ZuvStateMenu();
    ~ZuvStateMenu() override;

    void paint (juce::Graphics&) override {}
    void resized() override;

    std::function<void()> onDismiss;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZuvStateMenu)
};
