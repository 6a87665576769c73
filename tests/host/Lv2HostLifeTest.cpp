#include "Lv2Host.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

// A DAW's life with the plug-in across its own threads: its main thread instantiates it and
// restores a preset while the audio thread already runs it; an export then runs it offline
// on another thread, after which the host deactivates and reactivates it; a second restore
// comes during playback, and the main thread destroys it, which unloads the library.
namespace
{
const std::string pluginUri = "urn:zuvrik:talve";
constexpr double rate = 48000.0;
constexpr int hostBlock = 1024;

std::string param (const char* id) { return pluginUri + ":" + id; }

void fillSine (Lv2Host& host, int length, long long& phase)
{
    for (int i = 0; i < length; ++i, ++phase)
    {
        host.inputChannel (0)[i] = 0.4f * std::sin (0.05f * (float) (phase % 100000));
        host.inputChannel (1)[i] = 0.3f * std::sin (0.031f * (float) (phase % 100000) + 1.0f);
    }
}

// One block as a host's process callback runs it; false when the output is not finite.
bool runBlock (Lv2Host& host, int length, long long& phase, float& peak)
{
    fillSine (host, length, phase);
    host.writePendingMessages();
    host.run (length);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
        {
            const auto s = host.outputChannel (c)[i];
            if (! std::isfinite (s))
                return false;
            peak = std::max (peak, std::abs (s));
        }
    return true;
}

// The host's audio thread: runs the plug-in in real time, block after block, until stopped.
class AudioThread
{
public:
    explicit AudioThread (Lv2Host& hostToRun) : host (hostToRun)
    {
        thread = std::thread ([this]
        {
            long long phase = 0;
            float peak = 0;
            while (! stopping.load())
            {
                finite = runBlock (host, 256, phase, peak) && finite.load();
                ++blocks;
                std::this_thread::sleep_for (std::chrono::microseconds (500));
            }
            loudest = peak;
        });
    }

    ~AudioThread() { stop(); }

    void stop()
    {
        stopping = true;
        if (thread.joinable())
            thread.join();
    }

    // Waits until the thread has run this many more blocks (or a generous while has passed).
    void waitForBlocks (int count) const
    {
        const auto target = blocks.load() + count;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (20);
        while (blocks.load() < target && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }

    std::atomic<bool> finite { true };
    float loudest = 0; // read after stop()

private:
    Lv2Host& host;
    std::atomic<bool> stopping { false };
    std::atomic<int> blocks { 0 };
    std::thread thread;
};

// A host's export: two seconds rendered offline (free-wheeling) on a thread of its own.
bool exportOffline (Lv2Host& host, float& peak)
{
    bool finite = true;
    std::thread exporter ([&]
    {
        host.setControl ("freeWheeling", 1.0f);
        long long phase = 0;
        for (int done = 0; done < 2 * (int) rate; done += hostBlock)
            finite = runBlock (host, hostBlock, phase, peak) && finite;
        host.setControl ("freeWheeling", 0.0f);
    });
    exporter.join();
    return finite;
}

// The text of a preset with settings far from the defaults, saved from an instance of its own.
std::string presetText()
{
    Lv2Host host (TALVE_LV2_BUNDLE, pluginUri);
    if (! host.isLoaded() || ! host.instantiate (rate, hostBlock))
        return {};
    host.activate();
    host.setParameter (param ("talveDrive"), 8.5f);
    host.setParameter (param ("talveSwitch"), 1.0f);
    host.setParameter (param ("hpfHz"), 200.0f);
    host.setParameter (param ("limiterButton"), 1.0f);
    host.setParameter (param ("globalMix"), 70.0f);
    long long phase = 0;
    float peak = 0;
    runBlock (host, 256, phase, peak);
    auto* state = host.saveState();
    auto text = state != nullptr ? host.stateText (state) : std::string();
    lilv_state_free (state);
    return text;
}

// The state an instance saves, with nothing else going on, after restoring the preset if
// there is one.
std::string savedAlone (const std::string& preset)
{
    Lv2Host host (TALVE_LV2_BUNDLE, pluginUri);
    if (! host.isLoaded() || ! host.instantiate (rate, hostBlock))
        return {};
    host.activate();
    if (! preset.empty())
    {
        auto* state = host.stateFromText (preset);
        host.restoreProperties (state);
        lilv_state_free (state);
    }
    auto* saved = host.saveState();
    auto text = saved != nullptr ? host.stateText (saved) : std::string();
    lilv_state_free (saved);
    return text;
}

int threadCount()
{
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator ("/proc/self/task"))
        count += entry.is_directory() ? 1 : 0;
    return count;
}

// A thread that was told to stop can still be on its way out for a moment after it was
// waited for; one that stays past a second was left running.
int threadCountSettlingAt (int expected)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds (1);
    auto count = threadCount();
    while (count != expected && std::chrono::steady_clock::now() < deadline)
    {
        std::this_thread::sleep_for (std::chrono::milliseconds (5));
        count = threadCount();
    }
    return count;
}

// Restores the state on this thread while the host's audio thread plays the plug-in.
void restoreWhilePlaying (Lv2Host& host, const LilvState* state)
{
    AudioThread audio (host);
    audio.waitForBlocks (4);
    host.restoreProperties (state);
    audio.waitForBlocks (20);
    audio.stop();
    EXPECT_TRUE (audio.finite.load());
    EXPECT_GT (audio.loudest, 0.01f);
}

// One session, run on the thread that calls it as a DAW's main thread does.
void runSession (const std::string& preset, const std::string& expectedState)
{
    Lv2Host host (TALVE_LV2_BUNDLE, pluginUri);
    ASSERT_TRUE (host.isLoaded());
    ASSERT_TRUE (host.instantiate (rate, hostBlock));
    host.activate();

    auto* state = host.stateFromText (preset);
    ASSERT_NE (state, nullptr);
    restoreWhilePlaying (host, state);

    float exported = 0;
    EXPECT_TRUE (exportOffline (host, exported));
    EXPECT_GT (exported, 0.01f);

    host.deactivate();
    host.activate();

    restoreWhilePlaying (host, state);
    lilv_state_free (state);

    auto* saved = host.saveState();
    ASSERT_NE (saved, nullptr);
    // Each host maps URIs on its own, so the states are compared as text.
    EXPECT_EQ (host.stateText (saved), expectedState);
    lilv_state_free (saved);
}
} // namespace

TEST (Lv2HostLife, RestoresExportsAndClosesAcrossAHostsThreadsAndLeavesNoThreadBehind)
{
    // A sanitizer's runtime starts a thread of its own along with the process's first.
    std::thread ([] {}).join();
    const auto threadsBefore = threadCount();
    const auto preset = presetText();
    ASSERT_FALSE (preset.empty());
    const auto expected = savedAlone (preset);
    ASSERT_FALSE (expected.empty());
    ASSERT_NE (expected, savedAlone ({})) << "the preset must differ from a new instance's state";
    EXPECT_EQ (threadCountSettlingAt (threadsBefore), threadsBefore) << "instances closed on this thread left threads running";

    // The library stays loaded between sessions (its C++ runtime's unique symbols keep it
    // in), so each session starts JUCE again in it and its last instance must stop every
    // thread the plug-in started.
    for (int session = 0; session < 3; ++session)
    {
        std::thread mainThread ([&] { runSession (preset, expected); });
        mainThread.join();
        EXPECT_EQ (threadCountSettlingAt (threadsBefore), threadsBefore) << "session " << session << " left threads running";
    }
}
