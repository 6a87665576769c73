#include "ui/dialogs/ReadingGate.h"

namespace zuvrik::ui
{
void ReadingGate::shown (double nowMs)
{
    isShown = true;
    readableFromMs = nowMs;
    lastRanMs = nowMs;
}

void ReadingGate::hidden() { isShown = false; }

void ReadingGate::ran (double nowMs)
{
    // A clock that seems to go back cannot tell how long the question was shown: the
    // moment starts again from here, so it still ends within one moment.
    const auto stalled = lastRanMs.has_value() && (nowMs - *lastRanMs > stallMs || nowMs < *lastRanMs);

    if (stalled || nowMs < readableFromMs)
        readableFromMs = nowMs;

    lastRanMs = nowMs;
}

bool ReadingGate::accepts (double nowMs)
{
    ran (nowMs);
    return wouldAccept (nowMs);
}

bool ReadingGate::wouldAccept (double nowMs) const
{
    if (! isShown || ! lastRanMs.has_value() || nowMs - *lastRanMs > stallMs)
        return false;

    return nowMs - readableFromMs >= readMs;
}
} // namespace zuvrik::ui
