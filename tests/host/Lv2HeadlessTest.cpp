// An offline render or a headless host loads the plug-in without its UI. Such an
// instance must never reach for a display: when a display it had opened went away,
// Xlib ended the host process.

#include "Lv2Host.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace
{
std::atomic<int> displayConnections { 0 };

// X servers listen on /tmp/.X11-unix/X<n> (also as an abstract name) or on TCP 6000 + n.
bool isDisplayAddress (const sockaddr* address, socklen_t length)
{
    if (address == nullptr)
        return false;

    if (address->sa_family == AF_UNIX && length > offsetof (sockaddr_un, sun_path))
    {
        const auto* local = reinterpret_cast<const sockaddr_un*> (address);
        const std::string_view path (local->sun_path, length - offsetof (sockaddr_un, sun_path));
        return path.find (".X11-unix") != std::string_view::npos;
    }

    if (address->sa_family == AF_INET || address->sa_family == AF_INET6)
    {
        const auto port = ntohs (address->sa_family == AF_INET ? reinterpret_cast<const sockaddr_in*> (address)->sin_port
                                                               : reinterpret_cast<const sockaddr_in6*> (address)->sin6_port);
        return port >= 6000 && port < 6064;
    }

    return false;
}
} // namespace

// Xlib reaches its server through libxcb's connect(), which this definition takes over
// (the program exports it): every attempt is counted, reachable server or not.
extern "C" int connect (int socket, const sockaddr* address, socklen_t length)
{
    using Connect = int (*) (int, const sockaddr*, socklen_t);
    static const auto next = reinterpret_cast<Connect> (dlsym (RTLD_NEXT, "connect"));

    if (isDisplayAddress (address, length))
        ++displayConnections;

    return next (socket, address, length);
}

namespace
{
const std::string pluginUri = "urn:zuvrik:talve";

TEST (Lv2Headless, RendersAndKeepsStateWithoutReachingForADisplay)
{
    // As on a render server: no display named, so JUCE would fall back to :0.
    unsetenv ("DISPLAY");

    {
        Lv2Host host (TALVE_LV2_BUNDLE, pluginUri);
        ASSERT_TRUE (host.isLoaded());
        ASSERT_TRUE (host.instantiate (48000.0, 256));
        host.activate();
        host.setParameter (pluginUri + ":talveDrive", 9.0f);

        std::vector<std::vector<float>> audio (2, std::vector<float> (4800));
        for (size_t i = 0; i < audio[0].size(); ++i)
            audio[0][i] = audio[1][i] = 0.5f * std::sin (0.05f * (float) i);
        host.process (audio, 256);
        ASSERT_TRUE (std::isfinite (audio[0].back()));

        auto* saved = host.saveState();
        ASSERT_NE (saved, nullptr);
        host.restoreState (saved);
        lilv_state_free (saved);
    }

    EXPECT_EQ (displayConnections.load(), 0);
}
} // namespace
