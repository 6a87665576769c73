// CPU time per stereo frame of processBlock at 48 kHz, for a few settings and
// block sizes. Prints a table; judges nothing.

#include "core/BrelkTalveAudioProcessor.h"
#include "core/ParameterLayout.h"
#include "ThreadCpuClock.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <random>
#include <vector>

namespace
{
namespace id = talve::params::id;

constexpr double sampleRate = 48000.0;
constexpr int secondsPerRun = 10;
constexpr int runs = 5;

void setParameter (BrelkTalveAudioProcessor& p, const char* paramId, float realValue)
{
    auto* param = p.apvts.getParameter (paramId);
    param->setValueNotifyingHost (param->convertTo0to1 (realValue));
}

struct Setting
{
    const char* name;
    std::function<void (BrelkTalveAudioProcessor&)> configure;
    bool flipPlacementEveryBlock;
};

// Median over several runs of CPU nanoseconds per frame.
double nanosecondsPerFrame (const Setting& setting, int blockSize)
{
    // A new processor for each call, so no filter state or parameter value carries over from one
    // table row to the next.
    BrelkTalveAudioProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::stereo());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    processor.setBusesLayout (layout);
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    // Set before prepareToPlay, which reads the parameters and prepares the chain's stages with
    // them.
    setting.configure (processor);
    processor.prepareToPlay (sampleRate, blockSize);

    // Noise at -6 dBFS, prepared up front so only processBlock is timed.
    std::mt19937 random (42);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    juce::AudioBuffer<float> source (2, 48000);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < source.getNumSamples(); ++i)
            source.setSample (c, i, noise (random));

    juce::AudioBuffer<float> block (2, blockSize);
    juce::MidiBuffer midi;
    // Whole blocks only: 480000 frames give 7500 blocks of 64, but 937 of 512, which is 479744
    // frames. The result is therefore divided by the frames really rendered.
    const auto blocksPerRun = (int) (secondsPerRun * sampleRate) / blockSize;
    auto* placement = processor.apvts.getParameter (id::filterButton);
    int position = 0;
    bool post = false;

    // Captures by reference, so the read position and the placement carry on from the warm-up into
    // the runs.
    auto renderBlocks = [&] (int count)
    {
        double cpu = 0.0;
        for (int b = 0; b < count; ++b)
        {
            // Starts over when a whole block no longer fits: with 512 frames that is after 93
            // blocks, at 47616, and the last 384 frames go unused.
            if (position + blockSize > source.getNumSamples())
                position = 0;
            // processBlock overwrites its buffer, so each block needs fresh input.
            for (int c = 0; c < 2; ++c)
                block.copyFrom (c, 0, source, c, position, blockSize);
            position += blockSize;

            if (setting.flipPlacementEveryBlock)
            {
                // Done before the clock is read, so the cost of notifying listeners stays out of
                // the figure.
                post = ! post;
                placement->setValueNotifyingHost (post ? 1.0f : 0.0f);
            }

            const auto start = threadCpuSeconds();
            processor.processBlock (block, midi);
            cpu += threadCpuSeconds() - start;
        }
        return cpu;
    };

    renderBlocks ((int) sampleRate / blockSize); // one second to settle the ramps

    std::vector<double> results;
    for (int r = 0; r < runs; ++r)
        results.push_back (renderBlocks (blocksPerRun) * 1.0e9 / ((double) blocksPerRun * blockSize));

    std::sort (results.begin(), results.end());
    // With five runs this is index 2, the third smallest, so up to two disturbed runs cannot set
    // the result alone.
    return results[results.size() / 2];
}

void useTemporaryHome()
{
    // A writable array, because mkdtemp fills in the X's in place. If it fails, HOME stays as it
    // was.
    char pattern[] = "/tmp/talve-bench-home-XXXXXX";
    if (auto* dir = mkdtemp (pattern))
        setenv ("HOME", dir, 1);
}
} // namespace

int main()
{
    // Must come before the first processor, whose presets go below HOME.
    useTemporaryHome();
    juce::ScopedJuceInitialiser_GUI juce;

    const Setting settings[] = {
        { "defaults", [] (BrelkTalveAudioProcessor&) {}, false },
        { "TALVENE, drive 10, filters, Safe",
          [] (BrelkTalveAudioProcessor& p)
          {
              setParameter (p, id::talveSwitch, 1.0f);
              setParameter (p, id::talveDrive, 10.0f);
              setParameter (p, id::hpfHz, 80.0f);
              setParameter (p, id::lpfHz, 8000.0f);
              setParameter (p, id::limiterButton, 1.0f);
          },
          false },
        { "placement crossfade", [] (BrelkTalveAudioProcessor&) {}, true },
    };

    // About 20833 ns at 48 kHz, so 208 ns per frame reads as 1 % of realtime.
    const double framePeriodNs = 1.0e9 / sampleRate;
    std::printf ("TALVE processBlock, stereo, %.0f Hz, CPU time per frame (median of %d x %d s)\n\n", sampleRate, runs, secondsPerRun);
    std::printf ("%-34s %6s %12s %14s\n", "setting", "block", "ns/frame", "% of realtime");

    for (const auto& setting : settings)
        for (int blockSize : { 64, 512 })
        {
            const auto ns = nanosecondsPerFrame (setting, blockSize);
            std::printf ("%-34s %6d %12.1f %13.3f%%\n", setting.name, blockSize, ns, 100.0 * ns / framePeriodNs);
        }

    return 0;
}
