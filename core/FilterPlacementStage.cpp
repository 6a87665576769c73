/*
 * Runs a high-pass and a low-pass in series, either ahead of a drive stage or after it, and
 * crossfades between the two orders when the placement changes. After prepare, setPlacement and
 * updateFilterTargets set ramp targets, and process advances the ramps and hands the samples to
 * processCrossfade or processSingle. Both of these end in filterInPlace, which blends each filter
 * in by a per-sample weight. Outside a crossfade the idle chain's filters miss cutoff changes; the
 * next crossfade or settleRamps brings all four filters level again.
 */
#include "core/FilterPlacementStage.h"

#include "core/ChainConstants.h"
#include "core/HeldGain.h"
#include "core/Rounding.h"

#include <algorithm>
#include <cmath>

namespace
{
using talve::chain::hpfOnSeconds;
using talve::chain::lpfOnSeconds;
constexpr float cutoffRampSeconds = talve::chain::rampSeconds;
constexpr float placementSeconds = talve::chain::rampSeconds;
constexpr float fallbackRate = 44100.0f;

// Rounding half away from zero, as the on/off rule wants.
float roundHz (float hz) noexcept { return talve::roundAway (hz); }

// The decision uses the rounded cutoff: 9.5 Hz becomes 10 and turns the high-pass on, 9.4 Hz
// becomes 9 and leaves it off. Likewise the low-pass is on at 20000.4 Hz and off at 20000.5 Hz.
bool highPassOn (float hpfHz) noexcept { return roundHz (hpfHz) >= 10.0f; }
bool lowPassOn (float lpfHz) noexcept { return roundHz (lpfHz) <= 20000.0f; }
} // namespace

float FilterPlacementStage::cutoffLimit (float sampleRate) noexcept
{
    // The limit keeps cutoffs under half the sample rate, where this filter design breaks down. A
    // rate of 8000 Hz allows 3920 Hz; 44100 Hz allows 21609 Hz, so there the 20000 Hz maximum
    // applies first.
    return maxCutoffRatio * (std::isfinite (sampleRate) && sampleRate > 0.0f ? sampleRate : fallbackRate);
}

void FilterPlacementStage::prepare (double sampleRate, int maxBlockSize, float hpfHz, float lpfHz, bool post)
{
    // Each buffer holds one stereo sub-block. A repeated prepare finds the size right and skips
    // the allocation.
    for (auto* b : { &preChainBuffer, &postChainBuffer })
        if (b->getNumChannels() != 2 || b->getNumSamples() != maxSubBlock)
            b->setSize (2, maxSubBlock);

    const auto limit = cutoffLimit ((float) sampleRate);
    const auto fH = juce::jmin (limit, juce::jlimit (10.0f, 20000.0f, roundHz (hpfHz)));
    const auto fL = juce::jmin (limit, juce::jlimit (10.0f, 20000.0f, roundHz (lpfHz)));

    juce::ignoreUnused (maxBlockSize); // the filters work sample by sample at any block size
    for (auto* f : { &hpfPre, &lpfPre, &hpfPost, &lpfPost })
    {
        f->prepare (sampleRate);
        f->setType (f == &hpfPre || f == &hpfPost ? juce::dsp::StateVariableTPTFilterType::highpass
                                                  : juce::dsp::StateVariableTPTFilterType::lowpass);
        f->setResonance (0.707f);
        f->setCutoffFrequency (f == &hpfPre || f == &hpfPost ? fH : fL);
        f->reset();
    }

    hpfCutoffRamp.reset (sampleRate, (double) cutoffRampSeconds);
    lpfCutoffRamp.reset (sampleRate, (double) cutoffRampSeconds);
    // Setting current and target together keeps the first block from gliding in from an earlier
    // cutoff.
    hpfCutoffRamp.setCurrentAndTargetValue (fH);
    lpfCutoffRamp.setCurrentAndTargetValue (fL);
    hpfOnRamp.reset (sampleRate, hpfOnSeconds);
    lpfOnRamp.reset (sampleRate, lpfOnSeconds);
    hpfOnRamp.setCurrentAndTargetValue (highPassOn (hpfHz) ? 1.0f : 0.0f);
    lpfOnRamp.setCurrentAndTargetValue (lowPassOn (lpfHz) ? 1.0f : 0.0f);
    // processSingle measures cutoff changes against these two, so they must match what the filters
    // were just given.
    lastHpfCutoff = fH;
    lastLpfCutoff = fL;

    placementRamp.reset (sampleRate, (double) placementSeconds);
    placementRamp.setCurrentAndTargetValue (post ? 1.0f : 0.0f);
    placementIsPost = post;
}

