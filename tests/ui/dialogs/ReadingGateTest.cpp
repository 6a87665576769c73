// When input may answer a question: once it has been fully shown for a moment in which
// the editor ran, never right after a stall, never while hidden; a clock that seems to
// go back starts the moment again.

#include "ui/dialogs/ReadingGate.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <vector>

namespace
{
using zuvrik::ui::ReadingGate;

// One line of a test's script. atMs is a point on the script's clock, not a duration, and answers
// is read for input steps only.
struct Step
{
    enum Kind
    {
        shown,
        hidden,
        ticks, // the editor's 16 ms ticks from the last step's time up to `atMs`
        idle,  // time passes without a tick
        input  // input handled at `atMs`: `answers` is the expected judgement
    };
    Kind kind;
    double atMs;
    bool answers = false;
};

struct Case
{
    const char* name;
    std::vector<Step> steps;
};

// Plays a script on a fresh gate. The time of each step is carried to the next, so an idle step
// only moves the point from which the following ticks count.
void play (const Case& c)
{
    ReadingGate gate;
    double now = 0.0;
    for (const auto& step : c.steps)
    {
        SCOPED_TRACE (juce::String (c.name) + " at " + juce::String (step.atMs) + " ms");
        switch (step.kind)
        {
            case Step::shown:
                gate.shown (step.atMs);
                break;
            case Step::hidden:
                gate.hidden();
                break;
            case Step::ticks:
                for (auto t = now + 16.0; t <= step.atMs; t += 16.0)
                    gate.ran (t);
                // The last tick falls exactly on atMs even when the 16 ms steps miss it: from 0 to
                // 1000 they end at 992.
                gate.ran (step.atMs);
                break;
            case Step::idle:
                break;
            case Step::input:
                // Both must agree. accepts comes second because it may itself start the moment
                // again: after the stall case's refused input, answers count readMs from that
                // input, not from the tick 16 ms later.
                EXPECT_EQ (gate.wouldAccept (step.atMs), step.answers) << "as seen from outside";
                EXPECT_EQ (gate.accepts (step.atMs), step.answers);
                break;
        }
        now = step.atMs;
    }
}

TEST (ReadingGate, AnswersOnlyOnceReadForAMomentTheEditorRan)
{
    const auto read = ReadingGate::readMs;
    const auto stall = ReadingGate::stallMs;

    // The times sit close to the limits. In the short pause the last tick is at 200 and the next
    // at 200 + stall, a gap of exactly stallMs, which still counts as running; the stall case
    // waits 1 ms longer. That pause case needs readMs to be at least 200 + stallMs. Where a tick
    // comes first after a stall, it falls at 3016, so input at 3020 + read is accepted. When the
    // clock goes back from 11000, the first tick at 516 restarts the moment.
    const Case cases[] = {
        { "never shown", { { Step::ticks, 2000 }, { Step::input, 2000, false } } },
        { "in the first moment, then after it",
          { { Step::shown, 0 },
            { Step::ticks, read - 20 },
            { Step::input, read - 20, false },
            { Step::ticks, read },
            { Step::input, read, true } } },
        { "right after a stall, however long shown before",
          { { Step::shown, 0 },
            { Step::ticks, 5000 },
            { Step::idle, 5000 + stall + 1 },
            { Step::input, 5000 + stall + 1, false },
            { Step::ticks, 5000 + stall + read - 10 },
            { Step::input, 5000 + stall + read - 10, false },
            { Step::ticks, 5000 + stall + 1 + read },
            { Step::input, 5000 + stall + 1 + read, true } } },
        { "a tick first after a stall starts the moment again",
          { { Step::shown, 0 },
            { Step::ticks, 1000 },
            { Step::idle, 3000 },
            { Step::ticks, 3040 },
            { Step::input, 3040, false },
            { Step::ticks, 3020 + read },
            { Step::input, 3020 + read, true } } },
        { "a pause shorter than a stall counts as running",
          { { Step::shown, 0 },
            { Step::ticks, 200 },
            { Step::idle, 200 + stall - 16 },
            { Step::ticks, read },
            { Step::input, read, true } } },
        { "the moment ran out during a stall",
          { { Step::shown, 0 }, { Step::ticks, 100 }, { Step::idle, read + 500 }, { Step::input, read + 500, false } } },
        { "hidden for its closing",
          { { Step::shown, 0 }, { Step::ticks, 1000 }, { Step::hidden, 1000 }, { Step::input, 1000, false } } },
        { "the clock went back",
          { { Step::shown, 10000 },
            { Step::ticks, 11000 },
            { Step::idle, 500 },
            { Step::ticks, 600 },
            { Step::input, 600, false },
            { Step::ticks, 600 + read },
            { Step::input, 600 + read, true } } },
    };

    for (const auto& c : cases)
        play (c);
}
} // namespace
