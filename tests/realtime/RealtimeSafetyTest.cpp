/*
 * Runs the processor directly, without a plug-in format around it, and measures what parameter
 * changes and processBlock cost in allocations and locks. runAutomatedBlocks takes snapshots of
 * the running totals around each of the two steps and adds up the differences separately, so the
 * test can hold them to different limits. A second test proves that the counter works, since a
 * counter that saw nothing would let the first one pass.
 */
#include "core/BrelkTalveAudioProcessor.h"
#include "realtime/AllocationCounter.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <mutex>
#include <random>

namespace
{
struct AutomationCounts
{
    rtcheck::Counts automation, blocks;
    long changes = 0;
};

rtcheck::Counts difference (rtcheck::Counts after, rtcheck::Counts before)
{
    return { after.allocations - before.allocations, after.locks - before.locks };
}

// Sweeps every parameter through its range between blocks, on the audio thread as
// a host's automation arrives, and counts what that thread does: the first change
// of each parameter is counted too.
AutomationCounts runAutomatedBlocks (int channels, int blockSize)
{
    ProcessorHarness h (channels, 48000.0, blockSize);
    h.prepare();

    // A fixed seed, so every run gets the same noise and parameter values.
    std::mt19937 random (7);
    std::uniform_real_distribution<float> unit (0.0f, 1.0f);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

    juce::AudioBuffer<float> buffer (channels, blockSize);
    juce::MidiBuffer midi;
    auto& params = h.processor->getParameters();

    AutomationCounts counts;
    rtcheck::reset();
    for (int block = 0; block < 400; ++block)
    {
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < blockSize; ++i)
                buffer.setSample (c, i, noise (random));

        // Takes the parameters in turn, one per block: with 10 of them, block 10 would come back
        // to the first.
        auto* p = params[block % params.size()];
        const auto value = unit (random);

        // Snapshots are taken outside the watched scopes. If the lock total reads 6 before, 8
        // after the change and 8 after the block, the change took 2 locks and the block none.
        const auto before = rtcheck::current();
        {
            const rtcheck::ScopedRealtimeCheck check;
            p->setValueNotifyingHost (value);
        }
        const auto automated = rtcheck::current();
        {
            const rtcheck::ScopedRealtimeCheck check;
            h.processor->processBlock (buffer, midi);
        }
        const auto processed = rtcheck::current();

        const auto a = difference (automated, before), b = difference (processed, automated);
        counts.automation = { counts.automation.allocations + a.allocations, counts.automation.locks + a.locks };
        counts.blocks = { counts.blocks.allocations + b.allocations, counts.blocks.locks + b.locks };
        ++counts.changes;
    }
    return counts;
}

TEST (RealtimeSafety, ProcessBlockNeitherAllocatesNorLocksWhileAutomated)
{
    struct Case
    {
        int channels, blockSize;
    };
    // Besides usual sizes this covers mono, a length that is no power of two, and blocks of a
    // single sample.
    for (auto c : { Case { 2, 512 }, Case { 1, 64 }, Case { 2, 1000 }, Case { 2, 1 } })
    {
        const auto counts = runAutomatedBlocks (c.channels, c.blockSize);
        SCOPED_TRACE (testing::Message() << c.channels << " channels, blocks of " << c.blockSize);
        EXPECT_EQ (counts.blocks.allocations, 0);
        EXPECT_EQ (counts.blocks.locks, 0);
        EXPECT_EQ (counts.automation.allocations, 0);
        // JUCE's parameter and its value-tree adapter guard their listener lists with
        // locks of their own (two at most per change); the processor's listener adds none.
        EXPECT_LE (counts.automation.locks, 2 * counts.changes);
    }
}

TEST (RealtimeSafety, TheCounterSeesAllocationsAndLocks)
{
    rtcheck::reset();
    {
        const rtcheck::ScopedRealtimeCheck check;
        juce::MemoryBlock block (100);
        // Growing from 100 to 100000 bytes makes the block ask for memory again.
        block.ensureSize (100000);
        std::mutex m;
        const std::lock_guard<std::mutex> lock (m);
    }
    EXPECT_GE (rtcheck::current().allocations, 1);
    EXPECT_GE (rtcheck::current().locks, 1);
}
} // namespace
