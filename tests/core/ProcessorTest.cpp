#include "core/ParameterLayout.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace
{
namespace id = talve::params::id;
using Set = juce::AudioChannelSet;

TEST (ProcessorFrame, AcceptsOnlyMatchingMonoOrStereoLayouts)
{
    struct Case
    {
        std::vector<Set> in, out;
        bool accepted;
    };
    const Case cases[] = {
        { { Set::stereo() }, { Set::stereo() }, true },
        { { Set::mono() }, { Set::mono() }, true },
        { { Set::mono() }, { Set::stereo() }, false },
        { { Set::stereo() }, { Set::mono() }, false },
        { {}, { Set::stereo() }, false },
        { { Set::stereo() }, {}, false },
        { { Set::createLCR() }, { Set::createLCR() }, false },
        { { Set::canonicalChannelSet (2) }, { Set::stereo() }, true },
        { { Set::discreteChannels (2) }, { Set::stereo() }, false },
        { { Set::disabled() }, { Set::disabled() }, false },
    };

    BrelkTalveAudioProcessor processor;
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        for (auto& s : c.in)
            layout.inputBuses.add (s);
        for (auto& s : c.out)
            layout.outputBuses.add (s);
        EXPECT_EQ (processor.isBusesLayoutSupported (layout), c.accepted)
            << (c.in.empty() ? juce::String ("none") : c.in[0].getDescription()) << " -> "
            << (c.out.empty() ? juce::String ("none") : c.out[0].getDescription());
    }
}

TEST (ProcessorFrame, ReportsAnEffectWithOneEmptyProgram)
{
    BrelkTalveAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "TALVE");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_TRUE (processor.hasEditor());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    processor.setCurrentProgram (3);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");
    EXPECT_EQ (processor.getProgramName (7), "");
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_TRUE (processor.parametersReady);
    EXPECT_EQ (processor.apvts.state.getProperty ("filterOffSentinelsVersion"), juce::var (1));
}

bool isSilent (const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (! juce::exactlyEqual (b.getSample (c, i), 0.0f))
                return false;
    return true;
}

TEST (ProcessorLifecycle, IsSilentBeforePrepareAndAfterRelease)
{
    ProcessorHarness h;
    EXPECT_TRUE (isSilent (h.render (256, testSignal)));

    h.prepare();
    EXPECT_FALSE (isSilent (h.render (256, testSignal)));

    h.processor->releaseResources();
    EXPECT_TRUE (isSilent (h.render (256, testSignal)));

    h.prepare();
    EXPECT_FALSE (isSilent (h.render (256, testSignal)));
}

TEST (ProcessorLifecycle, EmptyBuffersAreHarmless)
{
    ProcessorHarness h;
    h.prepare();
    juce::AudioBuffer<float> noSamples (2, 0), noChannels (0, 64);
    h.process (noSamples);
    h.process (noChannels);
    EXPECT_EQ (h.processor->inputLedLevel.load(), 0.0f);
}

// With mix at 0 the output is the dry input, and the processed share fades in
// from silence over 0.03 s once after creation.
float peakOf (const juce::AudioBuffer<float>& b, int start, int length)
{
    return b.getMagnitude (0, start, length);
}

TEST (ProcessorLifecycle, ProcessedPathFadesInOnceAfterCreation)
{
    ProcessorHarness h;
    h.setParameter (id::talveDrive, 0.0f);
    h.prepare();

    const int total = 4096;
    auto out = h.render (total, testSignal, 512);

    // The first sample is dry-free processed signal at gain 0.
    EXPECT_NEAR (out.getSample (0, 0), 0.0f, 1e-6f);

    const int rampSteps = (int) std::floor (44100.0 * (double) 0.03f);
    ASSERT_EQ (rampSteps, 1322);

    // The level rises through the ramp and is full after it.
    const auto early = peakOf (out, 0, 256);
    const auto steady = peakOf (out, rampSteps + 256, 1024);
    EXPECT_GT (steady, 0.1f);
    EXPECT_LT (early, 0.3f * steady);

    // A second prepare does not fade in again.
    h.prepare();
    auto again = h.render (256, testSignal);
    EXPECT_GT (peakOf (again, 0, 256), 0.7f * steady);
}

// Which non-finite samples a block carries: a NaN alone, an infinity alone, or both.
enum class NonFinite
{
    nan,
    inf,
    both
};

const char* nameOf (NonFinite kind)
{
    return kind == NonFinite::nan ? "NaN" : kind == NonFinite::inf ? "Inf"
                                                                   : "NaN and Inf";
}

