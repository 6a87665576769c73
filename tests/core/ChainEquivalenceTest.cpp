// The optimised stages against a copy of the chain as it stood before (with the same
// tanh): over a table of settings, signals, automation and block sizes, the input
// gain, filters, placement, drive stages, phase delay, polarity and the limiter must
// give the same bits, run the way the processor runs them (sub-blocks of 32 while a
// ramp moves, else 128); and the whole processor must give the bits of its audio
// path as it stood, gains, mix, bypass and non-finite guards included.

#include "core/FilterPlacementStage.h"
#include "core/Limiter.h"
#include "core/PhaseAlignStage.h"
#include "core/reference/ReferenceFilterPlacementStage.h"
#include "core/reference/ReferenceLimiter.h"
#include "core/reference/ReferencePhaseAlignStage.h"
#include "core/reference/ReferenceProcessorChain.h"
#include "support/ProcessorHarness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace
{
// One block's controls. Each block starts from a fresh Settings, so a scenario states only what
// departs from these defaults and nothing carries over from the block before.
struct Settings
{
    float inputGainDb = 0.0f, drive = 5.0f;
    int voicing = 0;
    float hpfHz = 0.0f, lpfHz = 20001.0f;
    bool post = false;
    float delayMs = 0.0f;
    bool invert = false;
    bool resetNow = false; // the processor's reset after a non-finite block
};

// automate depends on the block number alone, so both chains get the same settings however often
// it is called. It counts blocks, not time: with blocks of 512 a scenario moves eight times slower
// than with blocks of 64.
struct Scenario
{
    const char* name;
    double rate;
    std::function<void (int block, Settings&)> automate;
};

const Scenario scenarios[] = {
    { "defaults", 48000.0, [] (int, Settings&) {} },
    { "TALVENE, drive 10, both filters", 48000.0,
      [] (int, Settings& s)
      {
          s.voicing = 1;
          s.drive = 10.0f;
          s.hpfHz = 80.0f;
          s.lpfHz = 12000.0f;
      } },
    { "placement flipped every block", 48000.0, [] (int b, Settings& s)
      { s.post = b % 2 == 1; } },
    { "placement flipped back within its fade", 44100.0,
      [] (int b, Settings& s)
      {
          // Blocks 3 and 4 of every 23 are "post", so the way back starts two blocks after the way
          // there: 128 samples, about 2.9 ms, with blocks of 64.
          s.post = (b % 23) >= 3 && (b % 23) < 5;
          s.hpfHz = 200.0f;
      } },
    { "voicing, drive and filters automated", 96000.0,
      [] (int b, Settings& s)
      {
          s.voicing = (b / 7) % 2;
          // Steps through 0, 3, 6, 9, 1, 4, 7, 10, 2, 5, 8, so every whole drive turns up within
          // 11 blocks, in jumps rather than in order.
          s.drive = (float) ((b * 3) % 11);
          // 0 for five blocks out of 15, otherwise 40 to 280 Hz in steps of 30. Block 5, for
          // example, gives 40 + 30 * 5 = 190 Hz.
          s.hpfHz = (b / 5) % 3 == 0 ? 0.0f : 40.0f + 30.0f * (float) (b % 9);
          s.lpfHz = (b / 4) % 3 == 0 ? 20001.0f : 20000.0f - 900.0f * (float) (b % 13);
          s.inputGainDb = (float) ((b % 7) * 5 - 15);
          s.post = (b / 11) % 2 == 1;
      } },
    { "phase delay and polarity moving", 48000.0,
      [] (int b, Settings& s)
      {
          // The delay moves every three blocks and the polarity every five, so they change apart
          // from each other as well as together, first at block 15.
          s.delayMs = (float) ((b / 3) % 7);
          s.invert = (b / 5) % 2 == 1;
          s.voicing = 1;
      } },
    { "reset in the middle", 192000.0,
      [] (int b, Settings& s)
      {
          s.drive = 8.0f;
          s.delayMs = 2.5f;
          s.lpfHz = 5000.0f;
          // Both resets must fall inside the shortest run in blocks: 24000 samples in blocks of
          // 512 make 47, so block 30 is still reached.
          s.resetNow = b == 9 || b == 30;
      } },
};

const char* signalNames[] = { "noise", "sweep", "loud bursts" };

// A pure function of its arguments, with no generator state kept between calls. Each render can
// therefore build its own input and still start from the same bits.
float signalSample (int which, int ch, int i)
{
    switch (which)
    {
        case 0:
        {
            // Each sample and channel has its own seed: 1 and 2 for sample 0, 3 and 4 for sample
            // 1. The first output is the seed times 48271, which for such small seeds climbs like
            // a ramp across the signal; dropping two outputs lets the product wrap round often
            // enough to scatter.
            std::minstd_rand r ((unsigned) (i * 2 + ch + 1));
            r.discard (2);
            return 0.8f * ((float) r() / (float) r.max() - 0.5f);
        }
        case 1:
            // The phase grows with the square of i, so the frequency rises steadily to about 0.096
            // radians a sample at the end, some 730 Hz at 48 kHz. The channels are one radian
            // apart.
            return 0.7f * std::sin (2.0e-6f * (float) i * (float) i + (float) ch);
        default:
            // 2000 samples at amplitude 4, then 2000 of silence, so the stages are driven far past
            // full scale and then have to decay.
            return (i / 2000) % 2 == 0 ? 4.0f * std::sin (0.05f * (float) i + (float) ch) : 0.0f;
    }
}

// One chain: the stages as the processor holds them.
template <typename Placement, typename Drive, typename Phase>
struct Chain
{
    Placement filters;
    Drive pre, post;
    juce::dsp::Gain<float> inputGain;
    Phase phase;
    double rate = 48000.0;

    // Runs before every block. The drives get their values first because setPlacement is handed
    // both of them, and the reset comes last, after the new targets. The input gain is left out of
    // the reset, so its ramp runs on.
    void apply (const Settings& s)
    {
        for (auto* d : { &pre, &post })
        {
            d->drive = s.drive;
            d->voicing = s.voicing;
        }
        filters.setPlacement (s.post, pre, post);
        filters.updateFilterTargets ((float) rate, s.hpfHz, s.lpfHz);
        phase.setTargets (rate, s.delayMs, s.invert);
        inputGain.setGainDecibels (s.inputGainDb);

        if (s.resetNow)
        {
            filters.resetPreFilters();
            filters.resetPostFilters();
            pre.reset();
            post.reset();
            phase.resetDelay();
        }
    }

    // Brings every stage to the first block's settings. The drives take their values before their
    // own prepare, and the gain gets its ramp length before its level, so later gain changes
    // spread over 0.03 s, 1440 samples at 48 kHz.
    void prepare (double sampleRate, int blockSize, const Settings& s)
    {
        rate = sampleRate;
        const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) blockSize, 2 };
        for (auto* d : { &pre, &post })
        {
            d->drive = s.drive;
            d->voicing = s.voicing;
            d->prepare (spec);
            d->reset();
        }
        filters.prepare (sampleRate, blockSize, s.hpfHz, s.lpfHz, s.post);
        inputGain.prepare (spec);
        inputGain.setRampDurationSeconds (0.03);
        inputGain.setGainDecibels (s.inputGainDb);
        phase.prepare (spec, s.delayMs, s.invert);
    }

    // Works in place on the caller's samples. The filter stage is handed the input gain and both
    // drives and runs them itself, so only the phase stage is left to follow it.
    void process (float* left, float* right, int n)
    {
        for (int start = 0; start < n;)
        {
            // Asked again for each piece, so a ramp that ends inside a block lets the rest go in
            // longer pieces. A block of 100 becomes 32, 32, 32 and 4 while a ramp moves, and a
            // single piece of 100 once it rests.
            const auto sub = std::min (n - start, filters.isRampMoving() || phase.isRampMoving() ? 32 : 128);
            float* channels[] = { left + start, right + start };
            juce::dsp::AudioBlock<float> block (channels, 2, (size_t) sub);
            filters.process (block, inputGain, pre, post);
            phase.process (block);
            start += sub;
        }
    }
};

