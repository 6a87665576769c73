// The open editor's cost on the message thread: the share of one core the message
// thread uses over 10 s with the editor in a window, first idle (no audio), then
// with audio playing so the meters and the LED move. Prints the figures; judges nothing.
// Run it on a display, e.g. scripts/with-display.sh build/test/bench/talve_editor_bench

#include "ThreadCpuClock.h"
#include "core/BrelkTalveAudioProcessor.h"
#include "ui/editor/BrelkTalveAudioProcessorEditor.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <thread>

namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int seconds = 10;

// A host transport that is always playing, so the meters count as active.
struct PlayingHead final : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        return info;
    }
};

// Runs the message loop as a host does (blocking until the next message) for a while;
// returns the share of one core the loop used.
double messageThreadShare (int forSeconds)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    const auto cpuStart = threadCpuSeconds();
    while (juce::Time::getMillisecondCounterHiRes() - start < forSeconds * 1000.0)
        juce::detail::dispatchNextMessageOnSystemQueue (false);

    const auto wall = (juce::Time::getMillisecondCounterHiRes() - start) * 0.001;
    return (threadCpuSeconds() - cpuStart) / wall;
}

// The host's audio thread: one block every block period, a -6 dBFS signal whose level
// swings, so the meters keep moving.
struct AudioThread
{
    explicit AudioThread (BrelkTalveAudioProcessor& p) : processor (p), thread ([this]
                                                                                { run(); }) {}

    ~AudioThread()
    {
        running = false;
        thread.join();
    }

    void run()
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        const auto period = std::chrono::microseconds ((long long) (1.0e6 * blockSize / sampleRate));
        auto next = std::chrono::steady_clock::now();
        for (long long n = 0; running; ++n)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                const auto t = (double) (n * blockSize + i) / sampleRate;
                const auto swell = 0.5 + 0.5 * std::sin (2.0 * juce::MathConstants<double>::pi * 0.7 * t);
                const auto s = (float) (0.5 * swell * std::sin (2.0 * juce::MathConstants<double>::pi * 220.0 * t));
                buffer.setSample (0, i, s);
                buffer.setSample (1, i, s);
            }
            processor.processBlock (buffer, midi);
            next += period;
            std::this_thread::sleep_until (next);
        }
    }

    BrelkTalveAudioProcessor& processor;
    std::atomic<bool> running { true };
    std::thread thread;
};
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI gui;

    BrelkTalveAudioProcessor processor;
    PlayingHead head;
    processor.setPlayHead (&head);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);

    // The floor: the processor's own message-thread timers, no editor.
    messageThreadShare (1);
    const auto baseline = messageThreadShare (seconds);

    double idle = 0.0, playing = 0.0;
    {
        BrelkTalveAudioProcessorEditor editor (processor);
        editor.setTopLeftPosition (40, 40);
        editor.addToDesktop (0);
        editor.setVisible (true);
        if (editor.getPeer() == nullptr)
        {
            std::fprintf (stderr, "no window: run this on a display\n");
            return 1;
        }

        messageThreadShare (1); // first paints and settling
        idle = messageThreadShare (seconds);

        AudioThread audio (processor);
        messageThreadShare (1);
        playing = messageThreadShare (seconds);
    }
    processor.releaseResources();

    std::printf ("editor open, message thread share of one core over %d s\n", seconds);
    std::printf ("| state | message thread |\n|---|---|\n");
    std::printf ("| no editor (processor only, no audio) | %.2f %% |\n", baseline * 100.0);
    std::printf ("| idle (no audio) | %.2f %% |\n", idle * 100.0);
    std::printf ("| audio playing, meters moving | %.2f %% |\n", playing * 100.0);
    return 0;
}
