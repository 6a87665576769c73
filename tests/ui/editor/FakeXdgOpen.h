#pragma once

#include "support/TempFolder.h"

#include <juce_core/juce_core.h>

// A stand-in for xdg-open, first on PATH while it lives, that appends its argument
// count and its arguments to a record, one per line, then stays for secondsToStay
// as a browser it started in the foreground would.
struct FakeXdgOpen
{
    explicit FakeXdgOpen (int secondsToStay = 0)
    {
        auto script = folder / "bin/xdg-open";
        script.getParentDirectory().createDirectory();
        script.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" >> \"" + record.getFullPathName() + "\"\nsleep "
                                    + juce::String (secondsToStay) + "\n",
                                false, false, "\n");
        script.setExecutePermission (true);

        previousPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
        setenv ("PATH", (script.getParentDirectory().getFullPathName() + ":" + previousPath).toRawUTF8(), 1);
    }

    ~FakeXdgOpen() { setenv ("PATH", previousPath.toRawUTF8(), 1); }

    juce::StringArray lines() const { return juce::StringArray::fromLines (record.loadFileAsString().trimEnd()); }

    // The record once it holds `count` lines, or what it holds after a few seconds.
    juce::StringArray waitForLines (int count) const
    {
        for (int i = 0; i < 500 && (! record.existsAsFile() || lines().size() < count); ++i)
            juce::Thread::sleep (10);
        return lines();
    }

    TempFolder folder;
    juce::File record = folder / "record.txt";
    juce::String previousPath;
};
