#include "core/BrelkTalveAudioProcessor.h"
#include "realtime/AllocationCounter.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <mutex>
#include <random>

namespace
{
// Sweeps every parameter through its range between blocks (as host automation
// does) and counts what the audio thread does inside processBlock.
void runAutomatedBlocks (int channels, int blockSize, rtcheck::Counts& counts)
{
    ProcessorHarness h (channels, 48000.0, blockSize);
    h.prepare();

    std::mt19937 random (7);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    auto& params = h.processor->getParameters();

    rtcheck::reset();
    for (int block = 0; block < 400; ++block)
    {
        auto* p = params[block % params.size()];
        p->setValueNotifyingHost (unit (random));

        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, noise (random));

        const rtcheck::ScopedRealtimeCheck check;
        h.processor->processBlock (buffer, midi);
    }
    counts = rtcheck::current();
}

TEST (RealtimeSafety, ProcessBlockNeitherAllocatesNorLocksWhileAutomated)
{
    struct Case
    {
        int channels, blockSize;
    };
    for (auto c : { Case { 2, 512 }, Case { 1, 64 }, Case { 2, 1000 }, Case { 2, 1 } })
    {
        rtcheck::Counts counts;
        runAutomatedBlocks (c.channels, c.blockSize, counts);
        EXPECT_EQ (counts.allocations, 0) << c.channels << " channels, blocks of " << c.blockSize;
        EXPECT_EQ (counts.locks, 0) << c.channels << " channels, blocks of " << c.blockSize;
    }
}

TEST (RealtimeSafety, TheCounterSeesAllocationsAndLocks)
{
    rtcheck::reset();
    {
        const rtcheck::ScopedRealtimeCheck check;
        juce::MemoryBlock block (100);
        block.ensureSize (100000);
        std::mutex m;
        const std::lock_guard<std::mutex> lock (m);
    }
    EXPECT_GE (rtcheck::current().allocations, 1);
    EXPECT_GE (rtcheck::current().locks, 1);
}
} // namespace
