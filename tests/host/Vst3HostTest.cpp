/*
 * Drives the built plug-in the way a host does, through loadVst3Plugin and JUCE's hosting
 * interface, and checks what comes back: names, layouts, samples, saved state and editor sizes.
 * Each test loads instances of its own, and those that process audio go from prepareToPlay through
 * processBlock to releaseResources. processBlock works in place, so a buffer is input before the
 * call and output after it, and must be filled again for the next block. The editor tests need a
 * desktop to open windows on, and one of them keeps a second thread processing meanwhile.
 */
#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include "../support/MessagePump.h"
#include "Vst3Loading.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <cmath>

namespace
{
// Returns the first parameter whose name, cut to at most 100 characters, equals the given one, or
// nullptr when none does. Callers check for nullptr before using the result, so a renamed
// parameter fails the test instead of crashing it.
juce::AudioProcessorParameter* findParameter (juce::AudioProcessor& p, const juce::String& name)
{
    for (auto* param : p.getParameters())
        if (param->getName (100) == name)
            return param;
    return nullptr;
}

TEST (Vst3Plugin, LoadsWithItsParametersAndProcessesAudio)
{
    auto plugin = loadVst3Plugin (48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getName(), "TALVE");

    int automatable = 0;
    for (auto* param : plugin->getParameters())
        automatable += param->isAutomatable() ? 1 : 0;
    EXPECT_GE (automatable, 14);
    ASSERT_NE (findParameter (*plugin, "Global Mix"), nullptr);

    plugin->prepareToPlay (48000.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    for (int block = 0; block < 20; ++block)
    {
        // The sine runs on across block borders: block 1 starts at sample 256, at phase 0.02 * 256
        // = 5.12, where block 0 left off. Restarting it would put a jump into the input every 256
        // samples.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                buffer.setSample (c, i, 0.5f * std::sin (0.02f * (float) (block * 256 + i)));
        plugin->processBlock (buffer, midi);
    }

    // The buffer now holds the output of the last of the 20 blocks only, so the checks look at the
    // plug-in after 19 * 256 = 4864 samples have gone through it.
    EXPECT_GT (buffer.getMagnitude (0, 256), 0.01f);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; ++i)
            ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
    plugin->releaseResources();
}

TEST (Vst3Plugin, AcceptsMonoAndRefusesMixedLayouts)
{
    auto plugin = loadVst3Plugin (44100.0, 128);
    ASSERT_NE (plugin, nullptr);

    auto layout = [] (juce::AudioChannelSet in, juce::AudioChannelSet out)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    };

    // setBusesLayout really switches the instance to mono, so it has to come before prepareToPlay.
    // checkBusesLayoutSupported only asks, and leaves the mono layout in place for the rest of the
    // test.
    EXPECT_TRUE (plugin->setBusesLayout (layout (juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono())));
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (layout (juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo())));

    // Mono at mix 0 gives the input back exactly.
    auto* mix = findParameter (*plugin, "Global Mix");
    ASSERT_NE (mix, nullptr);
    mix->setValueNotifyingHost (0.0f);

    plugin->prepareToPlay (44100.0, 128);
    juce::AudioBuffer<float> buffer (1, 128);
    juce::MidiBuffer midi;
    for (int block = 0; block < 4; ++block)
    {
        // Every block gets the same input, starting again at phase 0, so the expected output can
        // be computed again below from the index alone.
        for (int i = 0; i < 128; ++i)
            buffer.setSample (0, i, 0.25f * std::sin (0.1f * (float) i));
        plugin->processBlock (buffer, midi);
    }
    // The comparison is exact, without a tolerance: a rounding difference in a single sample
    // fails, and so does a delay of one sample.
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ (buffer.getSample (0, i), 0.25f * std::sin (0.1f * (float) i));
    plugin->releaseResources();
}

