// The dialog host and the dialog factory: opening, the fade and the darkness, keys, and
// the result that must be reported exactly once whatever closes the dialog.

#include "DialogTestSupport.h"

#include <thread>

namespace
{
using namespace dialogTest;
using ZuvDialog::EmbeddedDialogHost;
using ZuvDialog::Factory;

// Content that reports its own destruction through a flag in the test. The flag is held by
// reference, so it must be declared before the content and outlive it.
struct CountedContent : ProbeContent
{
    explicit CountedContent (bool& deletedFlag)
        : deleted (deletedFlag)
    {
    }
    ~CountedContent() override { deleted = true; }
    bool& deleted;
};

// Each round withholds one precondition and meets the other two, so a refusal can only come from
// the one named in the trace. A refusal must leave no mark on the owner and run neither callback,
// yet still destroy the content it was given.
TEST (DialogFactory, RefusesWithoutOwnerContentOrMessageThread)
{
    enum class Missing
    {
        owner,
        content,
        messageThread
    };

    for (auto missing : { Missing::owner, Missing::content, Missing::messageThread })
    {
        SCOPED_TRACE ((int) missing);
        TestDialogOwner owner;
        bool deleted = false, called = false;
        auto content = missing == Missing::content ? nullptr : std::make_unique<CountedContent> (deleted);

        // Everything is captured by reference, so the same call can run on the test's thread or on
        // another one. The content is moved into the call, which leaves the test holding nothing
        // that could keep it alive.
        auto show = [&]
        {
            Factory::showOwnedModal (
                missing == Missing::owner ? nullptr : &owner, std::move (content),
                [&] (auto*, auto*, auto)
                { called = true; },
                [&] (auto*, int)
                { called = true; });
        };

        // The join ends the foreign thread before the flags are read, so the checks below don't
        // race with it.
        if (missing == Missing::messageThread)
            std::thread (show).join();
        else
            show();

        // Gives posted work time to run. A call that only postponed the opening, instead of
        // refusing it, would show up in the checks after this.
        settle (50);
        EXPECT_FALSE (called);
        // With no content there is nothing to destroy, so the flag must stay false in that round.
        // In the other two it must be true, because ownership passed to the factory with the call.
        EXPECT_EQ (missing != Missing::content, deleted);
        EXPECT_EQ (0, owner.getOpenDialogCount());
        EXPECT_EQ (0, owner.getNumChildComponents());
        EXPECT_EQ (0, owner.calloutDismissals);
    }
}

// The first block of checks runs before any message is pumped, so it describes what the opening
// call itself leaves behind: host registered, darkness claimed, card still fully transparent. The
// second block looks again after the fade has had time to finish.
TEST (DialogFactory, OpeningRegistersTheHostOverTheWholeOwner)
{
    TestDialogOwner owner;
    Opened opened;
    openProbe (owner, opened);

    // The setup callback stores the result of a dynamic_cast, so this is null both when setup
    // never ran and when it was handed some other component. The checks below dereference it.
    ASSERT_NE (nullptr, opened.host);
    EXPECT_EQ (1, opened.setupCalls);
    EXPECT_EQ (1, owner.calloutDismissals);
    EXPECT_GE (owner.frontCalls, 1);
    ASSERT_EQ (1u, owner.dialogHosts.size());
    EXPECT_EQ (opened.host, owner.dialogHosts.front().get());
    EXPECT_EQ (opened.host, owner.newestDialogHost.getComponent());
    EXPECT_EQ (1, owner.getOpenDialogCount());
    EXPECT_EQ (opened.host, owner.getChildren().getLast());
    EXPECT_EQ (owner.getLocalBounds(), opened.host->getBounds());
    EXPECT_EQ (opened.host->getLocalBounds(), opened.host->getContainer()->getBounds());
    // The probe's 300 x 200 sits in the middle of a 512 x 528 owner: (512 - 300) / 2 = 106 and
    // (528 - 200) / 2 = 164.
    EXPECT_EQ (juce::Rectangle<int> (106, 164, 300, 200), opened.content->getBounds());
    EXPECT_EQ (opened.host->getContainer(), opened.content->getParentComponent());
    EXPECT_FLOAT_EQ (0.0f, opened.host->getContainer()->getAlpha());
    EXPECT_TRUE (opened.host->holdsTheDim());
    EXPECT_TRUE (opened.host->isTransitionRunning());
    EXPECT_TRUE (opened.results.empty());

    settle();
    EXPECT_FLOAT_EQ (1.0f, opened.host->getContainer()->getAlpha());
    EXPECT_FLOAT_EQ (1.0f, opened.host->getDimProgress());
    EXPECT_FALSE (opened.host->isTransitionRunning());
    // A loose lower bound: it shows that ticks keep arriving while the dialog is open without
    // tying the test to an exact timer rate.
    EXPECT_GT (opened.content->ticks, 5);
}

TEST (DialogFactory, ContentWithoutSizeIsShownAtTheDefaultSizeInTheMiddle)
{
    TestDialogOwner owner;
    auto content = std::make_unique<ProbeContent> (true, 0, 0);
    // Taken before the move below empties the unique_ptr. The pointer stays usable because the
    // open host keeps the content.
    auto* raw = content.get();
    // Both callbacks are empty here, so this also covers opening without setup or result handlers.
    Factory::showOwnedModal (&owner, std::move (content), {}, {});

    // 480 x 384 is centred in 512 x 528, leaving 16 on the left and right and 72 above and below.
    EXPECT_EQ (juce::Rectangle<int> (16, 72, 480, 384), raw->getBounds());
}

// The transition driven by a hand-moved clock, on a host outside any owner.
struct TransitionFixture : ::testing::Test
{
    // The host sits under a plain component, and its clock is replaced before a test starts a
    // fade. The lambda reads the member at each call, so assigning a new value to it is all it
    // takes to move time.
    TransitionFixture()
    {
        parent.setSize (512, 528);
        host.setBounds (parent.getLocalBounds());
        parent.addAndMakeVisible (host);
        host.clock = [this]
        { return now; };
    }

