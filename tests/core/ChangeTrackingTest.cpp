/*
 * Checks how the processor notices that live parameters differ from a slot's stored baseline, and
 * how a polled update passes that on to the editor. A parameter change updates the slot's bit mask
 * at once and leaves a request; the next poller tick runs the update, which recomputes the mask
 * and may send a change message. The tests mostly call the tick by hand, so they can look at the
 * state before and after it. The last ones cover the poller alone, its end with the processor, and
 * its real timer.
 */
#include "core/BrelkTalveAudioProcessor.h"
#include "core/MessageThreadPoller.h"
#include "support/MessagePump.h"
#include "support/SlotModelProbe.h"
#include "support/StateBlobs.h"

#include <gtest/gtest.h>

namespace
{
using namespace stateblobs;

// Counts the poller's runs of the asynchronous update and the change messages it sends.
struct CountingProcessor : BrelkTalveAudioProcessor, juce::ChangeListener
{
    // Listens to its own change messages. externalRuns, which may be null, lets a test read the
    // count after the processor is gone, so the int must outlive it.
    explicit CountingProcessor (int* externalRuns = nullptr) : runsOut (externalRuns) { addChangeListener (this); }
    ~CountingProcessor() override { removeChangeListener (this); }

    // Counts, then passes on to the processor's own update, so the tests see its real effects.
    void handleAsyncUpdate() override
    {
        ++runs;
        if (runsOut != nullptr)
            ++*runsOut;
        BrelkTalveAudioProcessor::handleAsyncUpdate();
    }

    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++changes; }

    // One poller tick, then delivery of the change message it may have sent.
    void tick()
    {
        // Called directly, so no test has to wait for the timer. Change messages are delivered
        // asynchronously, so without the dispatch the counter would lag behind.
        rtAsync.timerCallback();
        dispatchPendingMessages();
    }

    int runs = 0, changes = 0;
    int* runsOut;
};

struct ChangeTracking : ::testing::Test
{
    CountingProcessor p;

    std::atomic<int>& suppressUntil() { return talve::state::SlotModelProbe::suppressUntilMs (p.getSlotModel()); }

    // Starts each test from a slot that matches its baseline. The counters are cleared after both
    // ticks, so work left over from construction or from capturing the baseline is not counted.
    void SetUp() override
    {
        p.tick(); // the constructor's rate check
        p.runs = p.changes = 0;
        p.captureSlotBaseline (0);
        p.tick();
        p.runs = p.changes = 0;
    }
};

// No tick runs here, so the mask comes from the listener alone. Drive is bit 1 and mix bit 12,
// together 2 + 4096 = 4098, and each clears when its parameter returns to the baseline.
TEST_F (ChangeTracking, MovingAParameterAwayAndBackSetsAndClearsItsBitAtOnce)
{
    setReal (p, "talveDrive", 8.0f);
    EXPECT_EQ (p.getSlotDirtyMask (0), 1u << 1);
    EXPECT_TRUE (p.isSlotDirty (0));

    setReal (p, "globalMix", 50.0f);
    EXPECT_EQ (p.getSlotDirtyMask (0), (1u << 1) | (1u << 12));

    setReal (p, "talveDrive", 5.0f);
    setReal (p, "globalMix", 100.0f);
    EXPECT_EQ (p.getSlotDirtyMask (0), 0u);
    EXPECT_FALSE (p.isSlotDirty (0));
}

struct MaskCase
{
    const char* paramID;
    int bit;
    float baseline, live;
    bool changed;
};

