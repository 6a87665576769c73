#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A menu row, a dialog button or a size-menu row acts on one click and what it lay over
// is uncovered at once, so the rest of a double (or triple) click would land on whatever
// control lies there now. Laid over the whole view, this catches exactly those later
// presses, judged as JUCE counts a double click: the same buttons, near the press that
// acted, and made within the double-click time of the run's previous press. Presses are
// judged by when they were made (their event times), not when they are handled, so a
// busy message thread cannot turn the rest of a double click into a click of its own.
// Any other press reaches the view at once.
class MenuClickShield : public juce::Component
{
public:
    MenuClickShield();
    ~MenuClickShield() override;

    // Something has just acted on the mouse's last press (on the press itself or on its
    // release): swallow the rest of the click run that press began.
    void coverLastPress();

    // Still within the double-click time of the moment the covered press acted.
    bool isCovering() const;

    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;

    // Where the shield reads the time a press is handled, in milliseconds. It only
    // measures how long ago the covered press acted, so it is monotonic; tests may drive
    // it by hand.
    std::function<juce::int64()> clock { []
                                         { return (juce::int64) juce::Time::getMillisecondCounterHiRes(); } };

    // How far (in screen pixels, each way) a later press may lie from the covered one,
    // the limit JUCE itself puts on the clicks of one double click.
    static constexpr float maxOffset = 8.0f;

    // How long after the double-click time a press may still be waiting to be handled:
    // until then a press at the covered place is caught and judged by its own time.
    static constexpr int lateHandlingMs = 1500;

    // Caught at all: the run's buttons held near its place, not long after it acted.
    bool mayBelongToRun() const;

private:
    struct PressWatch;

    bool belongsToRun (const juce::MouseEvent& e) const;
    void passOn (const juce::MouseEvent& e);

    std::unique_ptr<PressWatch> watch;
    juce::Point<float> runPosition;
    juce::ModifierKeys runButtons;
    juce::int64 runPressMs = 0;
    juce::int64 coveredAtMs = 0;
    bool armed = false;
    juce::Component::SafePointer<juce::Component> passedTo;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuClickShield)
};
