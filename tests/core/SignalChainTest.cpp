#include "core/Limiter.h"
#include "core/LimiterHold.h"
#include "core/ParameterLayout.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace
{
namespace id = talve::params::id;

float sine220 (int channel, int index)
{
    return 0.4f * std::sin (juce::MathConstants<float>::twoPi * 220.0f * (float) index / 48000.0f + 0.3f * (float) channel);
}

float largestStep (const juce::AudioBuffer<float>& b, int channel, int from, int to)
{
    float step = 0.0f;
    for (int i = juce::jmax (1, from); i < to; ++i)
        step = juce::jmax (step, std::abs (b.getSample (channel, i) - b.getSample (channel, i - 1)));
    return step;
}

// Renders the signal continuously (no restart at index 0 between calls).
struct ContinuousRender
{
    explicit ContinuousRender (ProcessorHarness& harness) : h (harness) {}

    juce::AudioBuffer<float> next (int total, const std::function<float (int, int)>& input, int blockSize = 256)
    {
        const auto offset = position;
        position += total;
        return h.render (total, [&] (int c, int i) { return input (c, offset + i); }, blockSize);
    }

    ProcessorHarness& h;
    int position = 0;
};

//==============================================================================
struct SwitchCase
{
    const char* name;
    const char* paramId;
    float from, to;
    bool switchBack; // back to `from` halfway through the fade
};

class ChainSwitch : public ::testing::TestWithParam<SwitchCase>
{
};

// Flipping the placement or the voicing mid-signal crossfades: no step larger
// than the steady output's own sample-to-sample change on either side. A switch
// back during the fade reverses it without restarting the chain still heard.
TEST_P (ChainSwitch, CrossfadesWithoutSteps)
{
    const auto c = GetParam();

    auto makeHarness = [&] (float value)
    {
        auto h = std::make_unique<ProcessorHarness> (2, 48000.0, 256);
        h->setParameter (id::hpfHz, 150.0f);
        h->setParameter (id::lpfHz, 3000.0f);
        h->setParameter (id::talveDrive, 6.0f);
        h->setParameter (c.paramId, value);
        h->prepare();
        return h;
    };

    auto before = makeHarness (c.from), after = makeHarness (c.to), unswitched = makeHarness (c.from);
    ContinuousRender r (*before), steady (*after), twin (*unswitched);
    auto settled = r.next (9600, sine220);
    auto settledOther = steady.next (9600, sine220);
    twin.next (9600, sine220);

    float allowed = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        allowed = juce::jmax (allowed, largestStep (settled, ch, 4800, 9600), largestStep (settledOther, ch, 4800, 9600));

    before->setParameter (c.paramId, c.to);
    auto switched = r.next (768, sine220);
    if (c.switchBack)
        before->setParameter (c.paramId, c.from);

    juce::AudioBuffer<float> joined (2, 4800);
    for (int ch = 0; ch < 2; ++ch)
        joined.copyFrom (ch, 0, switched, ch, 0, 768);
    auto rest = r.next (4800 - 768, sine220);
    for (int ch = 0; ch < 2; ++ch)
        joined.copyFrom (ch, 768, rest, ch, 0, 4800 - 768);

    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_LE (std::abs (joined.getSample (ch, 0) - settled.getSample (ch, 9599)), 1.25f * allowed) << c.name;
        EXPECT_LE (largestStep (joined, ch, 0, 4800), 1.25f * allowed) << c.name << ", channel " << ch;
    }

    // After the fade the output is the other setting's, or after a switch back
    // exactly what it would have been without the switch.
    auto end = r.next (256, sine220);
    auto reference = c.switchBack ? twin.next (4800, sine220) : steady.next (4800, sine220);
    reference = c.switchBack ? twin.next (256, sine220) : steady.next (256, sine220);
    for (int i = 0; i < 256; ++i)
        EXPECT_NEAR (end.getSample (0, i), reference.getSample (0, i), c.switchBack ? 1e-6f : 0.02f) << c.name;
}