using Optimised = Chain<FilterPlacementStage, DriveStage, PhaseAlignStage>;
using Reference = Chain<ReferenceFilterPlacementStage, ReferenceDriveStage, ReferencePhaseAlignStage>;

// Runs one type of chain over a scenario from a fresh start. Input, settings and block limits are
// the same for either type, so a difference in the result comes from the stages.
template <typename C>
std::vector<std::vector<float>> render (const Scenario& scenario, int signal, int blockSize)
{
    constexpr int length = 24000;
    std::vector<std::vector<float>> audio (2, std::vector<float> (length));
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            audio[(size_t) ch][(size_t) i] = signalSample (signal, ch, i);

    auto chain = std::make_unique<C>();
    Settings s;
    // Block 0's settings serve for the preparation and are applied again by the first pass of the
    // loop, so the start itself asks for no change of setting.
    scenario.automate (0, s);
    s.resetNow = false;
    chain->prepare (scenario.rate, blockSize, s);

    for (int start = 0, b = 0; start < length; start += blockSize, ++b)
    {
        Settings now;
        scenario.automate (b, now);
        chain->apply (now);
        // The last block may be short: 24000 samples are 46 blocks of 512 and one of 448, while
        // blocks of 64 and 100 divide evenly.
        chain->process (audio[0].data() + start, audio[1].data() + start, std::min (blockSize, length - start));
    }
    return audio;
}

