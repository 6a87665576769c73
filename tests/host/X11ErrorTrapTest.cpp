#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// After GoogleTest: Xlib defines macros (Bool, None) that clash with its names.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

// While JUCE's window code works on its display (a ScopedXLock), a handler of its own is in
// force that ignores errors on that display and hands those on any other display to the
// handler it replaced. Xlib keeps one handler for the whole process, and a host's threads set
// it without asking each other: a GL driver's probe saves and restores it, the host puts its
// own in, another plug-in's copy of JUCE traps on its own thread. Each case sets handlers
// between JUCE's enter and leave in one such order, then raises one error on another
// connection (the host's own): it must reach the host's handler in force exactly once, and
// nothing may hand it round in a loop.
namespace
{
struct Calls
{
    int host = 0, hostsNew = 0, chained = 0;
};
Calls calls;

XErrorHandler probeSaved = nullptr;
XErrorHandler chainedTo = nullptr;

int hostHandler (Display*, XErrorEvent*)
{
    ++calls.host;
    return 0;
}

int hostsNewHandler (Display*, XErrorEvent*)
{
    ++calls.hostsNew;
    return 0;
}

int probeHandler (Display*, XErrorEvent*) { return 0; }

// Another copy of the trap (or any library's handler that passes errors on to the one it
// replaced): from this copy's side it is a handler that may call this one back. It stops
// after many rounds so that a loop through it fails the case instead of ending the program.
int chainingHandler (Display* display, XErrorEvent* event)
{
    if (++calls.chained > 1000 || chainedTo == nullptr)
        return 0;
    return chainedTo (display, event);
}

enum class Step
{
    enter,            // JUCE's window code takes its lock
    leave,            // ... and lets it go
    probeSaves,       // another thread: saved = XSetErrorHandler (its own)
    probeRestores,    // ... then XSetErrorHandler (saved)
    hostPutsItsOwn,   // the host puts a new handler of its own in and keeps it
    chainerTakesOver, // another copy of the trap enters on its own thread
    chainerGivesBack, // ... and leaves
    errorForHost,     // one error on the host's connection: the first handler gets it
    errorForHostsNew  // ... the host's new handler gets it
};

struct Interleaving
{
    const char* name;
    std::vector<Step> steps;
};

void PrintTo (const Interleaving& interleaving, std::ostream* out) { *out << interleaving.name; }

void onAnotherThread (std::function<void()> work)
{
    std::thread thread (std::move (work));
    thread.join();
}

class X11ErrorTrap : public ::testing::TestWithParam<Interleaving>
{
protected:
    void SetUp() override
    {
        auto* windowSystem = juce::XWindowSystem::getInstance();
        ASSERT_NE (windowSystem->getDisplay(), nullptr) << "needs an X display";
        hostDisplay = XOpenDisplay (nullptr);
        ASSERT_NE (hostDisplay, nullptr);

        // A window id of the host's connection that no longer names a window.
        goneWindow = XCreateSimpleWindow (hostDisplay, DefaultRootWindow (hostDisplay), 0, 0, 10, 10, 0, 0, 0);
        XDestroyWindow (hostDisplay, goneWindow);
        XSync (hostDisplay, False);

        calls = {};
        probeSaved = chainedTo = nullptr;
        processHandler = XSetErrorHandler (hostHandler);
    }

    void TearDown() override
    {
        while (! locks.empty())
            locks.pop_back();
        XSetErrorHandler (processHandler);
        if (hostDisplay != nullptr)
            XCloseDisplay (hostDisplay);
    }

    void raiseErrorOnHostsConnection()
    {
        calls = {};
        XMapWindow (hostDisplay, goneWindow);
        XSync (hostDisplay, False);
    }

    void run (Step step)
    {
        switch (step)
        {
            case Step::enter:
                locks.push_back (std::make_unique<juce::XWindowSystemUtilities::ScopedXLock>());
                break;
            case Step::leave:
                locks.pop_back();
                break;
            case Step::probeSaves:
                onAnotherThread ([]
                                 { probeSaved = XSetErrorHandler (probeHandler); });
                break;
            case Step::probeRestores:
                onAnotherThread ([]
                                 { XSetErrorHandler (probeSaved); });
                break;
            case Step::hostPutsItsOwn:
                XSetErrorHandler (hostsNewHandler);
                break;
            case Step::chainerTakesOver:
                onAnotherThread ([]
                                 { chainedTo = XSetErrorHandler (chainingHandler); });
                break;
            case Step::chainerGivesBack:
                onAnotherThread ([]
                                 { XSetErrorHandler (chainedTo); });
                break;
            case Step::errorForHost:
                raiseErrorOnHostsConnection();
                EXPECT_EQ (calls.host, 1);
                EXPECT_EQ (calls.hostsNew, 0);
                EXPECT_LE (calls.chained, 2);
                break;
            case Step::errorForHostsNew:
                raiseErrorOnHostsConnection();
                EXPECT_EQ (calls.host, 0);
                EXPECT_EQ (calls.hostsNew, 1);
                EXPECT_LE (calls.chained, 2);
                break;
        }
    }

    Display* hostDisplay = nullptr;
    Window goneWindow = 0;
    XErrorHandler processHandler = nullptr;
    std::vector<std::unique_ptr<juce::XWindowSystemUtilities::ScopedXLock>> locks;
};
} // namespace

TEST_P (X11ErrorTrap, HandsAnErrorOnAnotherConnectionToTheHostsHandlerOnce)
{
    const auto& steps = GetParam().steps;
    for (size_t i = 0; i < steps.size(); ++i)
    {
        SCOPED_TRACE ("step " + std::to_string (i));
        run (steps[i]);
    }
}

using S = Step;
INSTANTIATE_TEST_SUITE_P (
    Orders, X11ErrorTrap,
    ::testing::Values (
        // The probe saves the trap's handler and puts it back after JUCE left: the trap's
        // handler is in force outside the trap, and JUCE enters again over it.
        Interleaving { "ProbeRestoresTheTrapAfterJuceLeft",
                       { S::enter, S::probeSaves, S::leave, S::probeRestores, S::errorForHost,
                         S::enter, S::errorForHost, S::leave, S::errorForHost,
                         S::enter, S::enter, S::probeSaves, S::leave, S::probeRestores, S::leave, S::errorForHost } },
        // The host's own handler put in while JUCE is in stays after it leaves.
        Interleaving { "HostPutsItsOwnHandlerInWhileJuceIsIn",
                       { S::enter, S::hostPutsItsOwn, S::leave, S::errorForHostsNew,
                         S::enter, S::errorForHostsNew, S::leave, S::errorForHostsNew } },
        // Another copy takes over while this one is in and stays: this copy then enters over
        // it, and each hands errors on to the other.
        Interleaving { "AnotherCopyTakesOverAndStays",
                       { S::enter, S::chainerTakesOver, S::leave, S::errorForHost,
                         S::enter, S::errorForHost, S::leave, S::errorForHost } },
        // Another copy comes and goes while this one is in.
        Interleaving { "AnotherCopyComesAndGoesWhileJuceIsIn",
                       { S::enter, S::chainerTakesOver, S::errorForHost, S::chainerGivesBack, S::leave,
                         S::errorForHost, S::enter, S::leave, S::errorForHost } }),
    [] (const ::testing::TestParamInfo<Interleaving>& info)
    { return std::string (info.param.name); });
