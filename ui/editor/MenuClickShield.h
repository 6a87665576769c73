#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// A menu row acts on the press (or release) of a click and the menu closes at once, so
// the rest of a double click would land on whatever control lay under the row. Laid over
// the whole editor, this catches exactly those later presses: a button held down within
// the double-click time and at the place of the press that chose the row, as JUCE counts
// a double click. A press anywhere else, or after that time, reaches the editor at once.
class MenuClickShield : public juce::Component
{
public:
    MenuClickShield();

    // A menu row has just acted on the mouse's press: swallow the rest of its double click.
    void coverLastPress();

    // Still within the double-click time of the covered press.
    bool isCovering() const;

    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent& e) override;

    // Where the shield reads the time in milliseconds; tests may drive it by hand.
    std::function<juce::uint32()> clock { &juce::Time::getMillisecondCounter };

    // How far (in screen pixels, each way) a later press may lie from the covered one,
    // the limit JUCE itself puts on the clicks of one double click.
    static constexpr float maxOffset = 8.0f;

private:
    void cover (juce::Point<float> screenPosition);

    juce::Point<float> pressPosition;
    juce::uint32 pressMs = 0;
    bool armed = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MenuClickShield)
};