void FilterPlacementStage::setPlacement (bool post, DriveStage& pre, DriveStage& postStage)
{
    // Only a chain that takes over from silence starts clean; the other keeps its
    // state for the fade. A switch back during a fade only reverses it: both chains
    // are running and audible then, so neither may be reset.
    if (post != placementIsPost && ! placementRamp.isSmoothing())
    {
        if (post)
        {
            resetPostFilters();
            postStage.reset();
        }
        else
        {
            resetPreFilters();
            pre.reset();
        }
    }

    placementIsPost = post;

    // This call starts the ramp, so the isSmoothing test above has to come first. With an
    // unchanged placement the target stays the same and a running fade goes on undisturbed.
    placementRamp.setTargetValue (post ? 1.0f : 0.0f);
}

void FilterPlacementStage::updateFilterTargets (float sampleRate, float hpfHz, float lpfHz)
{
    // A cutoff that is not finite switches its filter off: 0 Hz is below the high-pass's on range,
    // and 20001 Hz below is above the low-pass's.
    if (! std::isfinite (hpfHz))
        hpfHz = 0.0f;
    if (! std::isfinite (lpfHz))
        lpfHz = 20001.0f;

    const auto limit = cutoffLimit (sampleRate);

    // The cutoff target moves only while the filter is on, so a filter being switched off fades
    // out at the cutoff it had instead of sweeping towards the off value. The test also guarantees
    // at least 10 Hz, which is why no lower bound appears here.
    if (highPassOn (hpfHz))
        hpfCutoffRamp.setTargetValue (juce::jmin (limit, roundHz (hpfHz), 20000.0f));

    // Here the test guarantees at most 20000 Hz, so only the lower bound and the rate limit remain
    // to be applied.
    if (lowPassOn (lpfHz))
        lpfCutoffRamp.setTargetValue (juce::jmin (limit, juce::jmax (10.0f, roundHz (lpfHz))));

    hpfOnRamp.setTargetValue (highPassOn (hpfHz) ? 1.0f : 0.0f);
    lpfOnRamp.setTargetValue (lowPassOn (lpfHz) ? 1.0f : 0.0f);
}

bool FilterPlacementStage::isRampMoving() const noexcept
{
    return placementRamp.isSmoothing() || hpfCutoffRamp.isSmoothing() || lpfCutoffRamp.isSmoothing()
           || hpfOnRamp.isSmoothing() || lpfOnRamp.isSmoothing();
}

void FilterPlacementStage::settleRamps()
{
    for (auto* ramp : { &placementRamp, &hpfCutoffRamp, &lpfCutoffRamp, &hpfOnRamp, &lpfOnRamp })
        talve::chain::settle (*ramp);

    // The ramps now rest at their targets, so these are the values the next process call will
    // read, and processSingle will see no change to apply.
    lastHpfCutoff = hpfCutoffRamp.getTargetValue();
    lastLpfCutoff = lpfCutoffRamp.getTargetValue();
    setCutoffIfDifferent (hpfPre, lastHpfCutoff);
    setCutoffIfDifferent (hpfPost, lastHpfCutoff);
    setCutoffIfDifferent (lpfPre, lastLpfCutoff);
    setCutoffIfDifferent (lpfPost, lastLpfCutoff);
}

// setPlacement calls this before the pre chain fades in from silence, so that what its filters
// held when they last ran is not heard.
void FilterPlacementStage::resetPreFilters()
{
    hpfPre.reset();
    lpfPre.reset();
}

void FilterPlacementStage::resetPostFilters()
{
    hpfPost.reset();
    lpfPost.reset();
}

