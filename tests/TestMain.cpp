#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>

// Every run gets its own home folder, so nothing a test writes (presets,
// settings) reaches the user's own files.
static void useTemporaryHome()
{
    char pattern[] = "/tmp/talve-test-home-XXXXXX";
    if (auto* dir = mkdtemp (pattern))
    {
        setenv ("HOME", dir, 1);
        unsetenv ("XDG_CONFIG_HOME");
    }
}

// JUCE needs its message manager for timers, components and the parameter tree.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    useTemporaryHome();
    juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
