/*
 * Distorts one or two channels in place with one of two voicings and fades between them when the
 * selection changes. Each block reads the public drive and voicing, starts or steers a fade,
 * redesigns the drive-dependent tone filters if needed and then shapes the samples. A steady
 * stereo block takes the pair loops; mono blocks and fades take the scalar functions sample by
 * sample. Both routes share the same filter and servo state, so their arithmetic has to stay
 * matched. Until prepare has run, process and reset return without effect.
 */
#include "core/DriveStage.h"

#include "core/ChainConstants.h"
#include "core/FastTanh.h"

#include <cmath>

namespace
{
constexpr double rampSeconds = talve::chain::driveRampSeconds;

// A NaN fails both comparisons of a clamp and would pass through it, so non-finite drives become 0
// first.
float limitedDrive (float d) noexcept
{
    return std::isfinite (d) ? juce::jlimit (0.0f, 10.0f, d) : 0.0f;
}

double dbToGain (double db) noexcept { return juce::Decibels::decibelsToGain (db); }

// The coefficient a of a one-pole low-pass y += a (x - y) with its corner at hz.
double onePoleCoefficient (double hz, double rate) noexcept
{
    return 1.0 - std::exp (-juce::MathConstants<double>::twoPi * hz / rate);
}

template <typename... Filters>
void resetAll (Filters&... filters)
{
    (filters.reset(), ...);
}
} // namespace

// One curve feeds all the values: shape is full at drive 4.5, and above that only boost grows.
// Drive 4.5 gives a = 1, shape = 1 and boost = 1, so pregain is 13, the slew limit 0.5 / 21 and
// blend 1. Drive 10 gives e = 1.22 and boost about 2.49, so pregain is about 32.
DriveStage::Shaping DriveStage::shapingFor (float d) noexcept
{
    const auto share = d / 10.0f;
    const auto a = share < 0.0f ? 0.0f : juce::jmin (share, 1.0f) / 0.45f;
    const auto k = juce::jmin (a, 1.0f);
    const auto e = juce::jmax (a - 1.0f, 0.0f);
    const auto boost = 1.0f + 1.1f * e * std::sqrt (e);
    // Both pieces give 0.25 at k = 0.5 (drive 2.25) and the second ends at 1, which keeps blend
    // within 0 to 1.
    const auto shape = k < 0.5f ? 0.5f * k : 0.25f + 1.5f * (k - 0.5f);

    Shaping s;
    s.pregain = (12.0f * shape + 1.0f) * boost;
    s.slewLimit = 0.5f / (20.0f * shape * boost + 1.0f);
    s.saturation = (7.0f * shape + 1.0f) * boost;
    s.compensation = 1.0f / (0.4f * shape * boost + 1.0f);
    s.blend = shape;
    return s;
}

double DriveStage::designFrequency (double hz) const noexcept
{
    // At a rate of 8 kHz the cap is 3600 Hz, so a 5 kHz band is designed there; at 44.1 kHz no
    // band is moved.
    return juce::jmin (hz, maxDesignFrequencyRatio * sampleRate);
}

