#include "ui/editor/MenuClickShield.h"

MenuClickShield::MenuClickShield()
{
    setInterceptsMouseClicks (true, false);
    setMouseClickGrabsKeyboardFocus (false);
    setWantsKeyboardFocus (false);
    setAccessible (false);
}

void MenuClickShield::coverLastPress()
{
    // Where the press went down, as JUCE compares the presses of a double click.
    cover (juce::Desktop::getInstance().getMainMouseSource().getLastMouseDownPosition());
    toFront (false);
}

void MenuClickShield::cover (juce::Point<float> screenPosition)
{
    pressPosition = screenPosition;
    pressMs = clock();
    armed = true;
}

bool MenuClickShield::isCovering() const
{
    return armed && clock() - pressMs < (juce::uint32) juce::MouseEvent::getDoubleClickTimeout();
}

// Asked for every mouse move as well: only a held button makes it a press, so hovering
// the controls behind goes on as usual.
bool MenuClickShield::hitTest (int x, int y)
{
    if (! isCovering() || ! juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown())
        return false;

    const auto offset = localPointToGlobal (juce::Point<float> ((float) x, (float) y)) - pressPosition;
    return std::abs (offset.x) < maxOffset && std::abs (offset.y) < maxOffset;
}

// Swallowed, and a third click of the same run is swallowed as well.
void MenuClickShield::mouseDown (const juce::MouseEvent& e)
{
    cover (e.getScreenPosition().toFloat());
}