// Puts the kind's samples at channel 0 sample 10 (NaN) and the last channel's sample 20 (Inf).
std::vector<std::pair<int, int>> injectNonFinite (juce::AudioBuffer<float>& block, NonFinite kind)
{
    std::vector<std::pair<int, int>> places;
    if (kind != NonFinite::inf)
    {
        block.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
        places.emplace_back (0, 10);
    }
    if (kind != NonFinite::nan)
    {
        block.setSample (block.getNumChannels() - 1, 20, -std::numeric_limits<float>::infinity());
        places.emplace_back (block.getNumChannels() - 1, 20);
    }
    return places;
}

juce::AudioBuffer<float> testBlock (int channels, int length, int offset = 0)
{
    juce::AudioBuffer<float> block (channels, length);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < length; ++i)
            block.setSample (ch, i, testSignal (ch, offset + i));
    return block;
}

struct DryCase
{
    const char* name;
    const char* paramId;
    float value;
    int channels;
    NonFinite kind;
};

class DryOutput : public ::testing::TestWithParam<DryCase>
{
};

TEST_P (DryOutput, EqualsInputOnceTheRampHasEnded)
{
    const auto& c = GetParam();
    ProcessorHarness h (c.channels);
    h.prepare();
    h.setParameter (id::talveDrive, 10.0f);
    h.setParameter (c.paramId, c.value);

    h.render (4096, testSignal); // let the mix or bypass ramp finish

    auto block = testBlock (c.channels, 512);
    const auto replaced = injectNonFinite (block, c.kind);
    h.process (block);

    for (int ch = 0; ch < c.channels; ++ch)
        for (int i = 0; i < 512; ++i)
        {
            const bool isReplaced = std::find (replaced.begin(), replaced.end(), std::make_pair (ch, i)) != replaced.end();
            ASSERT_EQ (block.getSample (ch, i), isReplaced ? 0.0f : testSignal (ch, i)) << "channel " << ch << " sample " << i;
        }
}

INSTANTIATE_TEST_SUITE_P (MixAndBypass, DryOutput,
                          ::testing::Values (DryCase { "MixZeroStereo", id::globalMix, 0.0f, 2, NonFinite::both },
                                             DryCase { "MixZeroMono", id::globalMix, 0.0f, 1, NonFinite::both },
                                             DryCase { "BypassStereo", id::bypassOn, 1.0f, 2, NonFinite::both },
                                             DryCase { "BypassMono", id::bypassOn, 1.0f, 1, NonFinite::both },
                                             DryCase { "MixZeroLoneNaN", id::globalMix, 0.0f, 2, NonFinite::nan },
                                             DryCase { "MixZeroMonoLoneNaN", id::globalMix, 0.0f, 1, NonFinite::nan },
                                             DryCase { "BypassLoneNaN", id::bypassOn, 1.0f, 2, NonFinite::nan },
                                             DryCase { "BypassLoneInf", id::bypassOn, 1.0f, 2, NonFinite::inf }),
                          [] (const ::testing::TestParamInfo<DryCase>& caseInfo)
                          { return std::string (caseInfo.param.name); });

// A non-finite input sample is a 0 to the whole chain, whatever the mix: two
// processors with the same history, one of them given 0 where the other gets
// NaN or infinity, put out exactly the same samples.
TEST (ProcessorLifecycle, NonFiniteInputSamplesActAsZeroAtEveryMix)
{
    for (float mix : { 0.0f, 50.0f, 100.0f })
        for (auto kind : { NonFinite::nan, NonFinite::inf, NonFinite::both })
            for (int channels : { 1, 2 })
            {
                ProcessorHarness h (channels), twin (channels);
                for (auto* harness : { &h, &twin })
                {
                    harness->setParameter (id::globalMix, mix);
                    harness->prepare();
                    harness->render (4096, testSignal);
                }

                auto block = testBlock (channels, 512, 4096);
                auto zeroed = testBlock (channels, 512, 4096);
                for (auto [ch, i] : injectNonFinite (block, kind))
                    zeroed.setSample (ch, i, 0.0f);

                h.process (block);
                twin.process (zeroed);

                for (int ch = 0; ch < channels; ++ch)
                    for (int i = 0; i < 512; ++i)
                        ASSERT_EQ (block.getSample (ch, i), zeroed.getSample (ch, i))
                            << "mix " << mix << ", " << nameOf (kind) << ", " << channels << " channels, channel " << ch
                            << " sample " << i;
                EXPECT_EQ (h.processor->getNonFiniteRecoveryCount(), 0);
            }
}

