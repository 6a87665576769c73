/*
 * Opens one X connection on first use, shares it between atom creation and pointer moves, and
 * keeps it for the life of the process; without a display both do nothing.
 */
#include "support/VirtualScreen.h"

#include <X11/Xlib.h>

static Display* testDisplay()
{
    static Display* display = XOpenDisplay (nullptr);
    return display;
}

bool makeWindowManagerAtoms()
{
    auto* display = testDisplay();
    if (display == nullptr)
        return false;

    const char* names[] = { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                            "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                            "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_WINDOW_TYPE_COMBO" };

    // False means "not only if it exists", so a missing atom is created.
    for (auto* name : names)
        XInternAtom (display, name, False);

    XSync (display, False);
    return true;
}

void warpPointerTo (int screenX, int screenY)
{
    if (auto* display = testDisplay())
    {
        // With None as the source window the move is unconditional, and the coordinates count from
        // the root window's corner.
        XWarpPointer (display, None, DefaultRootWindow (display), 0, 0, 0, 0, screenX, screenY);
        XSync (display, False);
    }
}

// Before main: JUCE reads the atoms once, when it first talks to the display.
static const bool atomsMadeAtStart = makeWindowManagerAtoms();
