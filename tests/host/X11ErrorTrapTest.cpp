#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// After GoogleTest: Xlib defines macros (Bool, None) that clash with its names.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/extensions/XShm.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/Xrender.h>

// Outside a Standalone application JUCE stops the X errors of its own connection on that
// connection, and never sets Xlib's error handler, which is one for the whole process and, in a
// plug-in, the host's. The host's threads swap that handler without asking anyone: a GL
// driver's probe saves it and puts it back later, the host puts a new one of its own in,
// another library (another plug-in's copy of an error trap) puts in one that hands each error
// on to the handler it replaced. Each case runs such swaps around JUCE's locked sections in one
// order, and after the steps it names raises errors, asynchronous ones and ones of a reply, on
// the host's connection and on JUCE's. Every handler must then be called just as if JUCE were
// not there at all: an error of the host's reaches the handler in force exactly once (and,
// through a handler that chains, the one that handler replaced, once), an error of JUCE's
// reaches none, and the handler in force is the one the host's side put in last.
namespace
{
struct Calls
{
    int host = 0, hostsNew = 0, probe = 0, chained = 0;

    bool operator== (const Calls& other) const
    {
        return host == other.host && hostsNew == other.hostsNew && probe == other.probe && chained == other.chained;
    }
};

void PrintTo (const Calls& c, std::ostream* out)
{
    *out << "host " << c.host << ", host's new " << c.hostsNew << ", probe " << c.probe << ", chaining " << c.chained;
}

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

int probeHandler (Display*, XErrorEvent*)
{
    ++calls.probe;
    return 0;
}

// A library's handler that passes errors on to the one it replaced. It stops after many
// rounds so that a loop through it fails the case instead of ending the program.
int chainingHandler (Display* display, XErrorEvent* event)
{
    if (++calls.chained > 1000 || chainedTo == nullptr)
        return 0;
    return chainedTo (display, event);
}

// JUCE reaches Xlib through its table of symbols: every time its code sets the
// process-wide handler, after its display is open, goes through this.
juce::X11Symbols::XSetErrorHandler juceSetsThrough = nullptr;
int juceSets = 0;

XErrorHandler countedSetErrorHandler (XErrorHandler handler)
{
    ++juceSets;
    return juceSetsThrough (handler);
}

enum class Step
{
    enter,            // JUCE's window code takes its lock
    leave,            // ... and lets it go
    probeSaves,       // another thread: saved = XSetErrorHandler (its own)
    probeRestores,    // ... then XSetErrorHandler (saved)
    hostPutsItsOwn,   // the host puts a new handler of its own in and keeps it
    chainerTakesOver, // another library's copy, on its own thread: saves the handler, puts its chaining one in
    chainerGivesBack, // ... and puts the saved one back
    errors            // errors on the host's connection and on JUCE's
};

struct Interleaving
{
    std::string name;
    std::vector<Step> steps;
};

void PrintTo (const Interleaving& interleaving, std::ostream* out) { *out << interleaving.name; }

void onAnotherThread (std::function<void()> work)
{
    std::thread thread (std::move (work));
    thread.join();
}

// The process-wide handler as the host's side left it, JUCE aside.
struct Expected
{
    XErrorHandler inForce = hostHandler, probeSaved = nullptr, chainedTo = nullptr;

    Calls forAnErrorOfTheHosts() const
    {
        Calls result;
        auto handler = inForce;
        for (int rounds = 0; handler == chainingHandler && rounds < 4; ++rounds)
        {
            ++result.chained;
            handler = chainedTo;
        }
        result.host = handler == hostHandler ? 1 : 0;
        result.hostsNew = handler == hostsNewHandler ? 1 : 0;
        result.probe = handler == probeHandler ? 1 : 0;
        return result;
    }
};

class X11ErrorFilter : public ::testing::TestWithParam<Interleaving>
{
protected:
    void SetUp() override
    {
        auto* windowSystem = juce::XWindowSystem::getInstance();
        juceDisplay = windowSystem->getDisplay();
        ASSERT_NE (juceDisplay, nullptr) << "needs an X display";

        auto* symbols = juce::X11Symbols::getInstance();
        if (symbols->xSetErrorHandler != countedSetErrorHandler)
        {
            juceSetsThrough = symbols->xSetErrorHandler;
            symbols->xSetErrorHandler = countedSetErrorHandler;
        }
        juceSets = 0;

        hostDisplay = XOpenDisplay (nullptr);
        ASSERT_NE (hostDisplay, nullptr);

        // On each connection, a window id that no longer names a window.
        hostsGoneWindow = goneWindowOf (hostDisplay);
        jucesGoneWindow = goneWindowOf (juceDisplay);

        calls = {};
        probeSaved = chainedTo = nullptr;
        processHandler = XSetErrorHandler (hostHandler);
    }

