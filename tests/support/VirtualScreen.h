#pragma once

// A bare virtual screen has no window manager, so the atoms a window manager would
// have made do not exist yet, and JUCE's first window sets a property on atom 0
// (a fatal X error). Making them first stands in for the window manager.
// The connection stays open so the server keeps them. Linked into a test program,
// it runs once before main, ahead of JUCE reading the atoms.
bool makeWindowManagerAtoms();

// Puts the display's own pointer where a test's synthetic click lands, so JUCE's
// checks of the real pointer position agree with the events.
void warpPointerTo (int screenX, int screenY);
