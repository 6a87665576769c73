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
} // namespace toolkit
