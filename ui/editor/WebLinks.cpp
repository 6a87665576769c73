#include "ui/editor/WebLinks.h"

#if JUCE_LINUX || JUCE_BSD
#include <cerrno>
#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <system_error>
#include <thread>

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
    // A host may unload the plug-in while a browser started from it is still open; the
    // thread waiting for it runs this library's code, so the library stays loaded for good.
    void keepThisLibraryLoaded()
    {
        static const bool kept = []
        {
            Dl_info info {};
            return dladdr (reinterpret_cast<void*> (&keepThisLibraryLoaded), &info) != 0 && info.dli_fname != nullptr
                   && dlopen (info.dli_fname, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE) != nullptr;
        }();
        juce::ignoreUnused (kept);
    }

    void waitFor (pid_t launcher)
    {
        int status = 0;
        while (waitpid (launcher, &status, 0) < 0 && errno == EINTR)
            continue;
    }

    // The launcher may live as long as the browser it starts: a thread of its own waits
    // for it, so it never lingers as a zombie and the caller never waits for it.
    void reapWhenEnded (pid_t launcher)
    {
        keepThisLibraryLoaded();
        try
        {
            std::thread (waitFor, launcher).detach();
        }
        catch (const std::system_error&)
        {
            // No thread to spare: the finished launcher waits for the host to end.
        }
    }

    // Starts xdg-open with the address as its one argument; no shell reads it. posix_spawn
    // shares the host's memory until the exec instead of copying it as fork() would,
    // which would make every page of the host copy-on-write for the audio thread too.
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

        // Nor the host's blocked or ignored signals.
        posix_spawnattr_t attributes;
        if (posix_spawnattr_init (&attributes) != 0)
        {
            posix_spawn_file_actions_destroy (&actions);
            return false;
        }
        sigset_t none, all;
        sigemptyset (&none);
        sigfillset (&all);
        posix_spawnattr_setsigmask (&attributes, &none);
        posix_spawnattr_setsigdefault (&attributes, &all);
        posix_spawnattr_setflags (&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

        const std::string program ("xdg-open");
        const std::string argument (address.toStdString());
        char* argv[] = { const_cast<char*> (program.c_str()), const_cast<char*> (argument.c_str()), nullptr };

        pid_t launcher = 0;
        const auto started = posix_spawnp (&launcher, program.c_str(), &actions, &attributes, argv, environ) == 0;

        posix_spawnattr_destroy (&attributes);
        posix_spawn_file_actions_destroy (&actions);

        if (started)
            reapWhenEnded (launcher);
        return started;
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
