#pragma once

// Helpers for real windows on a bare virtual display (no window manager).
namespace bareDisplay
{
// Gives the window the X input focus as a window manager would on a click, so the focus
// event reaches JUCE at once rather than when some later X traffic happens to arrive.
// Returns false when there is no display.
bool focusWindow (void* nativeWindowHandle);
} // namespace bareDisplay
