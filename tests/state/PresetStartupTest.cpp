/*
 * Starts whole processors under a home folder of the test's own and looks at what startup leaves
 * behind. One test expects the factory presets on disk and the parameters at the default preset's
 * values; the other makes the presets folder impossible to create and expects audio to be
 * processed all the same.
 */
#include "PresetManagerFixture.h"

#include "support/ProcessorHarness.h"

#include <cmath>

namespace
{
// Each parameter's value as the default preset file holds it.
std::map<juce::String, float> defaultPresetValues()
{
    std::map<juce::String, float> values;
    const auto xml = juce::parseXML (defaultPresetWith());
    for (auto* param : xml->getChildIterator())
        values[param->getStringAttribute ("id")] = (float) param->getDoubleAttribute ("value");
    return values;
}

TEST (PresetStartup, NewInstanceInstallsThePresetsAndStartsOnTheDefault)
{
    TempFolder home;
    // The home folder is redirected before the processor exists, because its constructor already
    // installs the presets.
    const ScopedHome scopedHome (home.folder);

    BrelkTalveAudioProcessor processor;

    const auto root = home / ".config/zuvrik/TALVE/Presets";
    ASSERT_NE (processor.presetManager, nullptr);
    EXPECT_EQ (processor.presetManager->presetsRoot, root);
    EXPECT_TRUE ((root / "User").isDirectory());
    EXPECT_EQ ((root / "Factory").getNumberOfChildFiles (juce::File::findFiles, "*.zuv"), 10);
    EXPECT_TRUE (root.getChildFile (talve::presets::markerFileName).existsAsFile());
    EXPECT_FALSE (PresetManager::factoryPresetUpdateFailed);

    const auto expected = defaultPresetValues();
    // Fixing the count keeps the loop below from passing on an empty or shortened list.
    ASSERT_EQ (expected.size(), 14u);
    for (const auto& [paramID, realValue] : expected)
    {
        auto* param = processor.apvts.getParameter (paramID);
        ASSERT_NE (param, nullptr) << paramID;
        EXPECT_NEAR (param->convertFrom0to1 (param->getValue()), realValue, 0.0001f) << paramID;
    }
}

TEST (PresetStartup, InstanceStartsAndPlaysWhenThePresetsFolderCannotBeMade)
{
    TempFolder temp;
    // With a regular file as the home folder, no folder can be created below it, so installing the
    // presets is bound to fail.
    writeText (temp / "home", "a file where the home folder would go");
    const ScopedHome scopedHome (temp / "home");

    ProcessorHarness harness;
    harness.prepare();
    const auto out = harness.render (2048, testSignal);

    EXPECT_TRUE (PresetManager::factoryPresetUpdateFailed);
    EXPECT_TRUE ((temp / "home").existsAsFile());
    bool finite = true;
    for (int c = 0; c < out.getNumChannels(); ++c)
        for (int i = 0; i < out.getNumSamples(); ++i)
            finite = finite && std::isfinite (out.getSample (c, i));
    EXPECT_TRUE (finite);
    // Silence is finite too, so the output must also have some level.
    EXPECT_GT (out.getMagnitude (0, out.getNumSamples()), 0.0f);
}
} // namespace
