#include "ui/editor/WebLinks.h"

#if JUCE_LINUX || JUCE_BSD
#include <cerrno>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;
#endif

#ifndef TALVE_WEBSITE_HOST
#define TALVE_WEBSITE_HOST "zuvrik.example"
#endif

namespace zuvWebLinks
{
namespace
{
    bool isAlnum (juce::juce_wchar c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

    bool isAcceptableAddress (const juce::String& address)
    {
        if (! address.startsWith ("https://"))
            return false;

        const auto rest = address.substring (8);
        const auto host = rest.upToFirstOccurrenceOf ("/", false, false);
        const auto path = rest.fromFirstOccurrenceOf ("/", true, false);
        return isAcceptableHost (host) && path.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/-._~");
    }

#if JUCE_LINUX || JUCE_BSD
    // Starts xdg-open from a short-lived middle process that is reaped here at once; the
    // launcher then belongs to the system, which reaps it, so no child of the host is
    // left behind as a zombie. True when the middle process could start the launcher.
    bool launchXdgOpen (const juce::String& address)
    {
        posix_spawn_file_actions_t actions;
        if (posix_spawn_file_actions_init (&actions) != 0)
            return false;

        // The browser gets no share of the host's terminal or open files.
        for (int fd : { 0, 1, 2 })
            posix_spawn_file_actions_addopen (&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
        posix_spawn_file_actions_addclosefrom_np (&actions, 3);
#endif

        // Everything the middle process needs is made before the fork.
        const std::string program ("xdg-open");
        const std::string argument (address.toStdString());
        char* argv[] = { const_cast<char*> (program.c_str()), const_cast<char*> (argument.c_str()), nullptr };

        const auto middle = fork();
        if (middle == 0)
        {
            pid_t launcher = 0;
            _exit (posix_spawnp (&launcher, program.c_str(), &actions, nullptr, argv, environ) == 0 ? 0 : 1);
        }

        posix_spawn_file_actions_destroy (&actions);
        if (middle < 0)
            return false;

        int status = 0;
        while (waitpid (middle, &status, 0) < 0)
            if (errno != EINTR)
                return true; // a host that reaps its own children took it; the launch went ahead

        return WIFEXITED (status) && WEXITSTATUS (status) == 0;
    }
#endif
} // namespace

juce::String getSiteHost() { return TALVE_WEBSITE_HOST; }

bool isAcceptableHost (const juce::String& host)
{
    const auto name = host.upToFirstOccurrenceOf (":", false, false);
    const auto hasPort = host.containsChar (':');
    const auto port = host.fromFirstOccurrenceOf (":", false, false);

    if (name.isEmpty() || ! name.containsOnly ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789.-"))
        return false;
    if (! isAlnum (name[0]) || ! isAlnum (name.getLastCharacter()))
        return false;
    if (hasPort && (port.isEmpty() || port.length() > 5 || ! port.containsOnly ("0123456789")))
        return false;
    return true;
}

juce::String manualAddress() { return "https://" + getSiteHost() + "/manuals/"; }
juce::String productAddress() { return "https://" + getSiteHost() + "/TALVE"; }

bool openInBrowser (const juce::String& address)
{
    if (! isAcceptableAddress (address))
        return false;

#if JUCE_LINUX || JUCE_BSD
    return launchXdgOpen (address);
#else
    return juce::URL (address).launchInDefaultBrowser();
#endif
}
} // namespace zuvWebLinks