    void TearDown() override
    {
        while (! locks.empty())
            locks.pop_back();
        EXPECT_EQ (juceSets, 0) << "JUCE set Xlib's process-wide error handler";
        XSetErrorHandler (processHandler);
        if (hostDisplay != nullptr)
            XCloseDisplay (hostDisplay);
    }

    static Window goneWindowOf (Display* display)
    {
        const auto window = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 10, 10, 0, 0, 0);
        XDestroyWindow (display, window);
        XSync (display, False);
        return window;
    }

    static XErrorHandler handlerInForce()
    {
        const auto current = XSetErrorHandler (hostHandler);
        XSetErrorHandler (current);
        return current;
    }

    // Xlib hands an error to the handler as it arrives (asynchronous), or while a call
    // waits for its reply; JUCE's window code meets both.
    static void raiseAsynchronousError (Display* display, Window gone)
    {
        XMapWindow (display, gone);
        XSync (display, False);
    }

    static void raiseErrorOfAReply (Display* display, Window gone)
    {
        XWindowAttributes attributes;
        EXPECT_EQ (XGetWindowAttributes (display, gone, &attributes), 0);
    }

    void checkErrors()
    {
        EXPECT_EQ (handlerInForce(), expected.inForce) << "another handler than the host's side put in last is in force";

        for (auto* raise : { raiseAsynchronousError, raiseErrorOfAReply })
        {
            calls = {};
            raise (hostDisplay, hostsGoneWindow);
            EXPECT_EQ (calls, expected.forAnErrorOfTheHosts()) << "an error on the host's connection";

            calls = {};
            raise (juceDisplay, jucesGoneWindow);
            EXPECT_EQ (calls, Calls {}) << "an error on JUCE's connection";
        }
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
                expected.probeSaved = std::exchange (expected.inForce, probeHandler);
                break;
            case Step::probeRestores:
                onAnotherThread ([]
                                 { XSetErrorHandler (probeSaved); });
                expected.inForce = expected.probeSaved;
                break;
            case Step::hostPutsItsOwn:
                XSetErrorHandler (hostsNewHandler);
                expected.inForce = hostsNewHandler;
                break;
            case Step::chainerTakesOver:
                onAnotherThread ([]
                                 { chainedTo = XSetErrorHandler (chainingHandler); });
                expected.chainedTo = std::exchange (expected.inForce, chainingHandler);
                break;
            case Step::chainerGivesBack:
                onAnotherThread ([]
                                 { XSetErrorHandler (chainedTo); });
                expected.inForce = expected.chainedTo;
                break;
            case Step::errors:
                checkErrors();
                break;
        }
    }

    Display* hostDisplay = nullptr;
    Display* juceDisplay = nullptr;
    Window hostsGoneWindow = 0, jucesGoneWindow = 0;
    XErrorHandler processHandler = nullptr;
    Expected expected;
    std::vector<std::unique_ptr<juce::XWindowSystemUtilities::ScopedXLock>> locks;
};

using S = Step;

// Two copies, each entering and leaving twice on its own thread: this JUCE and another
// library's (another plug-in's copy of a trap), in all 70 orders, with errors after each step.
std::vector<Interleaving> twoCopiesInEveryOrder()
{
    std::vector<Interleaving> orders;
    for (unsigned mask = 0; mask < 256; ++mask)
    {
        if (__builtin_popcount (mask) != 4)
            continue;
        Interleaving order { "TwoCopies", {} };
        int juceSteps = 0, otherSteps = 0;
        for (int slot = 0; slot < 8; ++slot)
        {
            const bool juceMoves = ((mask >> slot) & 1) != 0;
            const bool entering = (juceMoves ? juceSteps++ : otherSteps++) % 2 == 0;
            order.steps.push_back (juceMoves ? (entering ? S::enter : S::leave)
                                             : (entering ? S::chainerTakesOver : S::chainerGivesBack));
            order.steps.push_back (S::errors);
            order.name += juceMoves ? (entering ? "_JuceIn" : "_JuceOut") : (entering ? "_OtherIn" : "_OtherOut");
        }
        orders.push_back (order);
    }
    return orders;
}
} // namespace

