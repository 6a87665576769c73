// The inline filter and delay pairs against the JUCE classes they stand in for:
// same settings, same signals, same block sizes and the same changes between
// blocks must give the same bits.

#include "core/BiquadPair.h"
#include "core/DelayLinePair.h"
#include "core/TptFilterPair.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace
{
// None of the three sizes gives fewer than 40 blocks, so the resets at block 20 and block 30 below
// are reached at each size. Sizes 64 and 512 also leave a short last block of 32 samples (20000 =
// 39 x 512 + 32), while 100 divides the length exactly.
constexpr int blockSizes[] = { 64, 100, 512 };
constexpr int signalLength = 20000; // longer than the delay line, so its positions wrap

template <typename T>
using Stereo = std::array<std::vector<T>, 2>;

// The sample function must depend on its two arguments alone, because a signal is rendered afresh
// for each combination of settings and block size.
struct Signal
{
    const char* name;
    std::function<double (int channel, int i)> sample;
};

// The channels differ in every signal, so swapped or shared channel state shows up. The impulses,
// for example, fall at 0, 4000, 8000 and so on in channel 0, but at 3963, 7963 and so on in
// channel 1. The loud signal can reach a magnitude near 35, far beyond full scale.
const std::vector<Signal>& signals()
{
    static const std::vector<Signal> all = {
        { "noise",
          [] (int ch, int i)
          {
              // A fixed sequence per channel that does not depend on call order.
              std::minstd_rand r ((unsigned) (i * 2 + ch + 1));
              // This generator only multiplies its state, so neighbouring seeds give first outputs
              // that differ by a small fixed step. Dropping three values spreads them out before
              // one is used.
              r.discard (3);
              // Lies just above -0.5 at the lowest and at 0.5 at the highest, as the generator
              // never returns 0.
              return (double) r() / (double) r.max() - 0.5;
          } },
        { "sweep", [] (int ch, int i)
          { return 0.8 * std::sin (1.0e-5 * i * i + ch); } },
        { "impulses", [] (int ch, int i)
          { return (i + 37 * ch) % 4000 == 0 ? 1.0 : 0.0; } },
        { "dc steps", [] (int ch, int i)
          { return (i / 3000) % 2 == 0 ? 0.5 + 0.1 * ch : -0.25; } },
        { "loud", [] (int ch, int i)
          { return 30.0 * std::sin (0.3 * i + ch) + 5.0 * std::sin (0.0021 * i); } },
    };
    return all;
}

// Computes in double and rounds once to T, so the float and double tests start from the same
// underlying signal.
template <typename T>
Stereo<T> render (const Signal& s)
{
    Stereo<T> out;
    for (int ch = 0; ch < 2; ++ch)
    {
        out[(size_t) ch].resize (signalLength);
        for (int i = 0; i < signalLength; ++i)
            out[(size_t) ch][(size_t) i] = (T) s.sample (ch, i);
    }
    return out;
}

// Compares memory instead of using ==, so +0 and -0 count as different and two NaNs with the same
// bits count as equal. It stops at the first difference and leaves `where` untouched when there is
// none. `b` must be at least as long as `a`.
template <typename T>
bool sameBits (const Stereo<T>& a, const Stereo<T>& b, std::string& where)
{
    for (size_t ch = 0; ch < 2; ++ch)
        for (size_t i = 0; i < a[ch].size(); ++i)
            if (std::memcmp (&a[ch][i], &b[ch][i], sizeof (T)) != 0)
            {
                where = "channel " + std::to_string (ch) + " sample " + std::to_string (i) + ": "
                        + std::to_string (a[ch][i]) + " vs " + std::to_string (b[ch][i]);
                return false;
            }
    return true;
}

// Runs `block` over the signal in blocks of `blockSize`, giving it the block index.
template <typename T, typename BlockFn>
void inBlocks (Stereo<T>& audio, int blockSize, BlockFn&& block)
{
    // Both channels must hold signalLength samples. The pointers passed on are already moved to
    // the block's start, so callbacks index from 0 and write their result over the input. The min
    // shortens the last block so that it ends with the signal.
    for (int start = 0, index = 0; start < signalLength; start += blockSize, ++index)
        block (index, audio[0].data() + start, audio[1].data() + start, std::min (blockSize, signalLength - start));
}
} // namespace