INSTANTIATE_TEST_SUITE_P (PlacementAndVoicing, ChainSwitch,
                          ::testing::Values (SwitchCase { "PreToPost", id::filterButton, 0.0f, 1.0f, false },
                                             SwitchCase { "PostToPre", id::filterButton, 1.0f, 0.0f, false },
                                             SwitchCase { "PreToPostAndBack", id::filterButton, 0.0f, 1.0f, true },
                                             SwitchCase { "PostToPreAndBack", id::filterButton, 1.0f, 0.0f, true },
                                             SwitchCase { "TalveToTalvene", id::talveSwitch, 0.0f, 1.0f, false },
                                             SwitchCase { "TalveneToTalve", id::talveSwitch, 1.0f, 0.0f, false },
                                             SwitchCase { "TalveToTalveneAndBack", id::talveSwitch, 0.0f, 1.0f, true },
                                             SwitchCase { "TalveneToTalveAndBack", id::talveSwitch, 1.0f, 0.0f, true }),
                          [] (const ::testing::TestParamInfo<SwitchCase>& caseInfo)
                          { return std::string (caseInfo.param.name); });

//==============================================================================
struct MoveCase
{
    const char* name;
    std::vector<std::pair<const char*, float>> settings;
    const char* paramId;
    float from, to;
};

class SettingMove : public ::testing::TestWithParam<MoveCase>
{
};

float sine200 (int channel, int index)
{
    return 0.4f * std::sin (juce::MathConstants<float>::twoPi * 200.0f * (float) index / 48000.0f + 0.3f * (float) channel);
}

// A setting that moves while audio runs ramps sample by sample: around the move
// no step is larger than the steady output's own change before and after it.
TEST_P (SettingMove, RampsWithoutSteps)
{
    const auto c = GetParam();

    auto makeHarness = [&] (float value)
    {
        auto h = std::make_unique<ProcessorHarness> (2, 48000.0, 512);
        for (auto [paramId, v] : c.settings)
            h->setParameter (paramId, v);
        h->setParameter (c.paramId, value);
        h->prepare();
        return h;
    };

    auto moving = makeHarness (c.from), settledThere = makeHarness (c.to);
    ContinuousRender r (*moving), other (*settledThere);
    const auto before = r.next (9600, sine200, 512);
    const auto after = other.next (9600, sine200, 512);

    float allowed = 0.0f;
    for (int ch = 0; ch < 2; ++ch)
        allowed = juce::jmax (allowed, largestStep (before, ch, 4800, 9600), largestStep (after, ch, 4800, 9600));

    moving->setParameter (c.paramId, c.to);
    const auto moved = r.next (4800, sine200, 512);

    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_LE (std::abs (moved.getSample (ch, 0) - before.getSample (ch, 9599)), 1.2f * allowed) << c.name;
        EXPECT_LE (largestStep (moved, ch, 0, 4800), 1.2f * allowed) << c.name << ", channel " << ch;
    }
}

INSTANTIATE_TEST_SUITE_P (
    Ramps, SettingMove,
    ::testing::Values (MoveCase { "PhaseDelay", { { id::talveDrive, 0.0f } }, id::msDelayForPhase, 0.0f, 6.0f },
                       MoveCase { "PhaseDelayBack", { { id::talveDrive, 0.0f } }, id::msDelayForPhase, 6.0f, 0.5f },
                       MoveCase { "Mix", { { id::talveDrive, 8.0f } }, id::globalMix, 100.0f, 0.0f },
                       MoveCase { "MixIn", { { id::talveDrive, 8.0f } }, id::globalMix, 0.0f, 100.0f },
                       MoveCase { "Bypass", { { id::talveDrive, 8.0f } }, id::bypassOn, 0.0f, 1.0f },
                       MoveCase { "BypassOff", { { id::talveDrive, 8.0f } }, id::bypassOn, 1.0f, 0.0f }),
    [] (const ::testing::TestParamInfo<MoveCase>& caseInfo)
    { return std::string (caseInfo.param.name); });

// While a ramp that is applied per sub-block moves, sub-blocks are 32 samples:
// the filter cutoffs then step every 32 samples whatever the host's block size,
// so blocks of 512 and blocks of 32 give the same samples.
TEST (SignalChain, CutoffsFollowTheirRampsEvery32Samples)
{
    auto render = [] (int hostBlock)
    {
        ProcessorHarness h (2, 48000.0, 512);
        h.setParameter (id::hpfHz, 50.0f);
        h.setParameter (id::lpfHz, 18000.0f);
        h.prepare();
        ContinuousRender r (h);
        r.next (4096, sine220, hostBlock);
        h.setParameter (id::hpfHz, 3000.0f);
        h.setParameter (id::lpfHz, 1000.0f);
        return r.next (4096, sine220, hostBlock);
    };

    const auto large = render (512), small = render (32);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 4096; ++i)
            ASSERT_EQ (large.getSample (ch, i), small.getSample (ch, i)) << "channel " << ch << " sample " << i;
}