//==============================================================================
void DriveStage::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;
    sampleRate = std::isfinite (spec.sampleRate) && spec.sampleRate > 0.0 ? spec.sampleRate : 44100.0;
    numChannels = juce::jlimit (1, maxChannels, (int) spec.numChannels);

    const auto d = limitedDrive (drive);
    hp15Coefficients = BiquadCoefficients::fromDesign (Designs::makeHighPass (sampleRate, designFrequency (15.0), 1.0));
    peak45Coefficients = BiquadCoefficients::fromDesign (Designs::makePeakFilter (sampleRate, designFrequency (45.0), 0.1, dbToGain (5.0)));
    peak1k5Coefficients = BiquadCoefficients::fromDesign (Designs::makePeakFilter (sampleRate, designFrequency (1500.0), 0.707, dbToGain (2.0)));
    // Called directly because updateToneFilters returns early until prepared is set; lastToneDrive
    // is therefore recorded by hand below.
    assignToneCoefficients (d / 10.0f);
    dcBlockerCoefficient = DcBlocker::coefficientFor (dcBlockerHz, sampleRate);
    slewAnchorCoefficient = (float) onePoleCoefficient (slewAnchorHz, sampleRate);
    slewAnchorGain = 0.25f * slewAnchorCoefficient;
    inputOffsetCoefficient = onePoleCoefficient (inputOffsetHz, sampleRate);
    slewOffsetCoefficient = (float) onePoleCoefficient (slewOffsetHz, sampleRate);

    trimTalvene = 1.0592537f;
    trimTalve = 0.5623413f;

    driveRamp.reset (sampleRate, rampSeconds);
    voicingCrossfade.reset (sampleRate, rampSeconds);
    driveRamp.setCurrentAndTargetValue (d);
    voicingCrossfade.setCurrentAndTargetValue (1.0f);
    crossfading = false;
    fromVoicing = toVoicing = currentVoicing = voicing;
    lastToneDrive = d;
    prepared = true;

    resetTalveFilters();
    resetTalveneFilters();
}

// Drops all signal memory and jumps to the selected voicing and drive without a fade. Only the
// tone filters are redesigned; the other coefficients depend on the sample rate alone.
void DriveStage::reset()
{
    if (! prepared)
        return;

    crossfading = false;
    voicingCrossfade.setCurrentAndTargetValue (1.0f);
    fromVoicing = toVoicing = currentVoicing = voicing;
    resetTalveFilters();
    resetTalveneFilters();

    const auto d = limitedDrive (drive);
    driveRamp.setCurrentAndTargetValue (d);
    updateToneFilters (d);
}

// Unlike reset, this keeps the state of a voicing that is already running. The test for a silent
// one must precede the assignments that overwrite crossfading and currentVoicing.
void DriveStage::settleRamps()
{
    if (! prepared)
        return;

    // A crossfade's two voicings have both been running; otherwise the incoming one was silent.
    if (! crossfading && voicing != currentVoicing)
    {
        if (voicing == 1)
            resetTalveneFilters();
        else
            resetTalveFilters();
    }

    crossfading = false;
    voicingCrossfade.setCurrentAndTargetValue (1.0f);
    fromVoicing = toVoicing = currentVoicing = voicing;

    const auto d = limitedDrive (drive);
    driveRamp.setCurrentAndTargetValue (d);
    updateToneFilters (d);
}

void DriveStage::updateToneFilters (float newDrive)
{
    if (! prepared)
        return;

    assignToneCoefficients (limitedDrive (newDrive) / 10.0f);
    // The raw value is kept because process compares it with the raw ramp. With the clamped one, a
    // ramp resting at 12 would differ by 2 in each block and redesign the filters each time.
    lastToneDrive = newDrive;
}

// Every channel's filter reads the shared coefficients, so new values reach them
// all and keep their state.
void DriveStage::assignToneCoefficients (float c)
{
    // Drive 5 gives +1.5 dB after the shaper, +3.5 dB before it and +3 dB in the low shelf. The
    // designs come back as plain arrays, not heap objects, which matters because process gets here
    // too.
    const auto share = (double) juce::jlimit (0.0f, 1.0f, c);
    post5kCoefficients = BiquadCoefficients::fromDesign (Designs::makePeakFilter (sampleRate, designFrequency (5000.0), 0.3, dbToGain (3.0 * share)));
    pre5kCoefficients = BiquadCoefficients::fromDesign (Designs::makePeakFilter (sampleRate, designFrequency (5000.0), 0.707, dbToGain (3.0 * share + 2.0)));
    shelf90Coefficients = BiquadCoefficients::fromDesign (Designs::makeLowShelf (sampleRate, designFrequency (90.0), 0.3, dbToGain (6.0 * share)));
}

