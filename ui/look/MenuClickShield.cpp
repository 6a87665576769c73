#include "ui/look/MenuClickShield.h"

namespace
{
int doubleClickMs() { return juce::MouseEvent::getDoubleClickTimeout(); }
} // namespace

// Sees every press after it was delivered: which buttons it used (a row acting on the
// release no longer finds them held), and when it was made, as a press made after the
// double-click time proves that no later press can still belong to the run. Only presses
// count: JUCE makes up moves of its own, stamped when they are handled.
struct MenuClickShield::PressWatch : juce::MouseListener
{
    explicit PressWatch (MenuClickShield& s) : shield (s) { juce::Desktop::getInstance().addGlobalMouseListener (this); }
    ~PressWatch() override { juce::Desktop::getInstance().removeGlobalMouseListener (this); }

    void mouseDown (const juce::MouseEvent& e) override
    {
        pressMs = e.eventTime.toMilliseconds();
        pressButtons = e.mods.withOnlyMouseButtons();

        if (shield.armed && pressMs - shield.runPressMs >= doubleClickMs())
            shield.armed = false;
    }

    MenuClickShield& shield;
    juce::int64 pressMs = 0;
    juce::ModifierKeys pressButtons;
};

MenuClickShield::MenuClickShield()
    : watch (std::make_unique<PressWatch> (*this))
{
    setInterceptsMouseClicks (true, false);
    setMouseClickGrabsKeyboardFocus (false);
    setWantsKeyboardFocus (false);
    setAccessible (false);
}

MenuClickShield::~MenuClickShield() = default;

void MenuClickShield::coverLastPress()
{
    // Where and when the press went down, as JUCE compares the presses of a double click.
    const auto source = juce::Desktop::getInstance().getMainMouseSource();
    runPosition = source.getLastMouseDownPosition();
    runPressMs = source.getLastMouseDownTime().toMilliseconds();

    // Acting on the press, its buttons are still held; on the release, the watch saw them.
    runButtons = juce::ModifierKeys::currentModifiers.withOnlyMouseButtons();
    if (! runButtons.isAnyMouseButtonDown() && watch->pressMs == runPressMs)
        runButtons = watch->pressButtons;

    armed = runButtons.isAnyMouseButtonDown();
    coveredAtMs = clock();
    toFront (false);
}

bool MenuClickShield::isCovering() const { return armed && clock() - coveredAtMs < (juce::int64) doubleClickMs(); }

bool MenuClickShield::mayBelongToRun() const
{
    return armed && clock() - coveredAtMs < (juce::int64) (doubleClickMs() + lateHandlingMs);
}

// Asked for every mouse move as well: only a press of the run's buttons near its place is
// caught, so hovering and other clicks reach the controls behind as usual. When a press
// was made is not known yet here; mouseDown judges that.
bool MenuClickShield::hitTest (int x, int y)
{
    const auto held = juce::ModifierKeys::currentModifiers.withOnlyMouseButtons();
    if (! mayBelongToRun() || held != runButtons)
        return false;

    const auto offset = localPointToGlobal (juce::Point<float> ((float) x, (float) y)) - runPosition;
    return std::abs (offset.x) < maxOffset && std::abs (offset.y) < maxOffset;
}

// JUCE's own test: strictly within the double-click time of the previous press.
bool MenuClickShield::belongsToRun (const juce::MouseEvent& e) const
{
    return armed && e.mods.withOnlyMouseButtons() == runButtons
           && e.eventTime.toMilliseconds() - runPressMs < (juce::int64) doubleClickMs();
}

void MenuClickShield::mouseDown (const juce::MouseEvent& e)
{
    passedTo = nullptr;

    // Swallowed; a third click of the same run is judged against this one.
    if (belongsToRun (e))
    {
        runPressMs = e.eventTime.toMilliseconds();
        runPosition = e.getScreenPosition().toFloat();
        return;
    }

    // Made after the run was over, only handled late: a click of its own.
    armed = false;
    passOn (e);
}

void MenuClickShield::passOn (const juce::MouseEvent& e)
{
    auto* parent = getParentComponent();
    if (parent == nullptr)
        return;

    // The shield no longer takes presses, so this finds what lies under it.
    auto* target = parent->getComponentAt (parent->getLocalPoint (this, e.position));
    if (target == nullptr || target == this)
        return;

    passedTo = target;
    target->mouseDown (e.getEventRelativeTo (target));
}

void MenuClickShield::mouseDrag (const juce::MouseEvent& e)
{
    // A button would take the drag as the mouse leaving it (the shield is what lies under
    // the mouse), so only a control that follows drags gets them.
    if (auto* target = passedTo.getComponent(); target != nullptr && dynamic_cast<juce::Button*> (target) == nullptr)
        target->mouseDrag (e.getEventRelativeTo (target));
}

void MenuClickShield::mouseUp (const juce::MouseEvent& e)
{
    if (auto* target = passedTo.getComponent())
    {
        passedTo = nullptr;
        target->mouseUp (e.getEventRelativeTo (target));
    }
}