//==============================================================================
void FilterPlacementStage::process (const juce::dsp::AudioBlock<float>& block, juce::dsp::Gain<float>& inputGain,
                                    DriveStage& pre, DriveStage& postStage)
{
    // One call handles at most maxSubBlock samples, the size of the weight arrays and chain
    // buffers. A longer block has to be passed in pieces, as the samples past that point are not
    // touched.
    const auto m = juce::jmin ((int) block.getNumSamples(), maxSubBlock);
    // Decided once, before the ramp advances: if a fade ends partway through the sub-block, both
    // chains still run to its end and the remaining samples use the final weight.
    const auto crossfade = placementRamp.isSmoothing();
    auto p = 0.0f;

    if (crossfade)
    {
        for (int i = 0; i < m; ++i)
            placementRampValues[(size_t) i] = placementRamp.getNextValue();
    }
    else
    {
        // The placement ramp is at rest here, so p is exactly 0 or 1 and the 0.5 test below just
        // picks the chain.
        placementRamp.skip (m);
        p = placementRamp.getCurrentValue();
    }

    // One cutoff per sub-block: its coefficients are recomputed at most that often.
    auto nextHeld = [m] (juce::SmoothedValue<float>& ramp)
    {
        // The first sample's value stands for the whole sub-block, and the skip keeps the ramp on
        // time: for 32 samples it advances 1 + 31 steps.
        const auto v = ramp.getNextValue();
        ramp.skip (m - 1);
        return v;
    };

    const auto fH = nextHeld (hpfCutoffRamp);
    const auto fL = nextHeld (lpfCutoffRamp);

    // The on/off weights move sample by sample, so a filter fades without a zipper.
    auto fillWeights = [m] (juce::SmoothedValue<float>& ramp, std::array<float, maxSubBlock>& weights)
    {
        if (ramp.isSmoothing())
        {
            for (int i = 0; i < m; ++i)
                weights[(size_t) i] = ramp.getNextValue();
        }
        else
        {
            ramp.skip (m);
            std::fill (weights.begin(), weights.begin() + m, ramp.getCurrentValue());
        }
        return weights.data();
    };

    const Blend blend { fillWeights (hpfOnRamp, hpfOnWeights), fillWeights (lpfOnRamp, lpfOnWeights) };

    const auto sub = block.getSubBlock (0, (size_t) m);
    if (crossfade)
        processCrossfade (sub, inputGain, pre, postStage, blend, fH, fL);
    else
        processSingle (sub, inputGain, pre, postStage, blend, fH, fL, p > 0.5f);
}

void FilterPlacementStage::setCutoffIfDifferent (Svf& filter, float cutoff)
{
    // Compares with the filter's own cutoff rather than lastHpfCutoff or lastLpfCutoff, because
    // those say nothing about the chain that was idle.
    if (! juce::exactlyEqual (filter.getCutoffFrequency(), cutoff))
        filter.setCutoffFrequency (cutoff);
}

void FilterPlacementStage::processCrossfade (const juce::dsp::AudioBlock<float>& block, juce::dsp::Gain<float>& inputGain,
                                             DriveStage& pre, DriveStage& postStage, Blend blend, float fH, float fL)
{
    setCutoffIfDifferent (hpfPre, fH);
    setCutoffIfDifferent (hpfPost, fH);
    setCutoffIfDifferent (lpfPre, fL);
    setCutoffIfDifferent (lpfPost, fL);
    lastHpfCutoff = fH;
    lastLpfCutoff = fL;

    // The gain goes on before the copies are made, so a moving gain advances once per sample and
    // both chains get the same input.
    talve::dsp::applyGain (inputGain, block);

    const auto channels = block.getNumChannels();
    const auto m = block.getNumSamples();
    // The chain buffers have two channels of maxSubBlock samples, so the block may not exceed
    // either.
    auto preBlock = juce::dsp::AudioBlock<float> (preChainBuffer).getSubsetChannelBlock (0, channels).getSubBlock (0, m);
    auto postBlock = juce::dsp::AudioBlock<float> (postChainBuffer).getSubsetChannelBlock (0, channels).getSubBlock (0, m);
    preBlock.copyFrom (block);
    postBlock.copyFrom (block);

    // The two chains differ in order: filters then drive for the pre chain, drive then filters for
    // the post chain.
    filterInPlace (hpfPre, lpfPre, preBlock, blend);
    pre.process (preBlock);
    postStage.process (postBlock);
    filterInPlace (hpfPost, lpfPost, postBlock, blend);

    for (size_t ch = 0; ch < channels; ++ch)
    {
        auto* out = block.getChannelPointer (ch);
        const auto* a = preBlock.getChannelPointer (ch);
        const auto* b = postBlock.getChannelPointer (ch);
        // Weight 0 gives the pre chain and 1 the post chain. With a = 0.4, b = 0.8 and weight 0.25
        // the result is 0.5.
        for (size_t i = 0; i < m; ++i)
            out[i] = a[i] + (b[i] - a[i]) * placementRampValues[i];
    }
}

