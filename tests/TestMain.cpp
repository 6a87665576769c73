#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <cstdlib>

// Every run gets its own home folder, so nothing a test writes (presets,
// settings) reaches the user's own files. It is removed when the run ends.
static juce::String useTemporaryHome()
{
    char pattern[] = "/tmp/talve-test-home-XXXXXX";
    auto* dir = mkdtemp (pattern);
    if (dir == nullptr)
        return {};

    setenv ("HOME", dir, 1);
    unsetenv ("XDG_CONFIG_HOME");
    return dir;
}

// JUCE needs its message manager for timers, components and the parameter tree.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const auto home = useTemporaryHome();
    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    if (home.isNotEmpty())
        juce::File (home).deleteRecursively();
    return result;
}
