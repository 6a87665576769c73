#pragma once

#include <juce_core/juce_core.h>

// Orders a limiter switch against the level changes that come with it, so that a
// hot setting is never heard unlimited on the way from one setting to another.
// Switched off, the limiter keeps its mode until every level ramp that began with
// the change, or shortly before it, has ended; switched on, level changes wait
// until it is fully on. A change of "Safe" to "Aggro" or back applies at once.
class LimiterHold
{
public:
    void prepare (double sampleRate, int mode) noexcept;

    // The settings to hand the chain for a block: the requested ones, with the level
    // changes held back while the limiter fades in (not in a block that puts it fully
    // on at once) and the limiter's mode held while level ramps move. `applied` is
    // what the chain was given last; it becomes the result.
    template <typename Settings>
    Settings order (Settings requested, Settings& applied, bool limiterFullyOn, bool settling) noexcept
    {
        if (! settling && requested.limiterMode > 0 && ! limiterFullyOn)
            keepLevels (requested, applied);

        requested.limiterMode = modeFor (requested.limiterMode, levelsDiffer (requested, applied));
        applied = requested;
        return requested;
    }

    // Counts a block's samples off the hold.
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

    int holdLength = 0, holdLeft = 0, mode = 0;
};