// The listener's per-bit answer and the tick's full recompute agree on every pair.
TEST_F (ChangeTracking, MarksAParameterChangedOnlyWhenItDiffersByTheComparisonRule)
{
    // The rule for hpfHz is not a plain distance: 0 against 9.4 counts as equal, while 10 against
    // 11 does not.
    const MaskCase cases[] = {
        { "hpfHz", 7, 0.0f, 9.4f, false },         { "hpfHz", 7, 10.0f, 9.6f, false },
        { "hpfHz", 7, 10.0f, 11.0f, true },        { "lpfHz", 8, 20001.0f, 20000.6f, false },
        { "lpfHz", 8, 20001.0f, 19000.0f, true },  { "globalMix", 12, 100.0f, 99.7f, false },
        { "globalMix", 12, 100.0f, 98.0f, true },  { "talveDrive", 1, 5.0f, 5.004f, false },
        { "talveDrive", 1, 5.0f, 5.2f, true },     { "msDelayForPhase", 11, 1.0f, 1.004f, false },
        { "msDelayForPhase", 11, 1.0f, 1.02f, true }, { "limiterButton", 5, 0.0f, 1.0f, true },
        { "inputGain", 0, -3.0f, -3.004f, false }, { "outputGain", 4, 0.0f, 1.5f, true },
    };

    // Every row captures a new baseline, so values left by earlier rows belong to it and cannot
    // set bits. The expected mask is the whole mask, with at most the row's own bit.
    for (const auto& c : cases)
    {
        setReal (p, c.paramID, c.baseline);
        p.captureSlotBaseline (0);
        setReal (p, c.paramID, c.live);

        const auto expected = c.changed ? 1u << c.bit : 0u;
        EXPECT_EQ (p.getSlotDirtyMask (0), expected) << c.paramID << " " << c.baseline << " -> " << c.live;
        p.tick();
        EXPECT_EQ (p.getSlotDirtyMask (0), expected) << "after the tick: " << c.paramID;
        EXPECT_EQ (p.isSlotDirty (0), c.changed) << c.paramID;
    }
}

TEST_F (ChangeTracking, ManyChangesBetweenTicksRunTheUpdateOnceAndTellTheEditorOnce)
{
    // The loop ends on 5, the baseline value, so the extra change to 8 makes sure the slot really
    // differs when the tick comes.
    for (int i = 0; i < 100; ++i)
        setReal (p, "talveDrive", i % 2 == 0 ? 8.0f : 5.0f);
    setReal (p, "talveDrive", 8.0f);

    p.tick();
    EXPECT_EQ (p.runs, 1);
    EXPECT_EQ (p.changes, 1);

    p.tick(); // at most one more run for a change posted during the first
    p.tick();
    EXPECT_LE (p.runs, 2);
    EXPECT_EQ (p.changes, 1);
    EXPECT_FALSE (p.rtAsync.isPending());
}

TEST_F (ChangeTracking, BypassNeverMarksTheSlotChanged)
{
    setReal (p, "bypassOn", 1.0f);
    p.tick();
    EXPECT_EQ (p.getSlotDirtyMask (0), 0u);
    EXPECT_EQ (p.runs, 0) << "bypass has no listener";
}

// While the flag is up the listener leaves the mask alone. The change is not lost, since the next
// tick compares the live values with the baseline.
TEST_F (ChangeTracking, ChangesDuringAStateApplicationWaitForTheRecompute)
{
    p.getSlotModel().applyingStateFlag() = true;
    setReal (p, "talveDrive", 8.0f);
    EXPECT_EQ (p.getSlotDirtyMask (0), 0u);
    p.getSlotModel().applyingStateFlag() = false;

    p.tick();
    EXPECT_EQ (p.getSlotDirtyMask (0), 1u << 1);
    EXPECT_TRUE (p.isSlotDirty (0));
}

TEST_F (ChangeTracking, NoBaselineMeansNothingIsMarkedChanged)
{
    CountingProcessor fresh;
    fresh.setSlotInfo (0, "Factory/Default", false, false, {}); // forget the start-up preset's baseline
    setReal (fresh, "talveDrive", 8.0f);
    fresh.tick();
    EXPECT_EQ (fresh.getSlotDirtyMask (0), 0u);
    EXPECT_FALSE (fresh.isSlotDirty (0));
}

// Changing the drive under the flag keeps its bit unset, so only a recompute can find it. After
// the release a tick alone does nothing, but one new request is enough to bring the bit out.
TEST_F (ChangeTracking, ReleaseDropsPostedMessagesButKeepsTheRecompute)
{
    p.getSlotModel().applyingStateFlag() = true;
    setReal (p, "talveDrive", 8.0f);
    p.getSlotModel().applyingStateFlag() = false;
    p.releaseResources();
    EXPECT_FALSE (p.rtAsync.isPending());

    p.tick();
    EXPECT_EQ (p.runs, 0);

    p.rtAsync.request();
    p.tick();
    EXPECT_EQ (p.getSlotDirtyMask (0), 1u << 1);
}