TEST_P (X11ErrorFilter, LeavesTheProcessWideHandlerToTheHostAndStopsErrorsOnJucesConnection)
{
    const auto& steps = GetParam().steps;
    for (size_t i = 0; i < steps.size(); ++i)
    {
        SCOPED_TRACE ("step " + std::to_string (i));
        run (steps[i]);
    }
}

INSTANTIATE_TEST_SUITE_P (
    Orders, X11ErrorFilter,
    ::testing::Values (
        // A driver's probe saves the handler while JUCE is in, and puts it back after JUCE
        // left and came in again: what it puts back must be the host's own.
        Interleaving { "ProbeSavesAndRestoresAroundTwoOfJucesSections",
                       { S::enter, S::probeSaves, S::leave, S::enter, S::probeRestores, S::leave, S::errors } },
        // The probe saves the handler in force while JUCE is in and puts it back after JUCE left.
        Interleaving { "ProbeRestoresAfterJuceLeft",
                       { S::enter, S::probeSaves, S::leave, S::probeRestores, S::errors,
                         S::enter, S::errors, S::leave, S::errors,
                         S::enter, S::enter, S::probeSaves, S::leave, S::probeRestores, S::leave, S::errors } },
        // The host's own handler put in while JUCE is in stays after it leaves.
        Interleaving { "HostPutsItsOwnHandlerInWhileJuceIsIn",
                       { S::enter, S::hostPutsItsOwn, S::leave, S::errors,
                         S::enter, S::errors, S::leave, S::errors } },
        // Another library's copy takes over while JUCE is in and stays: it gets each error once.
        Interleaving { "AnotherCopyTakesOverAndStays",
                       { S::enter, S::chainerTakesOver, S::leave, S::errors,
                         S::enter, S::errors, S::leave, S::errors } },
        // Another copy comes and goes while JUCE is in.
        Interleaving { "AnotherCopyComesAndGoesWhileJuceIsIn",
                       { S::enter, S::chainerTakesOver, S::errors, S::chainerGivesBack, S::leave,
                         S::errors, S::enter, S::leave, S::errors } },
        // A library that chains is in force before JUCE's first section and after its last.
        Interleaving { "AChainingHandlerGetsEachErrorOnce",
                       { S::chainerTakesOver, S::errors, S::enter, S::errors, S::leave, S::errors,
                         S::chainerGivesBack, S::errors } }),
    [] (const ::testing::TestParamInfo<Interleaving>& info)
    { return info.param.name; });

INSTANTIATE_TEST_SUITE_P (
    EveryOrder, X11ErrorFilter, ::testing::ValuesIn (twoCopiesInEveryOrder()),
    [] (const ::testing::TestParamInfo<Interleaving>& info)
    { return info.param.name; });

// The extensions JUCE uses set up their part of a connection when first asked, some only
// after JUCE opened it: errors with their own codes must stop on JUCE's connection as well.
TEST (X11ErrorFilterExtensions, StopsErrorsWithExtensionCodesOnJucesConnection)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    ASSERT_NE (display, nullptr) << "needs an X display";
    juce::Desktop::getInstance().getDisplays(); // JUCE asks Xinerama and RandR about the screens

    calls = {};
    const auto previous = XSetErrorHandler (hostHandler);

    XShmSegmentInfo segment {};
    segment.shmseg = XAllocID (display);
    XShmDetach (display, &segment);                                                 // BadShmSeg
    XRRSetOutputPrimary (display, DefaultRootWindow (display), XAllocID (display)); // BadRROutput
    XRenderFreePicture (display, XAllocID (display));                               // BadPicture
    XSync (display, False);

    EXPECT_EQ (calls, Calls {});

    // The same errors on another connection reach the handler, each once.
    calls = {};
    Display* other = XOpenDisplay (nullptr);
    ASSERT_NE (other, nullptr);
    segment.shmseg = XAllocID (other);
    XShmDetach (other, &segment);
    XRRSetOutputPrimary (other, DefaultRootWindow (other), XAllocID (other));
    XRenderFreePicture (other, XAllocID (other));
    XSync (other, False);
    EXPECT_EQ (calls.host, 3);

    XSetErrorHandler (previous);
    XCloseDisplay (other);
}
