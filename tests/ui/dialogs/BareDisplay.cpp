// Real-window tests run on a bare virtual display with no window manager. JUCE only looks
// up the window-manager atoms (WM_PROTOCOLS and friends) that already exist, and on a bare
// display it then sets a window property on atom 0, which kills the process with BadAtom.
// Interning those names before JUCE opens the display gives it what a desktop would have.
// The connection stays open so the server keeps the atoms even without -noreset.

#include "BareDisplay.h"

#include <cerrno>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <initializer_list>
#include <string>
#include <sys/file.h>
#include <unistd.h>

namespace
{
struct Xlib
{
    Xlib()
    {
        if (std::getenv ("DISPLAY") == nullptr || (library = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL)) == nullptr)
            return;

        auto open = reinterpret_cast<void* (*) (const char*)> (dlsym (library, "XOpenDisplay"));
        auto intern = reinterpret_cast<unsigned long (*) (void*, const char*, int)> (dlsym (library, "XInternAtom"));
        setInputFocus = reinterpret_cast<int (*) (void*, unsigned long, int, unsigned long)> (
            dlsym (library, "XSetInputFocus"));
        sync = reinterpret_cast<int (*) (void*, int)> (dlsym (library, "XSync"));

        if (open == nullptr || intern == nullptr || sync == nullptr || (display = open (nullptr)) == nullptr)
            return;

        for (auto* name : { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_CHANGE_STATE",
                            "WM_STATE", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL", "_NET_WM_STATE",
                            "_NET_WM_STATE_HIDDEN" })
            intern (display, name, 0);

        sync (display, 0);
    }

    void* library = nullptr;
    void* display = nullptr;
    int (*setInputFocus) (void*, unsigned long, int, unsigned long) = nullptr;
    int (*sync) (void*, int) = nullptr;
};

// Built before main, so before JUCE opens its own connection.
Xlib xlib;
} // namespace

namespace bareDisplay
{
bool focusWindow (void* nativeWindowHandle)
{
    if (xlib.display == nullptr || xlib.setInputFocus == nullptr || nativeWindowHandle == nullptr)
        return false;

    constexpr int revertToParent = 2;
    xlib.setInputFocus (xlib.display, (unsigned long) nativeWindowHandle, revertToParent, 0);
    xlib.sync (xlib.display, 0);
    return true;
}

ExclusiveFocus::ExclusiveFocus()
{
    const char* display = std::getenv ("DISPLAY");
    std::string path = "/tmp/talve-window-focus";

    for (const char* c = display != nullptr ? display : ""; *c != 0; ++c)
        path += (*c >= '0' && *c <= '9') ? *c : '-';

    fd = open (path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);

    while (fd >= 0 && flock (fd, LOCK_EX) != 0 && errno == EINTR)
    {
    }
}

ExclusiveFocus::~ExclusiveFocus()
{
    if (fd >= 0)
        close (fd);
}
} // namespace bareDisplay