// automate writes both values on every call, as the caller keeps its variables from one block to
// the next.
struct LimiterScenario
{
    const char* name;
    std::function<void (int block, int& mode, bool& dualMono)> automate;
};

const LimiterScenario limiterScenarios[] = {
    { "Safe, stereo", [] (int, int& mode, bool& dual)
      {
          mode = 1;
          dual = false;
      } },
    { "Aggro, dual mono", [] (int, int& mode, bool& dual)
      {
          mode = 2;
          dual = true;
      } },
    { "mode and channel mode switched while running", [] (int b, int& mode, bool& dual)
      {
          // The mode goes through 0, 1 and 2, nine blocks each, while the channel mode flips every
          // five. This is the only scenario that uses mode 0.
          mode = (b / 9) % 3;
          dual = (b / 5) % 2 == 1;
      } },
};

const char* limiterSignalNames[] = { "noise", "sweep", "loud bursts", "quiet with rare peaks and denormals" };

// The chain's signals three times as loud, so that the limiter works hard, and one
// that stays under the ceiling for long stretches, where the limiter passes frames
// untouched, with a denormal now and then.
float limiterSignal (int which, int ch, int i)
{
    if (which < 3)
        return 3.0f * signalSample (which, ch, i);
    // Both values lie below the smallest normal float, about 1.18e-38, with opposite signs. They
    // fall on samples 0, 977 and so on in the left channel and 13 samples later in the right, so
    // the channels never have one together.
    if (i % 977 == 13 * ch)
        return ch == 0 ? 1.0e-40f : -1.0e-39f;
    // One sample of 1.5 at 3000, 9000, 15000 and 21000, a sample later on the right. The noise
    // between stays within 0.12 either way.
    return i % 6000 == 3000 + ch ? 1.5f : 0.3f * signalSample (0, ch, i);
}

// With one channel the limiter sees only the left. The right then keeps its input in both renders
// and compares equal, which lets the comparison look at two channels regardless.
template <typename L>
std::vector<std::vector<float>> renderLimited (const LimiterScenario& scenario, int signal, int blockSize, int channels)
{
    constexpr int length = 24000;
    constexpr double rate = 48000.0;
    std::vector<std::vector<float>> audio (2, std::vector<float> (length));
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < length; ++i)
            audio[(size_t) ch][(size_t) i] = limiterSignal (signal, ch, i);

    // As in the processor: denormals read and come out as zero.
    juce::ScopedNoDenormals noDenormals;
    int mode = 0;
    bool dual = false;
    scenario.automate (0, mode, dual);
    L limiter;
    limiter.prepare (rate, mode, dual);

    for (int start = 0, b = 0; start < length; start += blockSize, ++b)
    {
        scenario.automate (b, mode, dual);
        limiter.setMode (rate, mode, dual, channels);
        // Read after setMode, because the new mode may change the answer. Unlike in
        // Chain::process, the activity and the piece length then hold for the whole block, even if
        // a ramp ends inside it.
        const auto active = limiter.isActive();
        const auto sub = limiter.isRampMoving() ? 32 : 128;
        const auto end = std::min (start + blockSize, length);

        for (int s = start; s < end; s += sub)
        {
            const auto m = std::min (sub, end - s);
            float* pointers[] = { audio[0].data() + s, audio[1].data() + s };
            if (active)
                limiter.process (juce::dsp::AudioBlock<float> (pointers, (size_t) channels, (size_t) m));
            else
                limiter.skip (m);
        }
    }
    return audio;
}

