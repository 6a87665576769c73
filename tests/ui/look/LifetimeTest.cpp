// Animated controls stop ticking once they are gone. Due timers are run by hand
// (the test binary has no modal message loop); the sleep only lets them fall due.

#include "LookTestSupport.h"
#include "ui/look/IOVerticalSlider.h"
#include "ui/look/InteractiveSlider.h"
#include "ui/look/MsDelayForPhaseControl.h"
#include "ui/look/ZuvrikPanelToggleHitboxButton.h"

namespace
{
// Owner and timer view of one object. The raw pointer is valid only while control holds the
// object, so it must not be used after the reset.
struct Animated
{
    std::unique_ptr<juce::Component> control;
    juce::Timer* timer = nullptr;
};

// One control to test: start builds it with the given clock and leaves its timer running.
struct LifetimeCase
{
    const char* name;
    std::function<Animated (zuvAnim::Clock)> start;
};

template <typename Control> Animated animated (std::unique_ptr<Control> control)
{
    // Taken before the move, because the moved-from unique_ptr is empty afterwards. The cast
    // compiles only for controls that derive from juce::Timer.
    auto* timer = static_cast<juce::Timer*> (control.get());
    return {std::move (control), timer};
}

// Runs due timers until the clock has been read or the time is up; a loaded
// machine may take a while to let a 16 ms timer fall due.
int runDueTimers (int& clockReads, int patienceMs)
{
    // Counts relative to this reading, so one counter can serve several calls. A patience of 200
    // ms means at most ten rounds of 20 ms.
    const auto before = clockReads;
    for (int waited = 0; waited < patienceMs && clockReads == before; waited += 20)
    {
        juce::Thread::sleep (20);
        juce::Timer::callPendingTimersSynchronously();
    }
    return clockReads - before;
}

class ControlLifetime : public ::testing::TestWithParam<LifetimeCase>
{
};

TEST_P (ControlLifetime, NothingTicksAfterTheControlIsGone)
{
    // Declared before the control that reads it through the clock, so it is still alive when the
    // control is destroyed.
    int clockReads = 0;
    auto clock = [&clockReads]
    {
        ++clockReads;
        // Time stands still, so no animation gets any further, however long the loop waits. Only
        // the number of reads matters.
        return (juce::uint32) 1000;
    };

    auto running = GetParam().start (clock);
    ASSERT_TRUE (running.timer->isTimerRunning());
    // Without this check the zero below would prove nothing, as a timer that never ticked would
    // pass as well.
    EXPECT_GT (runDueTimers (clockReads, 5000), 0); // the timer does tick while the control lives

    running.control.reset();
    // Waits the full 200 ms, since no read should end the loop early.
    EXPECT_EQ (runDueTimers (clockReads, 200), 0);
}

// Each case installs the clock before the step that sets the animation going, so the counting
// clock is in place from the first tick. The last argument builds the test names: GoogleTest does
// not accept spaces in them, so "hit area" becomes "hitarea".
INSTANTIATE_TEST_SUITE_P (
    Controls, ControlLifetime,
    ::testing::Values (LifetimeCase{"fader",
                                    [] (zuvAnim::Clock clock)
                                    {
                                        auto fader = std::make_unique<IOVerticalSlider> ("IN");
                                        fader->clock = clock;
                                        fader->setSize (80, 298);
                                        fader->mouseEnter (lookTest::mouseAt (*fader, {40.0f, 100.0f}, {}));
                                        return animated (std::move (fader));
                                    }},
                       LifetimeCase{"hit area",
                                    [] (zuvAnim::Clock clock)
                                    {
                                        auto button = std::make_unique<ZuvrikPanelToggleHitboxButton>();
                                        button->clock = clock;
                                        button->mouseEnter (lookTest::mouseAt (*button, {}, {}));
                                        return animated (std::move (button));
                                    }},
                       LifetimeCase{"knob readout",
                                    [] (zuvAnim::Clock clock)
                                    {
                                        auto knob = std::make_unique<InteractiveSlider>();
                                        knob->clock = clock;
                                        // Closing does nothing while no editor is open, so the
                                        // flag is set first; the fade of the readout then starts
                                        // the timer.
                                        knob->valueEditorOpen = true;
                                        knob->closeValueEditor();
                                        return animated (std::move (knob));
                                    }},
                       LifetimeCase{"phase field",
                                    [] (zuvAnim::Clock clock)
                                    {
                                        // Needs no event to get going, unlike the others: its
                                        // timer already runs after construction because it polls
                                        // its parameter.
                                        auto field = std::make_unique<MsDelayForPhaseControl>();
                                        field->clock = clock;
                                        return animated (std::move (field));
                                    }}),
    [] (const auto& testCase) { return juce::String (testCase.param.name).removeCharacters (" ").toStdString(); });
} // namespace