// The window holds back the listener's answer, not the tick's: the 5000 ms are far from over when
// the tick marks the bit.
TEST_F (ChangeTracking, ASuppressionWindowDefersComparisonsUntilItCloses)
{
    p.suppressDirtyTracking (5000);
    EXPECT_TRUE (p.isDirtySuppressionActive());
    setReal (p, "talveDrive", 8.0f);
    EXPECT_EQ (p.getSlotDirtyMask (0), 0u);

    p.tick();
    EXPECT_EQ (p.getSlotDirtyMask (0), 1u << 1) << "the tick recomputes from the live values";
}

// The window is 0 when closed; a stale value must not read as open, however the
// 32-bit millisecond counter has wrapped around it.
TEST_F (ChangeTracking, AClosedOrStaleSuppressionWindowNeverReadsAsOpen)
{
    const auto now = juce::Time::getMillisecondCounter();
    struct WindowCase
    {
        const char* name;
        juce::uint32 until;
        bool open;
    };
    // Unsigned arithmetic wraps, so the cases work at any counter value. The last lies 2^31 - 256
    // ms ahead: still positive as a signed difference, so the sign alone cannot tell an open
    // window.
    const WindowCase cases[] = {
        { "closed", 0, false },
        { "running", now + 3000, true },
        { "expired", now - 10, false },
        { "half the counter ahead, as 0 reads after 2^31 ms of uptime", now + 0x7fffff00u, false },
    };

    for (const auto& c : cases)
    {
        suppressUntil() = (int) c.until;
        EXPECT_EQ (p.isDirtySuppressionActive(), c.open) << c.name;
    }
}

TEST_F (ChangeTracking, OpeningAWindowWorksFromAnyStaleValueAndNeverShortensAnOpenOne)
{
    const auto now = juce::Time::getMillisecondCounter();
    for (auto stale : { 0u, now - 10, now + 0x7fffff00u })
    {
        suppressUntil() = (int) stale;
        p.suppressDirtyTracking (60);
        EXPECT_TRUE (p.isDirtySuppressionActive()) << stale;
    }

    // Asking for 60 ms while 5000 ms are running must leave the later end exactly where it was.
    p.suppressDirtyTracking (5000);
    const auto longWindow = suppressUntil().load();
    p.suppressDirtyTracking (60);
    EXPECT_EQ (suppressUntil().load(), longWindow);
}

// Timer callbacks need the message loop, which this test never runs, so only the direct calls
// count. The first finds no request, the second serves all 50, and the third finds none left.
TEST (MessageThreadPoller, RunsOnceHoweverManyRequestsArrived)
{
    int runs = 0;
    zuvrik::rt::MessageThreadPoller poller ([&] { ++runs; });

    poller.timerCallback();
    EXPECT_EQ (runs, 0);

    for (int i = 0; i < 50; ++i)
        poller.request();
    poller.timerCallback();
    poller.timerCallback();
    EXPECT_EQ (runs, 1);
}

TEST (MessageThreadPoller, NothingRunsAfterTheProcessorIsDestroyed)
{
    int runs = 0;
    {
        CountingProcessor p (&runs);
        runs = 0;
        setReal (p, "talveDrive", 8.0f);
        // Leaves a change message due as well as the request. The assertion below proves that
        // something was pending when the processor went away; otherwise the test would pass for
        // nothing.
        p.changePending = true;
        ASSERT_TRUE (p.rtAsync.isPending());
    }

    // Let the message loop run the timers that would have ticked.
    pumpMessages (100);
    EXPECT_EQ (runs, 0);
}

TEST (MessageThreadPoller, TheRunningTimerServesRequests)
{
    int runs = 0;
    CountingProcessor p (&runs);
    runs = 0;
    setReal (p, "talveDrive", 8.0f);

    // Waits for the real timer, for about 2 s at most, and stops at the first run.
    for (int i = 0; i < 200 && runs == 0; ++i)
        pumpMessages (10);
    EXPECT_GE (runs, 1);
}
} // namespace