// Compares bytes, not values: 0.0 and -0.0 count as different, and two NaNs with the same bits as
// equal, which == would judge the other way round. Each actual channel must be at least as long as
// the expected one.
void expectSameBits (const std::vector<std::vector<float>>& expected, const std::vector<std::vector<float>>& actual,
                     const std::string& what)
{
    for (size_t ch = 0; ch < 2; ++ch)
    {
        const auto differs = std::memcmp (expected[ch].data(), actual[ch].data(), expected[ch].size() * sizeof (float));
        size_t first = 0;
        // Looks for the first differing sample only after a mismatch, which guarantees it stops
        // before the end. Without one, first stays 0 and the message below still indexes a valid
        // sample.
        while (differs != 0 && first < expected[ch].size()
               && std::memcmp (&expected[ch][first], &actual[ch][first], sizeof (float)) == 0)
            ++first;
        EXPECT_EQ (differs, 0) << what << ", channel " << ch << " first differs at sample " << first << ": "
                               << expected[ch][first] << " vs " << actual[ch][first];
    }
}

//==============================================================================
struct ProcessorScenario
{
    const char* name;
    double rate;
    // Sets only the parameters it lists. Unlike Settings, the processor lives through the whole
    // run, so what a scenario sets once stays set.
    std::function<std::vector<std::pair<const char*, float>> (int block)> automate;
    std::function<float (int ch, int i)> signal;
    bool overflows = false; // the processed path must blow up, so that its recovery is compared too
};

float noiseSignal (int ch, int i) { return signalSample (0, ch, i); }

const ProcessorScenario processorScenarios[] = {
    { "defaults", 48000.0, [] (int)
      { return std::vector<std::pair<const char*, float>> {}; },
      noiseSignal },
    { "full chain with gains", 48000.0,
      [] (int)
      {
          return std::vector<std::pair<const char*, float>> { { "talveSwitch", 1.0f }, { "talveDrive", 10.0f }, { "hpfHz", 80.0f }, { "lpfHz", 12000.0f }, { "limiterButton", 1.0f }, { "talveLevel", 6.0f }, { "outputGain", -3.0f } };
      },
      [] (int ch, int i)
      { return signalSample (2, ch, i); } },
    { "mix, bypass, gains, polarity, delay and limiter automated", 44100.0,
      [] (int b)
      {
          // The controls change every 3 to 13 blocks, mostly at different periods, so many
          // combinations meet. The mix steps through 0, 50 and 100, and the bypass is on for
          // blocks 7 to 13 of every 21.
          return std::vector<std::pair<const char*, float>> {
              { "globalMix", (float) ((b / 3) % 3) * 50.0f }, { "bypassOn", (b / 7) % 3 == 1 ? 1.0f : 0.0f }, { "inputGain", (float) ((b / 5) % 4) * 4.0f - 6.0f }, { "talveLevel", (float) ((b / 4) % 3) * 3.0f }, { "outputGain", (b / 6) % 2 == 0 ? 0.0f : -2.0f }, { "wetPolarity", (float) ((b / 9) % 2) }, { "msDelayForPhase", (float) ((b / 8) % 4) * 1.5f }, { "limiterButton", (float) ((b / 5) % 3) }, { "channelMode", (float) ((b / 11) % 2) }, { "talveSwitch", (float) ((b / 13) % 2) }
          };
      },
      [] (int ch, int i)
      { return 3.0f * signalSample (1, ch, i); } },
    { "placement flipped every block", 48000.0,
      [] (int b)
      { return std::vector<std::pair<const char*, float>> { { "filterButton", (float) (b % 2) } }; },
      noiseSignal },
    { "non-finite input and a processed path that overflows", 48000.0,
      [] (int b)
      {
          // 30 dB is a factor of about 31.6, enough to push the 3.0e38 peaks below past the
          // largest float, about 3.4e38. A mix of 50 in every fourth block brings the dry signal
          // into the comparison.
          return std::vector<std::pair<const char*, float>> { { "inputGain", 30.0f },
                                                              { "globalMix", b % 4 == 0 ? 50.0f : 100.0f } };
      },
      [] (int ch, int i)
      {
          if (i % 3001 == 17)
              return ch == 0 ? std::numeric_limits<float>::quiet_NaN() : std::numeric_limits<float>::infinity();
          // Still finite as it comes in, so it is the gain that makes it overflow, not the input
          // itself.
          return i % 4999 == 5 ? 3.0e38f : noiseSignal (ch, i);
      },
      true },
};

struct ProcessorRun
{
    std::vector<std::vector<float>> actual, expected;
    int recoveries = 0;
};