//==============================================================================
// The limiter is the last level stage before the delay and polarity, so with the
// mix at 100 % the output never exceeds its ceiling however hot the chain runs.
TEST (SignalChain, LimiterHoldsTheOutputUnderItsCeiling)
{
    struct Case
    {
        int mode, channels;
        float channelMode;
    };
    for (auto c : { Case { 1, 2, 0.0f }, Case { 1, 2, 1.0f }, Case { 2, 2, 0.0f }, Case { 2, 1, 0.0f } })
    {
        ProcessorHarness h (c.channels, 48000.0, 512);
        h.setParameter (id::limiterButton, (float) c.mode);
        h.setParameter (id::channelMode, c.channelMode);
        h.setParameter (id::inputGain, 20.0f);
        h.setParameter (id::outputGain, 30.0f);
        h.setParameter (id::talveLevel, 24.0f);
        h.setParameter (id::wetPolarity, 1.0f);
        h.setParameter (id::msDelayForPhase, 2.5f);
        h.prepare();

        auto out = h.render (24000, sine220);
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < 24000; ++i)
                ASSERT_LE (std::abs (out.getSample (ch, i)), Limiter::ceiling * (1.0f + 1e-6f)) << "mode " << c.mode << ", sample " << i;
    }
}

// On a mono bus the channel mode has no effect: "Dual Mono" behaves as "Stereo".
TEST (SignalChain, ChannelModeHasNoEffectOnAMonoBus)
{
    auto render = [] (float channelMode)
    {
        ProcessorHarness h (1, 48000.0, 256);
        h.setParameter (id::limiterButton, 1.0f);
        h.setParameter (id::channelMode, channelMode);
        h.setParameter (id::inputGain, 20.0f);
        h.setParameter (id::outputGain, 20.0f);
        h.prepare();
        auto first = h.render (4800, sine220);
        h.setParameter (id::channelMode, 1.0f - channelMode);
        auto second = h.render (4800, sine220);
        return std::make_pair (first, second);
    };

    const auto stereo = render (0.0f), dual = render (1.0f);
    for (int i = 0; i < 4800; ++i)
    {
        ASSERT_EQ (stereo.first.getSample (0, i), dual.first.getSample (0, i)) << i;
        ASSERT_EQ (stereo.second.getSample (0, i), dual.second.getSample (0, i)) << i;
    }
}

//==============================================================================
float twoSines (int channel, int index)
{
    const auto t = (double) index / 48000.0;
    return (float) (0.16 * std::sin (juce::MathConstants<double>::twoPi * 110.0 * t + 0.4 * (double) channel)
                    + 0.16 * std::sin (juce::MathConstants<double>::twoPi * 331.0 * t));
}

float peakFrom (const juce::AudioBuffer<float>& b, int from)
{
    return b.getMagnitude (from, b.getNumSamples() - from);
}

// The limiter switched off together with a level change in one block, or switched on
// with one: on the way the output never goes above what either setting gives on its own.
TEST (SignalChain, LimiterSwitchedWithALevelChangeStaysWithinBothSettings)
{
    using Settings = std::vector<std::pair<const char*, float>>;
    struct Case
    {
        const char* name;
        Settings limited, open;
    };
    const Case cases[] = {
        { "output", { { id::limiterButton, 1.0f }, { id::outputGain, 24.0f } }, { { id::limiterButton, 0.0f }, { id::outputGain, 0.0f } } },
        { "level, Aggro", { { id::limiterButton, 2.0f }, { id::talveLevel, 24.0f } }, { { id::limiterButton, 0.0f }, { id::talveLevel, 0.0f } } },
        { "level, TALVENE drive", { { id::limiterButton, 1.0f }, { id::talveSwitch, 1.0f }, { id::talveDrive, 10.0f }, { id::talveLevel, 24.0f } }, { { id::limiterButton, 0.0f }, { id::talveSwitch, 1.0f }, { id::talveDrive, 3.0f }, { id::talveLevel, 0.0f } } },
    };

    auto harnessWith = [] (const Settings& settings)
    {
        auto h = std::make_unique<ProcessorHarness> (2, 48000.0, 256);
        for (auto [paramId, value] : settings)
            h->setParameter (paramId, value);
        h->prepare();
        return h;
    };
    auto ownPeak = [&] (const Settings& settings)
    {
        auto h = harnessWith (settings);
        return peakFrom (h->render (48000, twoSines), 24000);
    };

    for (const auto& c : cases)
        for (bool switchingOff : { true, false })
        {
            const auto& from = switchingOff ? c.limited : c.open;
            const auto& to = switchingOff ? c.open : c.limited;
            const auto bound = juce::jmax (ownPeak (from), ownPeak (to));

            auto h = harnessWith (from);
            ContinuousRender r (*h);
            r.next (48000, twoSines);
            for (auto [paramId, value] : to)
                h->setParameter (paramId, value);
            const auto after = r.next (24000, twoSines);

            EXPECT_LE (peakFrom (after, 0), bound * 1.001f) << c.name << (switchingOff ? ", switching off" : ", switching on");
        }
}

