#pragma once

#include <juce_core/juce_core.h>

// Orders a limiter switch against the level changes that come with it, so that a
// hot setting is never heard unlimited on the way from one setting to another.
//
// Switched on, level changes wait until the limiter is fully on. Switched off, the
// limiter keeps its mode for a hold that starts at the switch: for the switch window
// (0.02 s), in which level changes count as part of the same change, and until every
// level ramp that began shortly before the switch or within the window has ended
// (0.04 s, the longest). Changes after the window do not extend it, so the mode gives
// way at most 0.06 s after the switch, whatever automation follows, and the limiter
// then fades out over its own 0.023 s. A settling block sets the mode at once, and a
// change of "Safe" to "Aggro" or back applies at once.
class LimiterHold
{
public:
    // How long after a switch to "Off" a level change still counts as part of it.
    static constexpr double switchWindowSeconds = 0.02;

    void prepare (double sampleRate, int mode) noexcept;

    // The settings to hand the chain for a block: the requested ones, with the level
    // changes held back while the limiter fades in and the limiter's mode held after a
    // switch to "Off", both not in a block that settles the chain. `applied` is what
    // the chain was given last; it becomes the result.
    template <typename Settings>
    Settings order (Settings requested, Settings& applied, bool limiterFullyOn, bool settling) noexcept
    {
        if (settling)
        {
            settle (requested.limiterMode);
        }
        else
        {
            if (requested.limiterMode > 0 && ! limiterFullyOn)
                keepLevels (requested, applied);

            requested.limiterMode = modeFor (requested.limiterMode, levelsDiffer (requested, applied));
        }

        applied = requested;
        return requested;
    }

    // Samples from the start of the coming block for which the mode switched off is
    // still held; 0 when none is. A hold that ends inside the block lets the mode go
    // at that sample, so large blocks keep the same bound.
    int heldSamples() const noexcept;

    // Counts a block's samples off the hold; a hold that ends within them lets the mode go.
    void advance (int numSamples) noexcept;

private:
    // What sets the level ahead of the limiter: the gains, the pedal and its filters.
    template <typename Settings>
    static void keepLevels (Settings& s, const Settings& from) noexcept
    {
        s.inputDb = from.inputDb;
        s.outputDb = from.outputDb;
        s.levelDb = from.levelDb;
        s.drive = from.drive;
        s.voicing = from.voicing;
        s.post = from.post;
        s.hpfHz = from.hpfHz;
        s.lpfHz = from.lpfHz;
    }

    template <typename Settings>
    static bool levelsDiffer (const Settings& a, const Settings& b) noexcept
    {
        using juce::exactlyEqual;
        return ! exactlyEqual (a.inputDb, b.inputDb) || ! exactlyEqual (a.outputDb, b.outputDb)
               || ! exactlyEqual (a.levelDb, b.levelDb) || ! exactlyEqual (a.drive, b.drive) || a.voicing != b.voicing
               || a.post != b.post || ! exactlyEqual (a.hpfHz, b.hpfHz) || ! exactlyEqual (a.lpfHz, b.lpfHz);
    }

    int modeFor (int requestedMode, bool levelRampStarts) noexcept;
    void settle (int requestedMode) noexcept;

    int rampLength = 0, windowLength = 0;
    int rampLeft = 0;     // samples until the last level ramp that counts has ended
    int sinceSwitch = -1; // samples since the switch to "Off" being held; -1 when none is
    int mode = 0;         // the mode the chain was given
};