void DriveStage::resetTalveFilters()
{
    resetAll (hp15Filters, peak45Filters, talveDcBlockers);
}

// A stale limiter state could only walk back by slewLimit per sample, and stale offsets would
// shift the shaper's input, so the servo memories are cleared along with the filters.
void DriveStage::resetTalveneFilters()
{
    resetAll (post5kFilters, shelf90Filters, peak1k5Filters, pre5kFilters, talveneDcBlockers);
    std::fill (slewState.begin(), slewState.end(), 0.0f);
    std::fill (slewLag.begin(), slewLag.end(), 0.0f);
    inputOffset = inputOffsetStage = {};
    slewOffset = slewOffsetStage = {};
}

//==============================================================================
bool DriveStage::talveneInvolved() const noexcept
{
    // Only "TALVENE" uses the drive-dependent filters, so their redesign is skipped while it is
    // silent. lastToneDrive then goes stale, and the first block of a switch catches up before any
    // sample is processed.
    return voicing == 1 || (crossfading && (fromVoicing == 1 || toVoicing == 1));
}

void DriveStage::startOrSteerCrossfade()
{
    // Repeating an unchanged target leaves the ramp alone, while a new one starts a full-length
    // ramp from the present value: a fade reversed at 0.6 takes the whole ramp time to reach 0.
    if (crossfading)
    {
        // A switch back while fading reverses the fade from where it stands.
        voicingCrossfade.setTargetValue (voicing == toVoicing ? 1.0f : 0.0f);
        return;
    }

    if (voicing == currentVoicing)
        return;

    fromVoicing = currentVoicing;
    toVoicing = voicing;
    // The fade rests at 1, so it has to be put at 0 first; setting the target to 1 alone would
    // start no ramp.
    voicingCrossfade.setCurrentAndTargetValue (0.0f);
    voicingCrossfade.setTargetValue (1.0f);
    crossfading = true;

    if (toVoicing == 1)
        resetTalveneFilters();
    else
        resetTalveFilters();
}

void DriveStage::process (const juce::dsp::AudioBlock<float>& block) noexcept
{
    if (! prepared || block.getNumChannels() == 0 || block.getNumSamples() == 0 || numChannels <= 0)
        return;

    const auto channels = juce::jmin ((int) block.getNumChannels(), numChannels, 2);
    const auto numSamples = (int) block.getNumSamples();

    startOrSteerCrossfade();
    driveRamp.setTargetValue (drive);

    // Filters are designed at most once per block here. A drive step of 0.01 moves their gains by
    // 0.006 dB at most, so smaller changes wait. The check ignores whether the ramp still moves,
    // so the block after its end picks up the final value.
    if (talveneInvolved() && std::abs (driveRamp.getCurrentValue() - lastToneDrive) > 0.01f)
        updateToneFilters (driveRamp.getCurrentValue());

    // Read once per block: if the ramp ends halfway, getNextValue goes on returning the target.
    // When false, shaping holds for the whole block.
    const auto driveMoves = driveRamp.isSmoothing();
    auto shaping = shapingFor (driveRamp.getCurrentValue());

    if (! crossfading && channels == 2)
    {
        if (currentVoicing == 1)
            processSteadyPair<1> (block.getChannelPointer (0), block.getChannelPointer (1), numSamples, driveMoves, shaping);
        else
            processSteadyPair<0> (block.getChannelPointer (0), block.getChannelPointer (1), numSamples, driveMoves, shaping);
        return;
    }

    for (int i = 0; i < numSamples; ++i)
    {
        // Both ramps step once per sample, outside the channel loop; stepping them per channel
        // would double their speed and give the channels different values.
        if (driveMoves)
            shaping = shapingFor (driveRamp.getNextValue());

        const auto xf = crossfading ? voicingCrossfade.getNextValue() : 1.0f;

        for (int ch = 0; ch < channels; ++ch)
        {
            auto* samples = block.getChannelPointer ((size_t) ch);
            const auto x = samples[i];

            if (crossfading)
            {
                // Both voicings get the same input x and both advance their state, so a reversed
                // fade finds each one up to date. With a = 0.4, b = 0.8 and xf = 0.25 the result
                // is 0.5.
                const auto a = processVoicing (fromVoicing, ch, x, shaping);
                const auto b = processVoicing (toVoicing, ch, x, shaping);
                samples[i] = a + (b - a) * xf;
            }
            else
            {
                samples[i] = processVoicing (currentVoicing, ch, x, shaping);
            }
        }
    }

    // The ramp ends at 1 or, after a reversal, at 0, so 0.5 tells which voicing won. If it ends
    // inside the block, the remaining samples still run both voicings at that final weight.
    if (crossfading && ! voicingCrossfade.isSmoothing())
    {
        crossfading = false;
        currentVoicing = voicingCrossfade.getCurrentValue() >= 0.5f ? toVoicing : fromVoicing;
        voicingCrossfade.setCurrentAndTargetValue (1.0f);
    }
}