// Runs the processor and the reference side by side over the same input, each in its own buffers.
// Both outputs have two channels; in mono the second stays silent in both.
ProcessorRun renderBoth (const ProcessorScenario& scenario, int blockSize, int channels)
{
    constexpr int length = 24000;
    ProcessorRun run;
    for (auto* out : { &run.actual, &run.expected })
    {
        out->assign (2, std::vector<float> (length, 0.0f));
        for (int ch = 0; ch < channels; ++ch)
            for (int i = 0; i < length; ++i)
                (*out)[(size_t) ch][(size_t) i] = scenario.signal (ch, i);
    }

    ProcessorHarness harness (channels, scenario.rate, blockSize);
    auto reference = std::make_unique<ReferenceProcessorChain>();
    // Reads the values back from the processor's own parameters, so the reference works with
    // exactly what the processor holds, including any rounding on the way in. Call it after the
    // parameters have been set.
    auto rawValues = [&]
    {
        ReferenceProcessorChain::RawValues raw {};
        for (size_t k = 0; k < raw.size(); ++k)
            raw[k] = harness.processor->apvts.getRawParameterValue (ReferenceProcessorChain::parameterIds[k])->load();
        return raw;
    };

    // Set before either side is prepared, so that both start from block 0's values.
    for (const auto& [paramId, value] : scenario.automate (0))
        harness.setParameter (paramId, value);
    harness.prepare();
    reference->prepare (scenario.rate, blockSize, rawValues());

    for (int start = 0, b = 0; start < length; start += blockSize, ++b)
    {
        for (const auto& [paramId, value] : scenario.automate (b))
            harness.setParameter (paramId, value);

        const auto n = std::min (blockSize, length - start);
        float* actual[] = { run.actual[0].data() + start, run.actual[1].data() + start };
        float* expected[] = { run.expected[0].data() + start, run.expected[1].data() + start };
        // These buffers refer to the run's samples without copying them, so what each side writes
        // lands directly in the result.
        juce::AudioBuffer<float> actualBlock (actual, channels, n), expectedBlock (expected, channels, n);
        harness.process (actualBlock);
        reference->processBlock (expectedBlock, rawValues());
    }
    run.recoveries = harness.processor->getNonFiniteRecoveryCount();
    return run;
}
} // namespace

// A block of 64 fits into one settled piece, 100 leaves a remainder of 4 when cut into 32s, and
// 512 splits evenly either way.
TEST (ChainEquivalence, OptimisedStagesGiveTheSameBitsAsTheChainBefore)
{
    for (const auto& scenario : scenarios)
        for (int signal = 0; signal < 3; ++signal)
            for (auto blockSize : { 64, 100, 512 })
            {
                const auto expected = render<Reference> (scenario, signal, blockSize);
                const auto actual = render<Optimised> (scenario, signal, blockSize);
                expectSameBits (expected, actual,
                                std::string (scenario.name) + ", " + signalNames[signal] + ", blocks of " + std::to_string (blockSize));
            }
}

TEST (ChainEquivalence, LimiterGivesTheSameBitsAsTheLimiterBefore)
{
    for (const auto& scenario : limiterScenarios)
        for (int signal = 0; signal < 4; ++signal)
            for (auto blockSize : { 64, 100, 512 })
                for (auto channels : { 1, 2 })
                    expectSameBits (renderLimited<ReferenceLimiter> (scenario, signal, blockSize, channels),
                                    renderLimited<Limiter> (scenario, signal, blockSize, channels),
                                    std::string (scenario.name) + ", " + limiterSignalNames[signal] + ", blocks of "
                                        + std::to_string (blockSize) + ", " + std::to_string (channels) + " channel(s)");
}

TEST (ChainEquivalence, ProcessorGivesTheSameBitsAsItsAudioPathBefore)
{
    for (const auto& scenario : processorScenarios)
        for (auto blockSize : { 64, 100, 512 })
            for (auto channels : { 1, 2 })
            {
                const auto run = renderBoth (scenario, blockSize, channels);
                // Holds in both directions: the overflow scenario must really trigger a recovery,
                // or it would compare nothing of the kind, and the others must get by without one.
                EXPECT_EQ (run.recoveries > 0, scenario.overflows) << scenario.name;
                expectSameBits (run.expected, run.actual,
                                std::string (scenario.name) + ", blocks of " + std::to_string (blockSize) + ", "
                                    + std::to_string (channels) + " channel(s)");
            }
}