//==============================================================================
namespace
{
using SvfType = juce::dsp::StateVariableTPTFilterType;

// One filter setup. The cutoff list is indexed by block number modulo its size, so it must hold at
// least one value.
struct SvfCase
{
    SvfType type;
    double rate;
    float resonance;
    std::vector<float> cutoffs; // one per block in turn: a moving cutoff
};
} // namespace

TEST (TptFilterPair, MatchesJuceStateVariableFilterBitForBit)
{
    // Each cutoff stays below half its sample rate, as the JUCE filter requires: 21609 Hz at 44100
    // Hz is 0.49 of the rate, and 90000 Hz at 192000 Hz is about 0.47. The lists with several
    // values jump between far-apart cutoffs while the filter state carries on.
    const SvfCase cases[] = {
        { SvfType::highpass, 48000.0, 0.707f, { 80.0f } },
        { SvfType::lowpass, 48000.0, 0.707f, { 12000.0f } },
        { SvfType::highpass, 44100.0, 0.707f, { 10.0f, 10.5f, 11.3f, 200.0f, 4000.0f, 20000.0f } },
        { SvfType::lowpass, 44100.0, 0.707f, { 21609.0f, 15000.0f, 1000.0f, 10.0f } },
        { SvfType::bandpass, 96000.0, 4.0f, { 500.0f, 520.0f, 540.0f } },
        { SvfType::lowpass, 192000.0, 0.3f, { 30.0f, 90000.0f } },
    };

    for (const auto& c : cases)
        for (const auto& signal : signals())
            for (auto blockSize : blockSizes)
            {
                // Both filters are built anew for each combination, so no state leaks from one
                // comparison into the next.
                juce::dsp::StateVariableTPTFilter<float> reference;
                reference.prepare ({ c.rate, (juce::uint32) blockSize, 2 });
                reference.setType (c.type);
                reference.setResonance (c.resonance);

                talve::dsp::TptFilterPair<float> pair (c.type);
                pair.prepare (c.rate);
                pair.setResonance (c.resonance);

                auto expected = render<float> (signal);
                // Copying the rendered input guarantees that both filters start from identical
                // bits.
                auto actual = expected;

                inBlocks (expected, blockSize,
                          [&] (int index, float* l, float* r, int n)
                          {
                              // The cutoff is set before the reset in both runs, so the two see
                              // the same order of calls. Block 20 starts at sample 1280 with
                              // blocks of 64 and at 10240 with blocks of 512, in the middle of the
                              // signal, when the state is no longer fresh.
                              reference.setCutoffFrequency (c.cutoffs[(size_t) index % c.cutoffs.size()]);
                              if (index == 20)
                                  reference.reset();
                              for (int i = 0; i < n; ++i)
                              {
                                  l[i] = reference.processSample (0, l[i]);
                                  r[i] = reference.processSample (1, r[i]);
                              }
                          });

                // Alternate the two ways in: the pair loop and the per-sample call.
                inBlocks (actual, blockSize,
                          [&] (int index, float* l, float* r, int n)
                          {
                              pair.setCutoffFrequency (c.cutoffs[(size_t) index % c.cutoffs.size()]);
                              if (index == 20)
                                  pair.reset();
                              // Even blocks use the pair loop and odd ones the per-sample call, so
                              // each way in must pick up exactly the state the other left behind.
                              // A value kept only inside the loop would break the match at the
                              // next block.
                              if (index % 2 == 0)
                                  pair.processPair (l, r, n);
                              else
                                  for (int i = 0; i < n; ++i)
                                  {
                                      l[i] = pair.processSample (0, l[i]);
                                      r[i] = pair.processSample (1, r[i]);
                                  }
                          });

                std::string where;
                // EXPECT rather than ASSERT lets the remaining combinations run after a mismatch.
                // The message is built only on failure, after sameBits has filled `where`.
                EXPECT_TRUE (sameBits (expected, actual, where))
                    << "type " << (int) c.type << " at " << c.rate << " Hz, " << signal.name << ", blocks of "
                    << blockSize << ", " << where;
            }
}