void FilterPlacementStage::processSingle (const juce::dsp::AudioBlock<float>& block, juce::dsp::Gain<float>& inputGain,
                                          DriveStage& pre, DriveStage& postStage, Blend blend, float fH, float fL, bool post)
{
    // A slowly ramping cutoff only recomputes coefficients in steps above 0.05 Hz.
    if (std::abs (fH - lastHpfCutoff) > 0.05f)
    {
        (post ? hpfPost : hpfPre).setCutoffFrequency (fH);
        // Holds the cutoff last applied, not the last ramp value, so small steps add up: at 0.02
        // Hz per sub-block the differences are 0.02, 0.04 and 0.06, and the third one triggers an
        // update.
        lastHpfCutoff = fH;
    }

    if (std::abs (fL - lastLpfCutoff) > 0.05f)
    {
        (post ? lpfPost : lpfPre).setCutoffFrequency (fL);
        lastLpfCutoff = fL;
    }

    talve::dsp::applyGain (inputGain, block);

    if (post)
    {
        postStage.process (block);
        filterInPlace (hpfPost, lpfPost, block, blend);
    }
    else
    {
        filterInPlace (hpfPre, lpfPre, block, blend);
        pre.process (block);
    }
}

// Filters keep running while off (weight 0) so their state stays current. Both
// channels go through in step: their two filter chains overlap in time.
void FilterPlacementStage::filterInPlace (Svf& hpf, Svf& lpf, const juce::dsp::AudioBlock<float>& block, Blend blend) noexcept
{
    auto step = [&] (int ch, float x, size_t i)
    {
        // Weight 0 passes x through and 1 gives the filtered sample; with x = 1, a filter output
        // of 0.2 and weight 0.5 the result is 0.6. The low-pass then takes this blend as its
        // input.
        const auto y1 = x + (hpf.processSample (ch, x) - x) * blend.onH[i];
        return y1 + (lpf.processSample (ch, y1) - y1) * blend.onL[i];
    };

    const auto n = block.getNumSamples();
    // The pair version fixes the filter types at compile time, so it may stand in for the loop
    // below only when the types set at run time agree.
    if (block.getNumChannels() == 2 && hpf.getType() == Svf::Type::highpass && lpf.getType() == Svf::Type::lowpass)
    {
        filterPairInPlace (hpf, lpf, block.getChannelPointer (0), block.getChannelPointer (1), (int) n, blend);
        return;
    }

    for (size_t ch = 0; ch < block.getNumChannels(); ++ch)
    {
        auto* samples = block.getChannelPointer (ch);
        for (size_t i = 0; i < n; ++i)
            samples[i] = step ((int) ch, samples[i], i);
    }
}

// filterInPlace for both channels at once, as one pair per frame.
void FilterPlacementStage::filterPairInPlace (Svf& hpf, Svf& lpf, float* left, float* right, int n, Blend blend) noexcept
{
    using talve::dsp::FloatPair;
    // The filter state lives in these locals during the loop and must be stored back afterwards,
    // or the next sub-block would resume from old state.
    auto h = hpf.loadPair();
    auto l = lpf.loadPair();

    for (int i = 0; i < n; ++i)
    {
        const auto x = FloatPair::load (left + i, right + i);
        const auto y1 = x + (hpf.processPairSample<Svf::Type::highpass> (x, h) - x) * blend.onH[i];
        const auto y2 = y1 + (lpf.processPairSample<Svf::Type::lowpass> (y1, l) - y1) * blend.onL[i];
        y2.store (left + i, right + i);
    }

    hpf.storePair (h);
    lpf.storePair (l);
}