    // Sets the time relative to the fixture's start value of 1000 and runs one timer step by hand,
    // so no message loop or real waiting is involved.
    void at (double ms)
    {
        now = 1000.0 + ms;
        host.timerCallback();
    }

    double now = 1000.0;
    juce::Component parent;
    // Declared after the parent, so it is destroyed first and leaves the parent while that still
    // exists.
    EmbeddedDialogHost host { std::make_unique<ProbeContent>() };
};

TEST_F (TransitionFixture, OpeningAndClosingEaseWithSmoothstep)
{
    struct Step
    {
        double ms;
        float eased;
    };
    // Smoothstep is t * t * (3 - 2t) with t = ms / 250. At 62.5 ms t is 0.25, giving 0.0625 * 2.5
    // = 0.15625; at 187.5 ms t is 0.75, giving 0.5625 * 1.5 = 0.84375. The step at 400 ms checks
    // that a late tick stays at the end value.
    const Step steps[] = { { 0.0, 0.0f }, { 62.5, 0.15625f }, { 125.0, 0.5f }, { 187.5, 0.84375f }, { 250.0, 1.0f }, { 400.0, 1.0f } };

    host.startOpening();

    for (auto step : steps)
    {
        SCOPED_TRACE (step.ms);
        at (step.ms);
        EXPECT_NEAR (step.eased, host.getDimProgress(), 1.0e-5);
        // The tolerance is one step of an 8-bit alpha, coarser than the one for the progress,
        // which is compared as a float.
        EXPECT_NEAR (step.eased, host.getContainer()->getAlpha(), 1.0f / 255.0f);
    }

    EXPECT_FALSE (host.isTransitionRunning());
    EXPECT_EQ (juce::Colour (0xFF000000).withAlpha ((juce::uint8) 140), host.getDimColour());

    int closedCalls = 0, secondCalls = 0;
    // Time moves on before the close begins, so the closing fade counts from 2000 and the same
    // table of steps can be used again, mirrored.
    now = 2000.0;
    host.startClose ([&]
                     { ++closedCalls; });
    host.startClose ([&]
                     { ++secondCalls; });
    // Checked before the first closing tick: the card stops taking input as soon as the close
    // starts, not when the fade ends.
    EXPECT_FALSE (host.getContainer()->isEnabled());

    for (auto step : steps)
    {
        SCOPED_TRACE (step.ms);
        now = 2000.0 + step.ms;
        host.timerCallback();
        EXPECT_NEAR (1.0f - step.eased, host.getDimProgress(), 1.0e-5);
        EXPECT_NEAR (1.0f - step.eased, host.getContainer()->getAlpha(), 1.0f / 255.0f);
    }

    // The steps at 250 and 400 ms both tick a finished fade, so a count of one also shows that
    // later ticks don't repeat the callback. The second startClose came during a close already
    // started, and its callback is dropped.
    EXPECT_EQ (1, closedCalls);
    EXPECT_EQ (0, secondCalls);
}

TEST_F (TransitionFixture, TheDarknessPassesToTheDialogAboveAndBackBelow)
{
    host.startOpening();
    at (250.0);

    EmbeddedDialogHost upper (std::make_unique<ProbeContent>());
    upper.setBounds (parent.getLocalBounds());
    parent.addAndMakeVisible (upper);
    // Both hosts now read the same hand-moved time.
    upper.clock = host.clock;
    upper.startOpening();

    // The upper dialog continues from the darkness already on screen.
    EXPECT_FALSE (host.holdsTheDim());
    EXPECT_TRUE (upper.holdsTheDim());
    // No time has passed since startOpening, so a full value can only have been taken over from
    // the host below; a fresh fade would stand at 0.
    EXPECT_FLOAT_EQ (1.0f, upper.getDimProgress());

    auto image = parent.createComponentSnapshot (parent.getLocalBounds());
    // The parent paints nothing itself, so the alpha at this spot, outside the centred content, is
    // that of the darkness alone. Two stacked layers of 140 would give about 140 + 140 - 140 * 140
    // / 255 = 203.
    EXPECT_EQ (140, image.getPixelAt (4, 4).getAlpha()) << "one dark layer, not two";

    upper.startClose ({});
    // The darkness goes back when the upper dialog starts to close, not when its fade ends, and at
    // full strength, so the screen doesn't brighten in between.
    EXPECT_TRUE (host.holdsTheDim());
    EXPECT_FALSE (upper.holdsTheDim());
    EXPECT_FLOAT_EQ (1.0f, host.getDimProgress());
}

// What reaches the owner after a dialog's close function ran in some way.
struct OnceCase
{
    const char* name;
    // Receives the owner's unique_ptr by reference so that a case can destroy the owner while the
    // close function is still held.
    std::function<void (std::unique_ptr<TestDialogOwner>&, Opened&)> act;
    // The results that must have arrived after settling; empty means that the result callback must
    // never run.
    std::vector<int> expected;
};

TEST (DialogCloseFunction, ReportsTheResultExactlyOnce)
{
    const OnceCase cases[] = {
        { "twice",
          [] (auto&, Opened& o)
          {
              // The two calls carry different values, so the recorded result also tells which one
              // counted: the first.
              o.close (1);
              o.close (0);
          },
          { 1 } },
        { "copies",
          [] (auto&, Opened& o)
          {
              // The once-only state has to be shared between copies. If each copy kept its own,
              // the original would report a second result here.
              auto copy = o.close;
              copy (0);
              o.close (1);
          },
          { 0 } },
        { "two threads at once",
          [] (auto&, Opened& o)
          {
              // Both threads spin until the flag is set, which brings their calls close together.
              // They pass the same value because either may win.
              std::atomic<bool> go { false };
              auto call = [&] (int r)
              {
                  while (! go)
                      std::this_thread::yield();
                  o.close (r);
              };
              std::thread a (call, 1), b (call, 1);
              go = true;
              a.join();
              b.join();
          },
          { 1 } },
        { "host deleted first",
          [] (auto& owner, Opened& o)
          {
              owner->removeDialogHost (o.host);
              o.close (1);
          },
          {} },
        { "owner deleted first",
          [] (auto& owner, Opened& o)
          {
              owner.reset();
              o.close (1);
          },
          {} },
        { "owner deleted before a posted close runs",
          [] (auto& owner, Opened& o)
          {
              // The join guarantees that the call was made, while the message thread has had no
              // chance to run what it posted. The owner is then gone by the time the posted close
              // is handled.
              std::thread ([&]
                           { o.close (1); })
                  .join();
              owner.reset();
          },
          {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto owner = std::make_unique<TestDialogOwner>();
        // Lives until the end of the round even when the case deletes the owner, so a result that
        // arrives too late would still be recorded and fail the comparison.
        Opened opened;
        openProbe (*owner, opened);
        ASSERT_TRUE (opened.close);

        c.act (owner, opened);
        settle();

        EXPECT_EQ (c.expected, opened.results);

        if (owner != nullptr)
        {
            EXPECT_EQ (0, owner->getOpenDialogCount());
            EXPECT_TRUE (owner->dialogHosts.empty());
            EXPECT_EQ (nullptr, owner->newestDialogHost.getComponent());
        }
    }
}

TEST (DialogCloseFunction, ResultComesBeforeTheHostIsReleased)
{
    TestDialogOwner owner;
    Opened opened;
    // Starts at -1 so that a result callback that never ran can't be mistaken for one that saw
    // zero releases.
    int releasesSeenByResult = -1;

    ZuvDialog::Factory::showOwnedModal (
        &owner, std::make_unique<ProbeContent>(),
        [&] (auto*, auto*, auto close)
        { opened.close = close; },
        [&] (auto*, int)
        { releasesSeenByResult = owner.releases; });

    // Called on the message thread, the close function delivers the result before it returns:
    // nothing is pumped between this line and the checks.
    opened.close (1);
    EXPECT_EQ (0, releasesSeenByResult);
    EXPECT_EQ (1, owner.releases);
    EXPECT_EQ (1u, owner.dialogHosts.size()) << "still fading out";
    settle();
    EXPECT_TRUE (owner.dialogHosts.empty());
}

// The moment a key arrives, relative to the two fades.
enum class Phase
{
    opening,
    open,
    closing
};

struct KeyCase
{
    const char* name;
    juce::KeyPress key;
    bool contentConfirmsOnReturn;
    Phase phase;
    // What keyPressed must return. False means the host leaves the key for others to handle.
    bool consumed;
    std::vector<int> results;
};

TEST (DialogKeys, EscapeCancelsReturnConfirmsAndBothFadesSwallowAll)
{
    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;
    const juce::KeyPress escape (juce::KeyPress::escapeKey), enter (juce::KeyPress::returnKey), letter ('a', {}, 'a');
    // While open, Ctrl+Return confirms even if the content declines plain Return, and Tab is
    // consumed without an answer. During either fade each key tried is consumed and gives no
    // result, Escape included.
    const KeyCase cases[] = {
        { "Escape", escape, true, Phase::open, true, { 0 } },
        { "Return", enter, true, Phase::open, true, { 1 } },
        { "Ctrl+Return, content ignores Return", juce::KeyPress (juce::KeyPress::returnKey, ctrl, 0), false, Phase::open, true, { 1 } },
        { "Return, content ignores Return", enter, false, Phase::open, false, {} },
        { "a letter", letter, true, Phase::open, false, {} },
        { "Tab stays with the dialog", juce::KeyPress (juce::KeyPress::tabKey), true, Phase::open, true, {} },
        { "Shift+Tab stays with the dialog", juce::KeyPress (juce::KeyPress::tabKey, shift, 0), true, Phase::open, true, {} },
        { "Return while fading in", enter, true, Phase::opening, true, {} },
        { "Escape while fading in", escape, true, Phase::opening, true, {} },
        { "a letter while fading in", letter, true, Phase::opening, true, {} },
        { "Escape while closing", escape, true, Phase::closing, true, {} },
        { "a letter while closing", letter, true, Phase::closing, true, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        TestDialogOwner owner;
        Opened opened;
        openProbe (owner, opened, c.contentConfirmsOnReturn);

        // The opening cases skip this, so no message has run and the key meets a host at the very
        // start of its fade.
        if (c.phase != Phase::opening)
            settle();

        // Starts the closing fade without using the close function, so a result recorded in these
        // cases could only come from the key.
        if (c.phase == Phase::closing)
            owner.releaseDialogHost (opened.host);

        EXPECT_EQ (c.consumed, opened.host->keyPressed (c.key));
        EXPECT_TRUE (opened.results.empty()) << "the close never runs inside the key event";

        // Long enough for a posted close to report, but far shorter than the 250 ms fade.
        settle (50);
        EXPECT_EQ (c.results, opened.results);
    }
}

TEST (DialogKeys, SecondEscapeIsIgnored)
{
    TestDialogOwner owner;
    Opened opened;
    openProbe (owner, opened);
    settle();

    // Nothing is pumped between the two presses, so the second arrives while the answer to the
    // first is still waiting to be delivered.
    opened.host->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    opened.host->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    settle();
    EXPECT_EQ (std::vector<int> { 0 }, opened.results);
    EXPECT_TRUE (owner.dialogHosts.empty());
}

TEST (NestedDialogs, ADialogOpenedFromAResultTakesTheDarkness)
{
    TestDialogOwner owner;
    Opened second;
    std::vector<int> firstResults;

    // The first dialog's answer opens a second one, as a refused preset name does.
    ZuvDialog::Factory::showOwnedModal (&owner, std::make_unique<ProbeContent>(), {},
                                        [&] (auto*, int result)
                                        {
                                            firstResults.push_back (result);
                                            openProbe (owner, second);
                                        });
    // The first dialog was opened without a setup callback, so its host has to be fetched from the
    // owner.
    auto* first = newestHost (owner);
    ASSERT_NE (nullptr, first);
    settle();

    first->requestCloseAsync (1);
    // The second dialog opens inside the first one's result callback. After 20 of 250 ms the first
    // is still fading out, so both hosts exist while the darkness is checked.
    pumpMessages (20); // mid-fade

    ASSERT_NE (nullptr, second.host);
    EXPECT_TRUE (second.host->holdsTheDim());
    EXPECT_EQ (1, owner.countDimHolders());
    // A fade started from nothing would stand near 0.02 by now: t = 20 / 250 = 0.08 gives 0.0064 *
    // 2.84 = 0.018.
    EXPECT_NEAR (1.0f, second.host->getDimProgress(), 1.0e-6) << "continues from the darkness on screen";
    EXPECT_EQ (second.host, owner.newestDialogHost.getComponent());

    settle();
    EXPECT_EQ (1, owner.getOpenDialogCount());
    // The first host has been removed by now, and its removal must not clear or replace the
    // pointer to the newer one.
    EXPECT_EQ (second.host, owner.newestDialogHost.getComponent());
    EXPECT_FLOAT_EQ (1.0f, second.host->getDimProgress());

    second.close (0);
    settle();
    EXPECT_EQ (0, owner.getOpenDialogCount());
    EXPECT_EQ (0, owner.countDimHolders());
    EXPECT_EQ (nullptr, owner.newestDialogHost.getComponent());
    EXPECT_EQ (0, owner.getNumChildComponents());
    EXPECT_EQ (std::vector<int> { 1 }, firstResults);
    EXPECT_EQ (std::vector<int> { 0 }, second.results);
}

TEST (NestedDialogs, ClosingTheTopDialogLeavesTheOneBelowDarkAndNewest)
{
    TestDialogOwner owner;
    Opened below, above;
    openProbe (owner, below);
    settle();
    openProbe (owner, above);
    settle();

    EXPECT_EQ (2, owner.getOpenDialogCount());
    EXPECT_EQ (above.host, owner.newestDialogHost.getComponent());
    EXPECT_EQ (1, owner.countDimHolders());

    above.close (0);
    // Checked before anything is pumped: the dialog below takes the darkness back at full strength
    // within the close call itself.
    EXPECT_TRUE (below.host->holdsTheDim());
    EXPECT_FLOAT_EQ (1.0f, below.host->getDimProgress());
    settle();
    EXPECT_EQ (below.host, owner.newestDialogHost.getComponent());
    // The last child is the frontmost one, so the remaining dialog is again on top of whatever
    // else the owner shows.
    EXPECT_EQ (below.host, owner.getChildren().getLast());
    EXPECT_EQ (1, owner.getOpenDialogCount());

    below.close (1);
    settle();
    EXPECT_EQ (0, owner.getOpenDialogCount());
    EXPECT_EQ (nullptr, owner.newestDialogHost.getComponent());
    EXPECT_TRUE (owner.dialogHosts.empty());
}
} // namespace