//==============================================================================
namespace
{
// The designs the drive stage uses, with a gain that follows a drive per block.
template <typename T>
struct BiquadCase
{
    const char* name;
    double rate;
    // Returns the six raw coefficients b0, b1, b2, a0, a1, a2 in JUCE's order, not yet divided by
    // a0. `c` is the share of the drive, from 0 to 1.
    std::function<std::array<T, 6> (double rate, T c)> design;
};

template <typename T>
std::vector<BiquadCase<T>> biquadCases()
{
    using D = juce::dsp::IIR::ArrayCoefficients<T>;
    // The lambdas below capture this helper by value because they are returned inside the cases
    // and outlive this function.
    auto gain = [] (T db)
    { return juce::Decibels::decibelsToGain (db); };
    std::vector<BiquadCase<T>> cases;
    // Low corners at high rates put the poles very close to the unit circle, where a different
    // rounding order in the coefficients or the state shows soonest.
    for (double rate : { 44100.0, 48000.0, 192000.0, 768000.0 })
    {
        // This design and the 45 Hz peak ignore the drive, so their coefficients are set again
        // each block with unchanged values.
        cases.push_back ({ "high-pass 15 Hz", rate, [] (double fs, T)
                           { return D::makeHighPass (fs, (T) 15, (T) 1); } });
        cases.push_back (
            { "peak 45 Hz", rate, [=] (double fs, T)
              { return D::makePeakFilter (fs, (T) 45, (T) 0.1, gain ((T) 5)); } });
        // The shelf gain runs from 0 dB at no drive to 6 dB at full drive.
        cases.push_back ({ "low shelf 90 Hz", rate,
                           [=] (double fs, T c)
                           { return D::makeLowShelf (fs, (T) 90, (T) 0.3, gain ((T) 6 * c)); } });
        // The gain runs from 2 dB to 5 dB, so this peak is never flat.
        cases.push_back ({ "peak 5 kHz", rate,
                           [=] (double fs, T c)
                           { return D::makePeakFilter (fs, (T) 5000, (T) 0.707, gain ((T) 3 * c + (T) 2)); } });
    }
    return cases;
}

// Runs each design through JUCE and through both ways of loading a BiquadPair. The drive share
// steps through 0, 0.7, 0.3, 1.0, 0.6 and so on, visiting all eleven tenths from 0 to 1 before it
// repeats, so coefficients make large jumps while the state is kept.
template <typename T>
void expectBiquadMatchesJuce()
{
    using Coefficients = juce::dsp::IIR::Coefficients<T>;

    for (const auto& c : biquadCases<T>())
        for (const auto& signal : signals())
            for (auto blockSize : blockSizes)
            {
                // The drive moves every block, as during a drive ramp.
                auto driveShare = [] (int index)
                { return (T) ((index * 7) % 11) / (T) 10; };

                // Both JUCE filters hold this one reference-counted object. Assigning a new design
                // to it in the block callback therefore changes left and right together, and as
                // the order stays 2, their state is not reset.
                typename Coefficients::Ptr shared = new Coefficients (c.design (c.rate, 0));
                juce::dsp::IIR::Filter<T> left (shared), right (shared);
                // Two pairs, because coefficients can arrive as a raw design array or as a JUCE
                // Coefficients object, which has already been divided by a0. Both must lead to the
                // same bits.
                talve::dsp::BiquadPair<T> fromDesign, fromObject;

                auto expected = render<T> (signal);
                auto viaDesign = expected;
                auto viaObject = expected;

                inBlocks (expected, blockSize,
                          [&] (int index, T* l, T* r, int n)
                          {
                              *shared = c.design (c.rate, driveShare (index));
                              for (int i = 0; i < n; ++i)
                              {
                                  l[i] = left.processSample (l[i]);
                                  r[i] = right.processSample (r[i]);
                              }
                          });

                inBlocks (viaDesign, blockSize,
                          [&] (int index, T* l, T* r, int n)
                          {
                              fromDesign.setCoefficients (c.design (c.rate, driveShare (index)));
                              fromDesign.processPair (l, r, n);
                          });

                inBlocks (viaObject, blockSize,
                          [&] (int index, T* l, T* r, int n)
                          {
                              // The Coefficients object is a temporary that ends with this
                              // statement, so the samples below cannot depend on it still
                              // existing.
                              fromObject.setCoefficients (Coefficients (c.design (c.rate, driveShare (index))));
                              // Covers the single-sample calls: the stereo one in even blocks, the
                              // one for each channel in odd blocks, both continuing from the same
                              // state.
                              for (int i = 0; i < n; ++i)
                                  if (index % 2 == 0)
                                      fromObject.processPair (l[i], r[i]);
                                  else
                                  {
                                      l[i] = fromObject.processSample (0, l[i]);
                                      r[i] = fromObject.processSample (1, r[i]);
                                  }
                          });

                std::string where;
                EXPECT_TRUE (sameBits (expected, viaDesign, where))
                    << c.name << " at " << c.rate << " Hz, " << signal.name << ", blocks of " << blockSize << ", " << where;
                EXPECT_TRUE (sameBits (expected, viaObject, where))
                    << c.name << " at " << c.rate << " Hz, " << signal.name << ", blocks of " << blockSize << ", " << where;
            }
}
} // namespace