// The limiter switched in one block and the level in a later one, as two automation
// lanes a few samples apart or a host that splits its cycle at automation points
// give: a level change that follows "Off" within the switch window, or "On" at any
// distance, is part of the same change. Blocks of 64 at 48 kHz; drive 5, output
// +24 dB "Safe" against output 0 dB "Off".
TEST (SignalChain, LimiterSwitchAndALaterLevelChangeStayWithinBothSettings)
{
    using Settings = std::vector<std::pair<const char*, float>>;
    constexpr double rate = 48000.0;
    constexpr int block = 64;
    const Settings limited { { id::limiterButton, 1.0f }, { id::outputGain, 24.0f } };
    const Settings open { { id::limiterButton, 0.0f }, { id::outputGain, 0.0f } };

    auto harnessWith = [&] (const Settings& settings)
    {
        auto h = std::make_unique<ProcessorHarness> (2, rate, block);
        for (auto [paramId, value] : settings)
            h->setParameter (paramId, value);
        h->prepare();
        return h;
    };
    auto ownPeak = [&] (const Settings& settings)
    {
        auto h = harnessWith (settings);
        return peakFrom (h->render (48000, twoSines), 24000);
    };
    const auto bound = juce::jmax (ownPeak (limited), ownPeak (open));

    // The last block that starts inside the window.
    const auto windowEdge = ((int) std::ceil (rate * LimiterHold::switchWindowSeconds) - 1) / block;

    for (bool switchingOff : { true, false })
        for (int blocksLater : { 0, 1, 2, 4, 8, windowEdge })
        {
            const auto& from = switchingOff ? limited : open;
            const auto& to = switchingOff ? open : limited;

            auto h = harnessWith (from);
            ContinuousRender r (*h);
            r.next (24000, twoSines, block);
            h->setParameter (id::limiterButton, to[0].second);
            auto peak = 0.0f;
            if (blocksLater > 0)
                peak = peakFrom (r.next (blocksLater * block, twoSines, block), 0);
            h->setParameter (id::outputGain, to[1].second);
            peak = juce::jmax (peak, peakFrom (r.next (24000, twoSines, block), 0));

            EXPECT_LE (peak, bound * 1.001f)
                << (switchingOff ? "\"Off\"" : "\"On\"") << ", level change " << blocksLater << " blocks later";
        }
}

//==============================================================================
// The processed path runs whatever the mix, so two processors with the same
// history give the wet signal and the mix blend of it.
TEST (SignalChain, MixAndPolarityBlendLinearly)
{
    struct Case
    {
        float mix;
        bool invert;
    };
    const Case cases[] = { { 0.0f, false }, { 25.0f, false }, { 75.0f, false }, { 50.0f, true }, { 100.0f, true } };

    for (const auto& c : cases)
    {
        ProcessorHarness wet (2, 48000.0, 256), mixed (2, 48000.0, 256);
        wet.setParameter (id::talveDrive, 7.0f);
        mixed.setParameter (id::talveDrive, 7.0f);
        mixed.setParameter (id::globalMix, c.mix);
        mixed.setParameter (id::wetPolarity, c.invert ? 1.0f : 0.0f);
        wet.prepare();
        mixed.prepare();
        wet.render (4800, sine220);
        mixed.render (4800, sine220);

        const auto x = wet.render (512, sine220);
        const auto out = mixed.render (512, sine220);
        const auto w = c.mix / 100.0f;
        const auto sign = c.invert ? -1.0f : 1.0f;
        for (int i = 0; i < 512; ++i)
        {
            const auto d = sine220 (0, i);
            ASSERT_NEAR (out.getSample (0, i), d + (sign * x.getSample (0, i) - d) * w, 1e-5f) << c.mix << " % sample " << i;
        }
    }
}

