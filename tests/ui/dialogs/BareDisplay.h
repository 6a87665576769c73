#pragma once

// Helpers for real windows on a bare virtual display (no window manager).
namespace bareDisplay
{
// Gives the window the X input focus as a window manager would on a click, so the focus
// event reaches JUCE at once rather than when some later X traffic happens to arrive.
// Returns false when there is no display.
bool focusWindow (void* nativeWindowHandle);

// Test processes run side by side on one display and there is one input focus: a test
// that types into its window holds this for its whole run, so no other process's window
// takes the focus meanwhile.
class ExclusiveFocus
{
public:
    ExclusiveFocus();
    ~ExclusiveFocus();

    ExclusiveFocus (const ExclusiveFocus&) = delete;
    ExclusiveFocus& operator= (const ExclusiveFocus&) = delete;

private:
    int fd = -1;
};
} // namespace bareDisplay