// One voicing on both channels, the common case: the voicing is fixed for the loop
// and both channels run through one instruction stream as a pair.
template <int steadyVoicing>
void DriveStage::processSteadyPair (float* left, float* right, int numSamples, bool driveMoves, Shaping shaping) noexcept
{
    // A settled drive keeps its shaping in registers for the whole loop.
    if constexpr (steadyVoicing == 1)
        driveMoves ? processTalvenePair<true> (left, right, numSamples, shaping)
                   : processTalvenePair<false> (left, right, numSamples, shaping);
    else
        driveMoves ? processTalvePair<true> (left, right, numSamples, shaping)
                   : processTalvePair<false> (left, right, numSamples, shaping);
}

// processTalve for both channels at once.
template <bool driveMoves>
void DriveStage::processTalvePair (float* left, float* right, int numSamples, Shaping shaping) noexcept
{
    using talve::dsp::DoublePair;
    // Coefficients change only between blocks, so one conversion serves the whole loop. The filter
    // state lives in locals until it is stored back at the end.
    const Filter::PairCoefficients hp15 (hp15Coefficients), peak45 (peak45Coefficients);
    const auto dcR = DoublePair::broadcast (dcBlockerCoefficient);
    auto hp = hp15Filters.loadPair();
    auto peak = peak45Filters.loadPair();
    auto dc = talveDcBlockers.loadPair();

    for (int i = 0; i < numSamples; ++i)
    {
        if constexpr (driveMoves)
            shaping = shapingFor (driveRamp.getNextValue());

        const auto x = talve::dsp::toDouble (FloatPair::load (left + i, right + i));
        const auto u = talve::dsp::toFloat (peak.process (hp.process (x, hp15), peak45));
        // Clamping before the gain keeps v within plus or minus pregain, which bounds the fifth
        // power below.
        const auto v = talve::dsp::jlimit (-1.0f, 1.0f, u) * shaping.pregain;
        const auto v2 = v * v;
        const auto v3 = v2 * v;
        // The squared term makes the curve lopsided: v = 0.5 gives 0.4875, v = -0.5 gives -0.3875.
        const auto p = v + 0.2f * v2 - 0.6f * v3 + 0.4f * v3 * v2;
        const auto y = dc.process (talve::dsp::toDouble (talve::dsp::fastTanh (p) * trimTalve), dcR);
        talve::dsp::toFloat (y).store (left + i, right + i);
    }

    hp15Filters.storePair (hp);
    peak45Filters.storePair (peak);
    talveDcBlockers.storePair (dc);
}