//==============================================================================
// Every parameter swept through its range at every accepted rate, with white
// noise at +30 dB input gain: the output stays finite and the chain never has to
// be restarted because a stage blew up.
TEST (SignalChain, HostileSettingsStayFiniteAtEveryRate)
{
    for (double rate : { 8000.0, 22050.0, 44100.0, 48000.0, 96000.0, 192000.0 })
    {
        for (float voicing : { 0.0f, 1.0f })
        {
            ProcessorHarness h (2, rate, 256);
            h.setParameter (id::inputGain, 30.0f);
            h.setParameter (id::talveSwitch, voicing);
            h.setParameter (id::talveDrive, 10.0f);
            h.prepare();

            std::mt19937 random (17);
            std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
            auto white = [&] (int, int) { return noise (random); };

            for (auto* param : h.processor->getParameters())
            {
                for (float normalised : { 0.0f, 1.0f, 0.5f, 0.001f, 0.999f })
                {
                    param->setValueNotifyingHost (normalised);
                    auto out = h.render (256, white, 128);
                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = 0; i < 256; ++i)
                            ASSERT_TRUE (std::isfinite (out.getSample (ch, i)))
                                << rate << " Hz, " << param->getName (64) << " at " << normalised;
                }

                if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (param))
                    if (ranged->getParameterID() != id::inputGain && ranged->getParameterID() != id::talveSwitch)
                        param->setValueNotifyingHost (ranged->getDefaultValue());
            }

            EXPECT_EQ (h.processor->getNonFiniteRecoveryCount(), 0) << rate << " Hz, voicing " << voicing;
        }
    }
}

//==============================================================================
// Finite but huge input overflows the processed path. The sub-block is replaced by
// silence and the chain starts clean instead of staying non-finite for good.
TEST (SignalChain, NonFiniteProcessedPathIsSilencedAndTheChainRecovers)
{
    struct Case
    {
        float placement, voicing;
    };
    for (auto c : { Case { 0.0f, 0.0f }, Case { 0.0f, 1.0f }, Case { 1.0f, 0.0f }, Case { 1.0f, 1.0f } })
    {
        ProcessorHarness h (2, 48000.0, 256);
        h.setParameter (id::inputGain, 30.0f);
        h.setParameter (id::filterButton, c.placement);
        h.setParameter (id::talveSwitch, c.voicing);
        h.setParameter (id::hpfHz, 80.0f);
        h.setParameter (id::lpfHz, 8000.0f);
        h.setParameter (id::msDelayForPhase, 1.0f);
        h.prepare();
        ContinuousRender r (h);
        r.next (4800, sine220);

        auto blast = r.next (256, [] (int, int i) { return i % 2 == 0 ? 3.0e38f : -3.0e38f; });
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 256; ++i)
                ASSERT_TRUE (std::isfinite (blast.getSample (ch, i))) << c.placement << " / " << c.voicing;
        EXPECT_GE (h.processor->getNonFiniteRecoveryCount(), 1);

        auto after = r.next (4800, sine220);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 4800; ++i)
                ASSERT_TRUE (std::isfinite (after.getSample (ch, i))) << c.placement << " / " << c.voicing;
        EXPECT_GT (after.getMagnitude (0, 2400, 2400), 0.05f) << c.placement << " / " << c.voicing;
    }
}

// With the mix at 0 or bypassed, the output is exactly the dry input even while
// the processed path overflows.
TEST (SignalChain, ZeroWetShareOutputsExactlyTheDryInput)
{
    for (const char* paramId : { id::globalMix, id::bypassOn })
    {
        ProcessorHarness h (2, 48000.0, 256);
        h.setParameter (id::inputGain, 30.0f);
        h.prepare();
        ContinuousRender r (h);
        r.next (2400, sine220);

        h.setParameter (paramId, juce::exactlyEqual (paramId, id::globalMix) ? 0.0f : 1.0f);
        auto hot = [] (int, int i) { return i % 3 == 0 ? 2.0e38f : -1.0e37f; };
        auto out = r.next (4800, hot);

        const auto rampSteps = (int) std::floor (48000.0 * (double) 0.03f);
        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < 4800; ++i)
                ASSERT_TRUE (std::isfinite (out.getSample (ch, i))) << paramId << " sample " << i;
            for (int i = rampSteps; i < 4800; ++i)
                ASSERT_EQ (out.getSample (ch, i), hot (ch, 2400 + i)) << paramId << " sample " << i;
        }
    }
}
} // namespace