// A host may send a value that is no number, or an infinity. JUCE's hosting hands it to both
// ways a value reaches the plug-in: the controller's parameter, which sets the processor's
// while the host is not playing, and the parameter changes of the next block. Both ignore
// it: every value stays, and the state saved after it restores every value in a fresh
// instance. A NaN used to reach the processor's parameter and the state, whose next load
// refused the whole slot; an infinity set the parameter to an end of its range.
TEST (Vst3Plugin, IgnoresValuesThatAreNoFiniteNumberAndTheStateSavedAfterRestoresEveryValue)
{
    // Normalised: output +12 dB, drive 8, "TALVENE", "Aggro", 200 Hz, phase flip, 3 ms, mix 40 %.
    const std::pair<const char*, float> settings[] = { { "Output", 0.7f }, { "Drive", 0.8f }, { "Mode", 1.0f }, { "Limiter Mode", 1.0f }, { "HPF", 0.51f }, { "Phase Flip", 1.0f }, { "Delay (ms)", 0.5f }, { "Global Mix", 0.4f } };
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    const auto playBlocks = [&] (juce::AudioPluginInstance& plugin)
    {
        for (int block = 0; block < 4; ++block)
        {
            // The last call left its output in this shared buffer, so it is cleared to make each
            // block start from silence. The blocks are there to carry parameter changes, not to be
            // listened to.
            buffer.clear();
            plugin.processBlock (buffer, midi);
        }
    };

    for (const auto bad : { std::nanf (""), INFINITY, -INFINITY })
    {
        const auto name = "a value of " + std::to_string (bad);
        // A new pair for each bad value, so that nothing left by the NaN round can hide or cause a
        // failure in the rounds with infinities. The second instance gets nothing but the saved
        // state.
        auto plugin = loadVst3Plugin (48000.0, 256), fresh = loadVst3Plugin (48000.0, 256);
        ASSERT_TRUE (plugin && fresh);
        plugin->prepareToPlay (48000.0, 256);

        for (const auto& [paramName, value] : settings)
        {
            auto* param = findParameter (*plugin, paramName);
            ASSERT_NE (param, nullptr) << paramName;
            param->setValueNotifyingHost (value);
        }
        // Lets the settings arrive with a block's parameter changes before the values are read as
        // the expected ones.
        playBlocks (*plugin);

        // Read back from the plug-in instead of taken from the settings, so it also covers the
        // parameters not listed there and whatever value a parameter reports for what it was sent.
        std::vector<float> expected;
        for (auto* param : plugin->getParameters())
            expected.push_back (param->getValue());

        for (auto* param : plugin->getParameters())
            param->setValueNotifyingHost (bad);
        // Without these blocks the bad values would not travel the second way, with the parameter
        // changes of a block, before the state is saved.
        playBlocks (*plugin);

        juce::MemoryBlock state;
        plugin->getStateInformation (state);
        fresh->setStateInformation (state.getData(), (int) state.getSize());

        const auto restored = fresh->getParameters();
        // Stops the test on a mismatch, because the loop below indexes the restored parameters by
        // the expected count. Values are paired by position, which works because both instances
        // come from the same bundle.
        ASSERT_EQ ((size_t) restored.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_NEAR (restored[(int) i]->getValue(), expected[i], 1.0e-4f)
                << restored[(int) i]->getName (100) << ", " << name;
        plugin->releaseResources();
    }
}

TEST (Vst3Plugin, OpensItsEditorInAWindowWhileAudioRuns)
{
    auto plugin = loadVst3Plugin (48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    plugin->prepareToPlay (48000.0, 256);

    // The host's audio thread keeps running while the window opens and closes.
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::atomic<bool> finite { true };
    // The thread uses the plug-in and the three atomics by reference, so it must be joined before
    // any of them goes away.
    std::thread audio (
        [&]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            for (int n = 0; running; ++n)
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < 256; ++i)
                        buffer.setSample (c, i, 0.5f * std::sin (0.02f * (float) (n * 256 + i)));
                plugin->processBlock (buffer, midi);
                // Once false it stays false, so one bad block is still seen after the thread has
                // ended.
                finite = finite && std::isfinite (buffer.getMagnitude (0, 256));
                ++blocks;
                // 256 samples at 48 kHz last about 5.3 ms, so this pause keeps the loop near the
                // pace of a real host.
                std::this_thread::sleep_for (std::chrono::milliseconds (5));
            }
        });

    {
        // The scope destroys the editor while the audio thread still runs, which is the closing
        // half of the test. The messages pumped after it give any work left over from closing its
        // turn.
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (0);
        editor->setVisible (true);
        // The sizes are read only after messages have been handled, since opening a window and
        // settling its size can depend on them.
        pumpMessages (500);

        EXPECT_EQ (editor->getWidth(), 512);
        EXPECT_EQ (editor->getHeight(), 528);
        ASSERT_NE (editor->getPeer(), nullptr);
        EXPECT_EQ (editor->getPeer()->getBounds().getWidth(), 512);
        EXPECT_EQ (editor->getPeer()->getBounds().getHeight(), 528);
        pumpMessages (300);
    }
    pumpMessages (200);

    // The order matters: the loop has to end and the thread be joined before releaseResources,
    // which must not run alongside processBlock. The messages pumped above take about 1000 ms,
    // room for close to 200 blocks, so asking for more than 20 leaves slack for a slow machine.
    running = false;
    audio.join();
    EXPECT_GT (blocks.load(), 20);
    EXPECT_TRUE (finite.load());
    plugin->releaseResources();
}
} // namespace

// The host sees the scaling wrapper: it opens at the size stored by an earlier
// choice, and at 100 % when nothing valid is stored.
TEST (Vst3Plugin, OpensItsEditorAtTheStoredSize)
{
    const auto settings = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                              .getChildFile ("zuvrik/Rescale-TALVE.settings");
    struct Case
    {
        const char* stored;
        int width, height;
    };
    // The sizes are the stored percentage of 512 x 528: 150 gives 768 x 792 and 75 gives 384 x
    // 396. "150abc" must be refused as a whole and not read as its leading 150, so it opens at 512
    // x 528 like the case with no file.
    const Case cases[] = { { nullptr, 512, 528 }, { "150", 768, 792 }, { "75", 384, 396 }, { "150abc", 512, 528 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.stored != nullptr ? c.stored : "nothing stored");
        // Removes what the case before wrote; the case with nullptr depends on there being no file
        // at all.
        settings.deleteFile();
        if (c.stored != nullptr)
        {
            settings.getParentDirectory().createDirectory();
            settings.replaceWithText (juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PROPERTIES>\n"
                                                    "  <VALUE name=\"percent\" val=\"")
                                      + c.stored + "\"/>\n</PROPERTIES>\n");
        }

        // Loaded only after the file is written, so the stored value is in place whether the
        // plug-in reads it on loading or on creating the editor.
        auto plugin = loadVst3Plugin (48000.0, 256);
        ASSERT_NE (plugin, nullptr);
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), c.width);
        EXPECT_EQ (editor->getHeight(), c.height);
        editor.reset();
    }
    settings.deleteFile();
}