// processTalvene for both channels at once.
template <bool driveMoves>
void DriveStage::processTalvenePair (float* left, float* right, int numSamples, Shaping shaping) noexcept
{
    using talve::dsp::DoublePair;
    const Filter::PairCoefficients shelf90 (shelf90Coefficients), peak1k5 (peak1k5Coefficients), pre5k (pre5kCoefficients),
        post5k (post5kCoefficients);
    const auto dcR = DoublePair::broadcast (dcBlockerCoefficient);
    auto shelf = shelf90Filters.loadPair();
    auto mid = peak1k5Filters.loadPair();
    auto pre = pre5kFilters.loadPair();
    auto post = post5kFilters.loadPair();
    auto dc = talveneDcBlockers.loadPair();
    auto slew = FloatPair::of (slewState[0], slewState[1]);
    auto lag = FloatPair::of (slewLag[0], slewLag[1]);
    auto inOffsetStage = DoublePair::load (inputOffsetStage.data());
    auto inOffset = DoublePair::load (inputOffset.data());
    auto offsetStage = FloatPair::of (slewOffsetStage[0], slewOffsetStage[1]);
    auto offset = FloatPair::of (slewOffset[0], slewOffset[1]);
    const auto anchorCoefficient = FloatPair::broadcast (slewAnchorCoefficient);
    const auto anchorGain = FloatPair::broadcast (slewAnchorGain);
    const auto inOffsetCoefficient = DoublePair::broadcast (inputOffsetCoefficient);
    const auto offsetCoefficient = FloatPair::broadcast (slewOffsetCoefficient);
    const auto zero = FloatPair::broadcast (0.0f);

    for (int i = 0; i < numSamples; ++i)
    {
        if constexpr (driveMoves)
            shaping = shapingFor (driveRamp.getNextValue());

        const auto x = talve::dsp::toDouble (FloatPair::load (left + i, right + i));
        const auto toned = pre.process (mid.process (shelf.process (x, shelf90), peak1k5), pre5k);
        const auto t = talve::dsp::toFloat (toned);

        // Both slow estimates are taken as they stood a sample before, which keeps their
        // updates off the path from input to output.
        const auto centred = talve::dsp::toFloat (toned - inOffset);
        inOffsetStage = inOffsetStage + inOffsetCoefficient * (toned - inOffsetStage);
        inOffset = inOffset + inOffsetCoefficient * (inOffsetStage - inOffset);

        const auto limit = FloatPair::broadcast (shaping.slewLimit);
        const auto down = slew - limit;
        // Steps within the limit are followed exactly and larger ones are cut: from slew = 0.1
        // with limit 0.02, an input of 0.11 gives 0.11 and one of 0.5 gives 0.12.
        const auto limited = talve::dsp::select (talve::dsp::lessThan (centred, down), down, talve::dsp::jmin (centred, slew + limit));
        // Uses lag before the next line updates it. That update compares with limited, not slew,
        // so this sample's correction is left out of the measured lag.
        slew = limited + anchorGain * lag;
        lag = lag + anchorCoefficient * ((centred - limited) - lag);

        const auto shaped = slew - offset;
        // If slew sits 0.3 above centred for long, offset climbs towards 0.3 and shaped loses that
        // error.
        offsetStage = offsetStage + offsetCoefficient * ((slew - centred) - offsetStage);
        offset = offset + offsetCoefficient * (offsetStage - offset);

        // tanh of q on the rising half, of 0.7 q on the other: one tanh of the chosen argument.
        const auto q = shaping.saturation * shaped;
        // q = 0.8 gives about 0.66, q = -0.8 gives tanh of -0.56, about -0.51. select works per
        // channel, since the two can differ in sign.
        const auto w = talve::dsp::fastTanh (talve::dsp::select (talve::dsp::lessThan (zero, shaped), q, 0.7f * q));
        // The clean share uses t, which still has the input's offset. Blend 1, from drive 4.5 up,
        // drops it; compensation scales only the saturated share.
        const auto z = w * shaping.compensation * shaping.blend + t * (1.0f - shaping.blend);
        const auto y = talve::dsp::toFloat (post.process (talve::dsp::toDouble (z), post5k)) * trimTalvene;
        talve::dsp::toFloat (dc.process (talve::dsp::toDouble (y), dcR)).store (left + i, right + i);
    }

    // The scalar functions use these same members, so a fade starting in the next block continues
    // from here.
    shelf90Filters.storePair (shelf);
    peak1k5Filters.storePair (mid);
    pre5kFilters.storePair (pre);
    post5kFilters.storePair (post);
    talveneDcBlockers.storePair (dc);
    slewState = { slew.left(), slew.right() };
    slewLag = { lag.left(), lag.right() };
    inOffsetStage.store (inputOffsetStage.data());
    inOffset.store (inputOffset.data());
    slewOffsetStage = { offsetStage.left(), offsetStage.right() };
    slewOffset = { offset.left(), offset.right() };
}

