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
    // After a stall the moment starts again. So it does after a clock that seems to go
    // back, which cannot tell how long the question was shown: it still ends within one
    // moment.
    if (nowMs - lastRanMs > stallMs || nowMs < lastRanMs)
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
    if (! isShown || nowMs - lastRanMs > stallMs)
        return false;

    return nowMs - readableFromMs >= readMs;
}
} // namespace zuvrik::ui
