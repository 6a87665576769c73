#pragma once

#include "ui/look/BarButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The A/B state menu shown in a callout under a slot button: four rows, each
// running its action and then closing the menu.
class ZuvStateMenu : public juce::Component
{
public:
    static constexpr int width = 160;
    static constexpr int height = 128;
    static constexpr int rowHeight = 32;

    // slot 0 is A, 1 is B; the first row names the copy direction.
    explicit ZuvStateMenu (int slot = 0);
    ~ZuvStateMenu() override;

    static juce::String copyToOtherText (int slot);

    void setupButton (BarButton& button, std::function<void()> action, bool topLeft, bool topRight,
                      bool bottomLeft, bool bottomRight);

    void paint (juce::Graphics&) override {}
    void resized() override;

    BarButton copyToOtherButton;
    BarButton copyStateButton;
    BarButton pasteStateButton;
    BarButton resetButton;
    std::function<void()> onDismiss;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZuvStateMenu)
};