TEST (ProcessorLifecycle, MixIsLinearBetweenDryAndProcessed)
{
    auto steadyOutput = [] (float mix)
    {
        ProcessorHarness h;
        h.setParameter (id::globalMix, mix);
        h.prepare();
        h.render (4096, testSignal);
        return h.render (256, testSignal);
    };

    auto wet = steadyOutput (100.0f), half = steadyOutput (50.0f);
    for (int i = 0; i < 256; ++i)
        EXPECT_NEAR (half.getSample (0, i), 0.5f * (testSignal (0, i) + wet.getSample (0, i)), 1e-5f);
}

TEST (ProcessorLifecycle, NonFiniteParameterValuesUseTheirFallbacks)
{
    // Two processors with the same history; one of them then reads NaN parameters.
    ProcessorHarness h, reference;
    for (auto* harness : { &h, &reference })
    {
        harness->prepare();
        harness->render (4096, testSignal);
    }

    for (auto paramId : { id::globalMix, id::talveDrive, id::lpfHz, id::inputGain })
        *h.processor->apvts.getRawParameterValue (paramId) = std::numeric_limits<float>::quiet_NaN();

    auto out = h.render (256, testSignal);
    auto expected = reference.render (256, testSignal);
    for (int i = 0; i < 256; ++i)
        EXPECT_NEAR (out.getSample (0, i), expected.getSample (0, i), 1e-5f);
}

TEST (ProcessorLifecycle, SurvivesBlocksLongerThanPrepared)
{
    ProcessorHarness h (2, 48000.0, 100);
    h.prepare();
    auto out = h.render (3000, testSignal, 1000);
    for (int i = 0; i < 3000; ++i)
        ASSERT_TRUE (std::isfinite (out.getSample (0, i)));
}

TEST (ProcessorLifecycle, ExtraChannelsPassUntouched)
{
    ProcessorHarness h;
    h.prepare();
    juce::AudioBuffer<float> block (3, 128);
    block.clear();
    for (int i = 0; i < 128; ++i)
        block.setSample (2, i, 0.3f);
    h.process (block);
    for (int i = 0; i < 128; ++i)
        ASSERT_EQ (block.getSample (2, i), 0.3f);
}

TEST (ProcessorLifecycle, InvalidRatesStillProcess)
{
    for (double rate : { 0.0, 4000.0, 8000.0, std::numeric_limits<double>::quiet_NaN() })
    {
        ProcessorHarness h (2, rate, 256);
        h.prepare();
        auto out = h.render (4096, testSignal);
        EXPECT_NE (out.getSample (0, 4000), 0.0f) << rate;
        for (int i = 0; i < 4096; ++i)
            ASSERT_TRUE (std::isfinite (out.getSample (0, i))) << rate;
    }
}

// A rate below 8000 Hz (or none at all) is taken for 44100 Hz: ramps, filters and
// the phase delay then sound exactly as they do at 44100 Hz. 8000 Hz itself stays.
TEST (ProcessorLifecycle, RatesBelow8000HzCountAs44100Hz)
{
    auto render = [] (double rate)
    {
        ProcessorHarness h (2, rate, 256);
        h.setParameter (id::msDelayForPhase, 1.0f);
        h.setParameter (id::hpfHz, 300.0f);
        h.prepare();
        h.setParameter (id::globalMix, 60.0f);
        return h.render (4096, testSignal);
    };

    const auto reference = render (44100.0);
    auto identical = [&] (const juce::AudioBuffer<float>& out)
    {
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 4096; ++i)
                if (! juce::exactlyEqual (out.getSample (ch, i), reference.getSample (ch, i)))
                    return false;
        return true;
    };

    for (double rate : { 0.0, 4000.0, 7999.0, -48000.0, std::numeric_limits<double>::quiet_NaN() })
        EXPECT_TRUE (identical (render (rate))) << rate;
    EXPECT_FALSE (identical (render (8000.0)));
}

TEST (ProcessorLifecycle, StoresTheCurrentStateIntoTheOtherSlotOnFirstPrepare)
{
    ProcessorHarness h;
    const auto& slots = h.processor->getSlotModel();
    EXPECT_TRUE (slots.getStoredSlotState (1).isEmpty());
    h.prepare();
    EXPECT_FALSE (slots.getStoredSlotState (1).isEmpty());
    EXPECT_TRUE (slots.getStoredSlotState (0).isEmpty());
}

