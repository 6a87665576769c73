#pragma once

#include <cstdio>
#include <cstdlib>

#include <X11/Xlib.h>

// What a host's toolkit does around an embedded editor, for the host tests: GTK ends the
// process on any X error its handler sees, and its socket talks XEmbed to the editor's window.
namespace toolkit
{
inline int fatalXError (Display*, XErrorEvent* event)
{
    std::fprintf (stderr, "X error %d for request %d: the host would end here\n",
                  (int) event->error_code, (int) event->request_code);
    std::_Exit (1);
}

enum XEmbedMessage : long
{
    embeddedNotify = 0,
    windowActivate = 1,
    windowDeactivate = 2,
    focusIn = 4,
    focusOut = 5
};

inline int ignoreXError (Display*, XErrorEvent*) { return 0; }

// The toolkit guards its own messages: the editor's window may be gone by the time one arrives.
inline void sendXEmbed (Display* display, Window to, XEmbedMessage message, long detail = 0, long data1 = 0)
{
    XSync (display, False);
    const auto handler = XSetErrorHandler (ignoreXError);

    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = to;
    event.xclient.message_type = XInternAtom (display, "_XEMBED", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = CurrentTime;
    event.xclient.data.l[1] = message;
    event.xclient.data.l[2] = detail;
    event.xclient.data.l[3] = data1;
    XSendEvent (display, to, False, NoEventMask, &event);
    XSync (display, False);
    XSetErrorHandler (handler);
}

// Focus comes and goes as a socket reports it: activated and focused, the editor runs,
// then focus out and back in, those last messages left waiting for the editor.
template <typename RunEditor>
void passFocusThrough (Display* display, Window editor, Window focusWindow, RunEditor&& runEditor)
{
    sendXEmbed (display, editor, windowActivate);
    XSetInputFocus (display, focusWindow, RevertToParent, CurrentTime);
    sendXEmbed (display, editor, focusIn);
    XSync (display, False);
    runEditor();

    sendXEmbed (display, editor, focusOut);
    sendXEmbed (display, editor, windowDeactivate);
    sendXEmbed (display, editor, windowActivate);
    sendXEmbed (display, editor, focusIn);
}

// The host destroys a window and moves another top-level one, which X reports to every
// client, without waiting for the server: the editor's side races with it.
inline void destroyAndMoveAnother (Display* display, Window gone, Window other, int x)
{
    XDestroyWindow (display, gone);
    XMoveWindow (display, other, x, 0);
    XFlush (display);
}
} // namespace toolkit
