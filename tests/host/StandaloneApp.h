#pragma once

// The built Standalone started as a process on the test display, found by its window
// and driven from outside, as a person would.

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

namespace standaloneTest
{
constexpr int designWidth = 512;
constexpr int designHeight = 528;

inline juce::String run (const juce::StringArray& command)
{
    juce::ChildProcess process;
    if (! process.start (command))
        return {};
    auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (5000);
    return output.trim();
}

inline bool waitFor (const std::function<bool()>& condition, int timeoutMs = 10000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
    while ((juce::int32) (end - juce::Time::getMillisecondCounter()) > 0)
    {
        if (condition())
            return true;
        juce::Thread::sleep (50);
    }
    return condition();
}

struct WindowGeometry
{
    int x = 0, y = 0, width = 0, height = 0;
    bool operator== (const WindowGeometry& o) const
    {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
};

// Where a place of the editor's design (at 100 %) is on the screen: the window's frame adds
// the same border left, right and below, the title and notice bars above.
inline juce::Point<int> onScreen (const WindowGeometry& window, juce::Point<int> design)
{
    const auto border = (window.width - designWidth) / 2;
    const auto top = window.height - designHeight - border;
    return { window.x + border + design.x, window.y + top + design.y };
}

// A click there. The pointer is moved only when it is elsewhere: a synchronous move onto the
// spot it already rests on waits for a motion that never comes.
inline std::string clickCommand (juce::Point<int> onScreenAt)
{
    const auto x = std::to_string (onScreenAt.x), y = std::to_string (onScreenAt.y);
    return "sh -c 'eval $(xdotool getmouselocation --shell); if [ \"$X $Y\" = \"" + x + " " + y
           + "\" ]; then xdotool click 1; else xdotool mousemove --sync " + x + " " + y + " click 1; fi'";
}

// Real input through the X server, then time for the Standalone to act on it.
inline bool xdotool (const std::string& arguments, int thenWaitMs)
{
    const auto ok = std::system (("xdotool " + arguments).c_str()) == 0;
    juce::Thread::sleep (thenWaitMs);
    return ok;
}

// The Standalone running in a home folder of its own.
class StandaloneApp
{
public:
    explicit StandaloneApp (const juce::File& homeFolder) : home (homeFolder) {}

    ~StandaloneApp() { stop(); }

    bool start()
    {
        setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        unsetenv ("XDG_CONFIG_HOME");
        return process.start (juce::StringArray { TALVE_STANDALONE_BINARY }, 0);
    }

    void stop()
    {
        if (process.isRunning())
        {
            process.kill();
            process.waitForProcessToFinish (5000);
        }
    }

    bool findWindow()
    {
        return waitFor (
            [this]
            {
                windowId = run ({ "xdotool", "search", "--onlyvisible", "--name", "^TALVE$" })
                               .upToFirstOccurrenceOf ("\n", false, false);
                return windowId.isNotEmpty() && holdsTheEditor();
            },
            20000);
    }

    // A busy machine can show the window for a while at its first small size, before the
    // editor is in it: no editor is smaller than its 75 % size.
    bool holdsTheEditor() const
    {
        const auto g = geometry();
        return g.width >= designWidth * 3 / 4 && g.height >= designHeight * 3 / 4;
    }

    WindowGeometry geometry() const
    {
        WindowGeometry g;
        for (const auto& line : juce::StringArray::fromLines (run ({ "xdotool", "getwindowgeometry", "--shell", windowId })))
        {
            const auto value = line.fromFirstOccurrenceOf ("=", false, false).getIntValue();
            if (line.startsWith ("X="))
                g.x = value;
            if (line.startsWith ("Y="))
                g.y = value;
            if (line.startsWith ("WIDTH="))
                g.width = value;
            if (line.startsWith ("HEIGHT="))
                g.height = value;
        }
        return g;
    }

    // Waits until the window keeps the same geometry for half a second.
    WindowGeometry settledGeometry()
    {
        WindowGeometry last = geometry();
        int stableFor = 0;
        waitFor (
            [&]
            {
                const auto now = geometry();
                stableFor = now == last ? stableFor + 1 : 0;
                last = now;
                return stableFor >= 5;
            },
            10000);
        return last;
    }

    juce::File settingsFile() const { return home.getChildFile (".config/zuvrik/Rescale-TALVE.settings"); }
    juce::File userPreset (const juce::String& name) const
    {
        return home.getChildFile (".config/zuvrik/TALVE/Presets/User").getChildFile (name + ".zuv");
    }

    juce::File home;
    juce::ChildProcess process;
    juce::String windowId;
};

// A test with a home folder of its own for the Standalone, which goes when the test ends.
class StandaloneHome : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const auto* previous = std::getenv ("HOME"))
            oldHome = previous;
        home = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("talve-standalone", "", false);
        home.createDirectory();
    }

    void TearDown() override
    {
        setenv ("HOME", oldHome.toRawUTF8(), 1);
        home.deleteRecursively();
    }

    juce::String oldHome;
    juce::File home;
};

// The same with the Standalone open, its window settled.
class StandaloneOpen : public StandaloneHome
{
protected:
    void SetUp() override
    {
        StandaloneHome::SetUp();
        app = std::make_unique<StandaloneApp> (home);
        ASSERT_TRUE (app->start());
        ASSERT_TRUE (app->findWindow());
        window = app->settledGeometry();
    }

    void TearDown() override
    {
        app.reset();
        StandaloneHome::TearDown();
    }

    std::unique_ptr<StandaloneApp> app;
    WindowGeometry window;
};
} // namespace standaloneTest