// A host may prepare the plug-in before it restores a project, or restore while
// audio runs; either way a restored state sounds from its first sample as it will
// once settled. "Safe" with output +30 dB: no sample above the limiter's bound.
TEST (ProcessorLifecycle, RestoredLimiterHoldsItsBoundFromTheFirstSample)
{
    ProcessorHarness saved;
    saved.setParameter (id::limiterButton, 1.0f);
    saved.setParameter (id::outputGain, 30.0f);
    saved.setParameter (id::inputGain, 30.0f);
    saved.setParameter (id::talveLevel, 24.0f);
    juce::MemoryBlock state;
    saved.processor->getStateInformation (state);

    for (int blocksBeforeRestore : { 0, 4 })
    {
        ProcessorHarness h;
        h.prepare();
        h.render (blocksBeforeRestore * 512, testSignal);
        h.processor->setStateInformation (state.getData(), (int) state.getSize());

        auto out = h.render (4096, testSignal);
        EXPECT_LE (out.getMagnitude (0, 4096), Limiter::bound) << blocksBeforeRestore << " blocks before the restore";
        EXPECT_GT (out.getMagnitude (2048, 2048), 0.9f) << blocksBeforeRestore << " blocks before the restore";
    }
}

// A state restored after preparation sounds from its first sample exactly as the
// same settings prepared directly: voicing, drive, placement, filters, limiter,
// channel mode, delay and mix start where they are, not where they were.
TEST (ProcessorLifecycle, StateRestoredAfterPreparationSoundsAsIfPreparedWithIt)
{
    using Settings = std::vector<std::pair<const char*, float>>;
    const Settings cases[] = {
        { { id::limiterButton, 1.0f }, { id::outputGain, 30.0f } },
        { { id::talveSwitch, 1.0f }, { id::talveDrive, 10.0f }, { id::filterButton, 1.0f }, { id::hpfHz, 200.0f }, { id::lpfHz, 5000.0f }, { id::limiterButton, 2.0f }, { id::channelMode, 1.0f }, { id::msDelayForPhase, 3.0f }, { id::globalMix, 60.0f }, { id::wetPolarity, 1.0f } },
    };

    for (size_t c = 0; c < std::size (cases); ++c)
    {
        ProcessorHarness direct, restored;
        for (const auto& [paramId, value] : cases[c])
            direct.setParameter (paramId, value);

        juce::MemoryBlock state;
        direct.processor->getStateInformation (state);
        direct.prepare();
        restored.prepare();
        restored.processor->setStateInformation (state.getData(), (int) state.getSize());

        const auto expected = direct.render (4096, testSignal);
        const auto actual = restored.render (4096, testSignal);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 4096; ++i)
                ASSERT_EQ (actual.getSample (ch, i), expected.getSample (ch, i)) << "case " << c << ", channel " << ch << ", sample " << i;
    }
}
// A state restored after preparation and before the first block that switches the
// limiter off (or to another mode) sounds exactly as an instance prepared with it:
// the first block puts the limiter's mode where the state has it, as it does every ramp.
TEST (ProcessorLifecycle, StateSwitchingTheLimiterBeforeTheFirstBlockSoundsAsIfPreparedWithIt)
{
    using Settings = std::vector<std::pair<const char*, float>>;
    struct Case
    {
        const char* name;
        Settings prepared, restored;
    };
    const Case cases[] = {
        { "Safe +24 dB to Off +12 dB", { { id::limiterButton, 1.0f }, { id::outputGain, 24.0f } }, { { id::limiterButton, 0.0f }, { id::outputGain, 12.0f } } },
        { "Aggro level +24 dB to Off level 0 dB", { { id::limiterButton, 2.0f }, { id::talveLevel, 24.0f } }, { { id::limiterButton, 0.0f }, { id::talveLevel, 0.0f } } },
        { "Off to Safe +24 dB", { { id::outputGain, 0.0f } }, { { id::limiterButton, 1.0f }, { id::outputGain, 24.0f } } },
        { "Aggro to Safe", { { id::limiterButton, 2.0f }, { id::outputGain, 18.0f } }, { { id::limiterButton, 1.0f }, { id::outputGain, 18.0f } } },
    };

    for (const auto& c : cases)
    {
        ProcessorHarness direct, restored;
        for (const auto& [paramId, value] : c.restored)
            direct.setParameter (paramId, value);
        for (const auto& [paramId, value] : c.prepared)
            restored.setParameter (paramId, value);

        juce::MemoryBlock state;
        direct.processor->getStateInformation (state);
        direct.prepare();
        restored.prepare();
        restored.processor->setStateInformation (state.getData(), (int) state.getSize());

        const auto expected = direct.render (8192, testSignal);
        const auto actual = restored.render (8192, testSignal);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 8192; ++i)
                ASSERT_EQ (actual.getSample (ch, i), expected.getSample (ch, i)) << c.name << ", channel " << ch << ", sample " << i;
    }
}