TEST (BiquadPair, MatchesJuceIirFilterBitForBitInFloat) { expectBiquadMatchesJuce<float>(); }

TEST (BiquadPair, MatchesJuceIirFilterBitForBitInDouble) { expectBiquadMatchesJuce<double>(); }

// Feeds opposite non-zero samples so that each channel has something to clear, then expects
// silence in to give exact silence out. State left in either channel would leak into its zero.
TEST (BiquadPair, ResetClearsBothChannels)
{
    talve::dsp::BiquadPair<float> pair;
    pair.setCoefficients (juce::dsp::IIR::ArrayCoefficients<float>::makeLowPass (48000.0, 100.0f, 0.707f));
    float l = 1.0f, r = -1.0f;
    pair.processPair (l, r);
    pair.reset();

    float zeroL = 0.0f, zeroR = 0.0f;
    pair.processPair (zeroL, zeroR);
    EXPECT_EQ (zeroL, 0.0f);
    EXPECT_EQ (zeroR, 0.0f);
}

//==============================================================================
TEST (DelayLinePair, MatchesJuceLinearDelayLineBitForBit)
{
    // After limiting, 9000 becomes 8192 and -3 becomes 0, so the last table visits both ends. A
    // delay of 8191.5 interpolates between the two oldest positions.
    constexpr int maxDelay = 8192;
    // One delay per block in turn: fixed, fractional, moving and at the limits.
    const std::vector<std::vector<float>> delayTables = {
        { 0.0f },
        { 288.0f },
        { 264.6f },
        { 0.0f, 0.25f, 0.5f, 3.75f, 6.4f, 12.8f, 288.0f, 100.0f },
        { 8192.0f },
        { 8191.5f, 9000.0f, -3.0f, 8000.25f },
    };

    for (const auto& delays : delayTables)
        for (const auto& signal : signals())
            for (auto blockSize : blockSizes)
            {
                juce::dsp::DelayLine<float, juce::dsp::DelayLineInterpolationTypes::Linear> reference { maxDelay };
                reference.prepare ({ 48000.0, (juce::uint32) blockSize, 2 });
                talve::dsp::DelayLinePair<float> pair { maxDelay };

                auto expected = render<float> (signal);
                auto actual = expected;

                // JUCE asserts on a request outside its range; the stage limits it first.
                auto delayFor = [&] (int index)
                { return juce::jlimit (0.0f, (float) maxDelay, delays[(size_t) index % delays.size()]); };

                inBlocks (expected, blockSize,
                          [&] (int index, float* l, float* r, int n)
                          {
                              reference.setDelay (delayFor (index));
                              // Block 30 starts at sample 15360 with blocks of 512, after the line
                              // has wrapped, and at 1920 with blocks of 64, before it has.
                              if (index == 30)
                                  reference.reset();
                              for (auto [ch, samples] : { std::pair { 0, l }, std::pair { 1, r } })
                                  for (int i = 0; i < n; ++i)
                                  {
                                      // The push comes before the pop, so a delay of 0 returns the
                                      // sample just written. Running the whole left block before
                                      // the right works because JUCE keeps separate positions for
                                      // each channel.
                                      reference.pushSample (ch, samples[i]);
                                      samples[i] = reference.popSample (ch);
                                  }
                          });

                inBlocks (actual, blockSize,
                          [&] (int index, float* l, float* r, int n)
                          {
                              pair.setDelay (delayFor (index));
                              if (index == 30)
                                  pair.reset();
                              // Handles both channels in one call, and must still match the
                              // reference that ran them one after the other.
                              pair.processPair (l, r, n);
                          });

                std::string where;
                EXPECT_TRUE (sameBits (expected, actual, where))
                    << "delays from " << delays.front() << ", " << signal.name << ", blocks of " << blockSize << ", " << where;
            }
}