float DriveStage::processVoicing (int which, int channel, float x, const Shaping& s) noexcept
{
    return which == 1 ? processTalvene (channel, x, s) : processTalve (channel, x, s);
}

// One-channel counterpart of processTalvePair. A change to the arithmetic belongs in both, or the
// sound would shift when a fade starts or ends.
forcedinline float DriveStage::processTalve (int channel, float x, const Shaping& s) noexcept
{
    const auto u = (float) peak45Filters.process (channel, hp15Filters.process (channel, x, hp15Coefficients), peak45Coefficients);
    const auto v = juce::jlimit (-1.0f, 1.0f, u) * s.pregain;
    const auto v2 = v * v;
    const auto v3 = v2 * v;
    const auto p = v + 0.2f * v2 - 0.6f * v3 + 0.4f * v3 * v2;
    return (float) talveDcBlockers.process (channel, talve::dsp::fastTanh (p) * trimTalve, dcBlockerCoefficient);
}

// One-channel counterpart of processTalvenePair. Each offset and lag is read before it is updated,
// as there; another order would put the two routes a sample apart.
forcedinline float DriveStage::processTalvene (int channel, float x, const Shaping& s) noexcept
{
    const auto shelved = shelf90Filters.process (channel, x, shelf90Coefficients);
    const auto toned = pre5kFilters.process (channel, peak1k5Filters.process (channel, shelved, peak1k5Coefficients), pre5kCoefficients);
    const auto t = (float) toned;
    const auto c = (size_t) channel;

    auto& inStage = inputOffsetStage[c];
    auto& inOffset = inputOffset[c];
    const auto centred = (float) (toned - inOffset);
    inStage = inStage + inputOffsetCoefficient * (toned - inStage);
    inOffset = inOffset + inputOffsetCoefficient * (inStage - inOffset);

    auto& slew = slewState[c];
    auto& lag = slewLag[c];
    const auto limited = centred < slew - s.slewLimit ? slew - s.slewLimit : juce::jmin (centred, slew + s.slewLimit);
    slew = limited + slewAnchorGain * lag;
    lag = lag + slewAnchorCoefficient * ((centred - limited) - lag);

    auto& offsetStage = slewOffsetStage[c];
    auto& offset = slewOffset[c];
    const auto shaped = slew - offset;
    offsetStage = offsetStage + slewOffsetCoefficient * ((slew - centred) - offsetStage);
    offset = offset + slewOffsetCoefficient * (offsetStage - offset);

    const auto q = s.saturation * shaped;
    const auto w = shaped > 0.0f ? talve::dsp::fastTanh (q) : talve::dsp::fastTanh (0.7f * q);
    const auto z = w * s.compensation * s.blend + t * (1.0f - s.blend);
    const auto y = (float) post5kFilters.process (channel, z, post5kCoefficients) * trimTalvene;
    return (float) talveneDcBlockers.process (channel, y, dcBlockerCoefficient);
}