// A block that overlaps a state application, whose values arrive one by one (the tree
// updates in id order, so the mix, the input gain and the limiter change before the
// output gain), goes on with the settings in use; the next one takes the whole state.
// An application may begin after the block checked for one and end after the block, or
// begin and end between two of the block's reads: the flag is down again when the block
// looks, so only the count of raises and lowerings tells that the reads straddled it.
TEST (ProcessorLifecycle, ABlockNeverMixesTheSettingsInUseWithAStateBeingApplied)
{
    using Settings = std::vector<std::pair<const char*, float>>;
    const Settings inUse { { id::limiterButton, 1.0f }, { id::outputGain, 24.0f }, { id::globalMix, 100.0f }, { id::inputGain, 0.0f } };
    const Settings firstValues { { id::globalMix, 60.0f }, { id::inputGain, 6.0f }, { id::limiterButton, 0.0f } };
    const Settings lastValues { { id::outputGain, 0.0f }, { id::talveDrive, 3.0f } };

    enum class Overlap
    {
        beginsBeforeTheReadsEndsAfterTheBlock,
        runsWholeBetweenTwoReads
    };

    for (const auto overlap : { Overlap::beginsBeforeTheReadsEndsAfterTheBlock, Overlap::runsWholeBetweenTwoReads })
    {
        const auto name = overlap == Overlap::runsWholeBetweenTwoReads ? "whole application between two reads"
                                                                       : "application begun before the reads";
        ProcessorHarness applying, whole;
        for (auto* h : { &applying, &whole })
        {
            for (const auto& [paramId, value] : inUse)
                h->setParameter (paramId, value);
            h->prepare();
            h->render (4096, testSignal);
        }

        auto& flag = applying.processor->getSlotModel().applyingStateFlag();
        const auto apply = [&] (const Settings& values)
        {
            for (const auto& [paramId, value] : values)
                applying.setParameter (paramId, value);
        };

        bool started = false;
        auto& hook = overlap == Overlap::runsWholeBetweenTwoReads ? applying.processor->midParameterReadForTests
                                                                  : applying.processor->beforeParameterReadForTests;
        hook = [&]
        {
            if (std::exchange (started, true))
                return;
            flag = true;
            apply (firstValues);
            if (overlap == Overlap::runsWholeBetweenTwoReads)
            {
                apply (lastValues);
                flag = false;
            }
        };

        const auto overlappedBlock = applying.render (512, testSignal);
        if (overlap == Overlap::beginsBeforeTheReadsEndsAfterTheBlock)
        {
            apply (lastValues);
            flag = false;
        }
        const auto next = applying.render (4096, testSignal);

        const auto expectedBlock = whole.render (512, testSignal);
        for (const auto* values : { &firstValues, &lastValues })
            for (const auto& [paramId, value] : *values)
                whole.setParameter (paramId, value);
        const auto expectedNext = whole.render (4096, testSignal);

        ASSERT_TRUE (started) << name;
        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (overlappedBlock.getSample (ch, i), expectedBlock.getSample (ch, i)) << name << ": block being applied, channel " << ch << ", sample " << i;
            for (int i = 0; i < 4096; ++i)
                ASSERT_EQ (next.getSample (ch, i), expectedNext.getSample (ch, i)) << name << ": blocks after, channel " << ch << ", sample " << i;
        }
    }
}

// A host may apply a state on its own thread while audio runs, its values arriving one
// by one: blocks that fall inside the application go on with the settings in use
// rather than dropping to the dry signal and back.
TEST (ProcessorLifecycle, BlocksDuringAStateApplicationGoOnWithTheSettingsInUse)
{
    ProcessorHarness applying, steady;
    for (auto* h : { &applying, &steady })
    {
        h->setParameter (id::talveDrive, 8.0f);
        h->setParameter (id::limiterButton, 1.0f);
        h->prepare();
        h->render (4096, testSignal);
    }

    auto& flag = applying.processor->getSlotModel().applyingStateFlag();
    flag = true;
    applying.setParameter (id::talveDrive, 2.0f); // the first value of the state being applied
    const auto during = applying.render (2048, testSignal);
    flag = false;

    const auto expected = steady.render (2048, testSignal);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 2048; ++i)
            ASSERT_EQ (during.getSample (ch, i), expected.getSample (ch, i)) << "channel " << ch << ", sample " << i;
    EXPECT_GT (applying.processor->inputLedLevel.load(), 0.0f);
}
} // namespace
