#pragma once

namespace zuvrik::ui
{
// Tells whether input handled now may answer a question: only once the question has been
// fully shown for a moment in which the editor really ran. Time the editor spent stalled
// (no sign of running for longer than `stallMs`) does not count: the moment starts again
// after it, so input queued while the editor was busy answers nothing, however late it
// is handled. Input that is handled is itself a sign of running, so input handled right
// after a stall starts the moment again too, before it is judged.
//
// The editor handles input within `stallMs` of when it was made while it runs, so input
// that answers was made at least `readMs - stallMs` after the question was fully shown.
// Only one clock is read, the monotonic one: the events' own times and the wall clock
// play no part.
class ReadingGate
{
public:
    // Fully shown from `nowMs` on.
    void shown (double nowMs);

    // Closing, or not yet shown: nothing answers.
    void hidden();

    // The editor ran at `nowMs` (a tick, or input being handled).
    void ran (double nowMs);

    // Input handled at `nowMs` may answer.
    bool accepts (double nowMs);

    // As accepts, without counting this moment as the editor running: a look from
    // outside, which is not input.
    bool wouldAccept (double nowMs) const;

    // Input that answers was made at least 0.3 s after the question was fully shown. A host
    // whose loop hiccups for less than a stall (a screen grab, a heavy redraw) does not hold
    // a deliberate answer back.
    static constexpr double readMs = 550.0;
    static constexpr double stallMs = 250.0;

private:
    bool isShown = false;
    // Both are set when shown and only matter from then on.
    double lastRanMs = 0.0;
    double readableFromMs = 0.0;
};
} // namespace zuvrik::ui
