/*
 * Distorts audio in place through one of two voicings, chosen by a setting that may change while
 * audio runs. Preparation designs the filters and clears their state, and processing does nothing
 * until that has happened. Each process call first starts or steers a voicing fade, then aims the
 * drive ramp and refreshes the drive-dependent filters. Per sample it turns drive into one set of
 * shaping values and runs the current voicing, or both during a fade. Filter state is kept per
 * channel, while coefficients and ramps are shared by the channels.
 */
#include "core/reference/ReferenceDriveStage.h"

#include "core/FastTanh.h"

#include <cmath>

namespace
{
constexpr double rampSeconds = 0.03;

// A clamp alone would let NaN through, so non-finite drive becomes 0; this includes infinity,
// which does not become 10.
float limitedDrive (float d) noexcept
{
    return std::isfinite (d) ? juce::jlimit (0.0f, 10.0f, d) : 0.0f;
}

double dbToGain (double db) noexcept { return juce::Decibels::decibelsToGain (db); }

template <typename Filters>
void resetAll (Filters& filters)
{
    for (auto& f : filters)
        f.reset();
}
} // namespace

// Shape rises from 0 to 1 by drive 4.5, slowly at first, and beyond that only boost grows. Drive
// 2.25 gives shape 0.25 and pregain 4; drive 4.5 gives shape 1, pregain 13 and slew limit 0.5 /
// 21, about 0.024; drive 10 gives boost about 2.49 and pregain about 32.
ReferenceDriveStage::Shaping ReferenceDriveStage::shapingFor (float d) noexcept
{
    const auto share = d / 10.0f;
    const auto a = share < 0.0f ? 0.0f : juce::jmin (share, 1.0f) / 0.45f;
    const auto k = juce::jmin (a, 1.0f);
    const auto e = juce::jmax (a - 1.0f, 0.0f);
    const auto boost = 1.0f + 1.1f * e * std::sqrt (e);
    const auto shape = k < 0.5f ? 0.5f * k : 0.25f + 1.5f * (k - 0.5f);

    Shaping s;
    s.pregain = (12.0f * shape + 1.0f) * boost;
    s.slewLimit = 0.5f / (20.0f * shape * boost + 1.0f);
    s.saturation = (7.0f * shape + 1.0f) * boost;
    s.compensation = 1.0f / (0.4f * shape * boost + 1.0f);
    s.blend = shape;
    return s;
}

// At a rate of 8 kHz the 5 kHz peaks would lie above the 4 kHz Nyquist limit without this cap.
double ReferenceDriveStage::designFrequency (double hz) const noexcept
{
    return juce::jmin (hz, maxDesignFrequencyRatio * sampleRate);
}

//==============================================================================
void ReferenceDriveStage::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;
    // Every design below divides by or scales with the rate, so an unusable one is replaced before
    // anything is computed.
    sampleRate = std::isfinite (spec.sampleRate) && spec.sampleRate > 0.0 ? spec.sampleRate : 44100.0;
    numChannels = juce::jlimit (1, maxChannels, (int) spec.numChannels);

    const auto d = limitedDrive (drive);
    hp15Coefficients = BiquadCoefficients::fromDesign (Designs::makeHighPass (sampleRate, designFrequency (15.0), 1.0));
    peak45Coefficients = BiquadCoefficients::fromDesign (Designs::makePeakFilter (sampleRate, designFrequency (45.0), 0.1, dbToGain (5.0)));
    peak1k5Coefficients = BiquadCoefficients::fromDesign (Designs::makePeakFilter (sampleRate, designFrequency (1500.0), 0.707, dbToGain (2.0)));
    // Called directly because updateToneFilters returns early until prepared is set.
    assignToneCoefficients (d / 10.0f);
    dcBlockerCoefficient = DcBlocker::coefficientFor (dcBlockerHz, sampleRate);
    slewAnchorCoefficient = (float) (1.0 - std::exp (-juce::MathConstants<double>::twoPi * slewAnchorHz / sampleRate));
    slewAnchorGain = 0.25f * slewAnchorCoefficient;
    inputOffsetCoefficient = 1.0 - std::exp (-juce::MathConstants<double>::twoPi * inputOffsetHz / sampleRate);
    slewOffsetCoefficient = (float) (1.0 - std::exp (-juce::MathConstants<double>::twoPi * slewOffsetHz / sampleRate));

    trimTalvene = 1.0592537f;
    trimTalve = 0.5623413f;

    // The ramp lengths must be set before the values: 0.03 s is 1440 steps at 48 kHz. The
    // crossfade rests at 1 whenever no fade runs.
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

// Drops a running fade and jumps to the requested voicing and drive, so nothing ramps in
// afterwards. The fixed filter designs are kept.
void ReferenceDriveStage::reset()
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

void ReferenceDriveStage::updateToneFilters (float newDrive)
{
    if (! prepared)
        return;

    assignToneCoefficients (limitedDrive (newDrive) / 10.0f);
    lastToneDrive = newDrive;
}

// Every channel's filter reads the shared coefficients, so new values reach them
// all and keep their state.
void ReferenceDriveStage::assignToneCoefficients (float c)
{
    // Gains follow drive linearly in decibels: at drive 5 the share is 0.5, giving +1.5 dB, +3.5
    // dB and +3 dB in the order below.
    const auto share = (double) juce::jlimit (0.0f, 1.0f, c);
    post5kCoefficients = BiquadCoefficients::fromDesign (Designs::makePeakFilter (sampleRate, designFrequency (5000.0), 0.3, dbToGain (3.0 * share)));
    pre5kCoefficients = BiquadCoefficients::fromDesign (Designs::makePeakFilter (sampleRate, designFrequency (5000.0), 0.707, dbToGain (3.0 * share + 2.0)));
    shelf90Coefficients = BiquadCoefficients::fromDesign (Designs::makeLowShelf (sampleRate, designFrequency (90.0), 0.3, dbToGain (6.0 * share)));
}

void ReferenceDriveStage::resetTalveFilters()
{
    resetAll (hp15Filters);
    resetAll (peak45Filters);
    resetAll (talveDcBlockers);
}

void ReferenceDriveStage::resetTalveneFilters()
{
    resetAll (post5kFilters);
    resetAll (shelf90Filters);
    resetAll (peak1k5Filters);
    resetAll (pre5kFilters);
    std::fill (slewState.begin(), slewState.end(), 0.0f);
    std::fill (slewLag.begin(), slewLag.end(), 0.0f);
    inputOffset = inputOffsetStage = {};
    slewOffset = slewOffsetStage = {};
    resetAll (talveneDcBlockers);
}

//==============================================================================
bool ReferenceDriveStage::talveneInvolved() const noexcept
{
    return voicing == 1 || (crossfading && (fromVoicing == 1 || toVoicing == 1));
}

void ReferenceDriveStage::startOrSteerCrossfade()
{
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
    // The ramp rests at 1, so it has to be put back to 0 before it can rise.
    voicingCrossfade.setCurrentAndTargetValue (0.0f);
    voicingCrossfade.setTargetValue (1.0f);
    crossfading = true;

    // Only the incoming voicing is cleared, since its state is left from when it last ran. The
    // outgoing one is still heard, and clearing it would click.
    if (toVoicing == 1)
        resetTalveneFilters();
    else
        resetTalveFilters();
}

void ReferenceDriveStage::process (const juce::dsp::AudioBlock<float>& block) noexcept
{
    if (! prepared || block.getNumChannels() == 0 || block.getNumSamples() == 0 || numChannels <= 0)
        return;

    const auto channels = juce::jmin ((int) block.getNumChannels(), numChannels, 2);
    const auto numSamples = (int) block.getNumSamples();

    startOrSteerCrossfade();
    driveRamp.setTargetValue (drive);

    // Filter design is costly, so it runs at most once per call and only after drive has moved by
    // more than 0.01. While the other voicing plays alone this is skipped, and the first block
    // that needs these filters catches up.
    if (talveneInvolved() && std::abs (driveRamp.getCurrentValue() - lastToneDrive) > 0.01f)
        updateToneFilters (driveRamp.getCurrentValue());

    const auto driveMoves = driveRamp.isSmoothing();
    auto shaping = shapingFor (driveRamp.getCurrentValue());

    for (int i = 0; i < numSamples; ++i)
    {
        if (driveMoves)
            shaping = shapingFor (driveRamp.getNextValue());

        // Ramps advance once per sample, outside the channel loop, so both channels share the same
        // drive and fade position.
        const auto xf = crossfading ? voicingCrossfade.getNextValue() : 1.0f;

        for (int ch = 0; ch < channels; ++ch)
        {
            auto* samples = block.getChannelPointer ((size_t) ch);
            const auto x = samples[i];

            if (crossfading)
            {
                // Both voicings take the same unprocessed input, read before the sample is
                // overwritten, and both keep their state running. At xf 0.25 the result is three
                // quarters a and one quarter b.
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

    // If the ramp lands mid-block, the remaining samples hold its end value. It ends at 1 after a
    // completed fade or at 0 after a reversed one, which decides the voicing kept; that value must
    // be read before the ramp is parked at 1.
    if (crossfading && ! voicingCrossfade.isSmoothing())
    {
        crossfading = false;
        currentVoicing = voicingCrossfade.getCurrentValue() >= 0.5f ? toVoicing : fromVoicing;
        voicingCrossfade.setCurrentAndTargetValue (1.0f);
    }
}

float ReferenceDriveStage::processVoicing (int which, int channel, float x, const Shaping& s) noexcept
{
    return which == 1 ? processTalvene (channel, x, s) : processTalve (channel, x, s);
}

float ReferenceDriveStage::processTalve (int channel, float x, const Shaping& s) noexcept
{
    const auto c = (size_t) channel;
    const auto u = (float) peak45Filters[c].process (hp15Filters[c].process (x, hp15Coefficients), peak45Coefficients);
    // Clamping before the gain bounds the fifth-order polynomial below, whatever the input level.
    const auto v = juce::jlimit (-1.0f, 1.0f, u) * s.pregain;
    const auto v2 = v * v;
    const auto v3 = v2 * v;
    // The squared term makes the curve uneven: v = 1 gives 1.0 but v = -1 gives -0.6. The DC
    // blocker removes the offset this causes.
    const auto p = v + 0.2f * v2 - 0.6f * v3 + 0.4f * v3 * v2;
    return (float) talveDcBlockers[c].process (talve::dsp::fastTanh (p) * trimTalve, dcBlockerCoefficient);
}

float ReferenceDriveStage::processTalvene (int channel, float x, const Shaping& s) noexcept
{
    const auto c = (size_t) channel;
    const auto shelved = shelf90Filters[c].process (x, shelf90Coefficients);
    const auto toned = pre5kFilters[c].process (peak1k5Filters[c].process (shelved, peak1k5Coefficients), pre5kCoefficients);
    const auto t = (float) toned;

    // Subtracts a slow average of the toned signal, smoothed by two one-pole stages, so the slew
    // limiter works around zero. The averages are updated afterwards, so each sample uses the
    // previous estimate.
    const auto centred = (float) (toned - inputOffset[c]);
    inputOffsetStage[c] = inputOffsetStage[c] + inputOffsetCoefficient * (toned - inputOffsetStage[c]);
    inputOffset[c] = inputOffset[c] + inputOffsetCoefficient * (inputOffsetStage[c] - inputOffset[c]);

    auto& slew = slewState[c];
    auto& lag = slewLag[c];
    // The output follows the input by at most slewLimit per sample: from 0 towards 0.5 with a
    // limit of 0.024, it reaches 0.024. The smoothed shortfall then adds a small pull towards the
    // input, which keeps the limiter from drifting away from it.
    const auto limited = centred < slew - s.slewLimit ? slew - s.slewLimit : juce::jmin (centred, slew + s.slewLimit);
    slew = limited + slewAnchorGain * lag;
    lag = lag + slewAnchorCoefficient * ((centred - limited) - lag);

    // Removes the slow mean difference between limiter output and input, again using the estimate
    // from before this sample.
    const auto shaped = slew - slewOffset[c];
    slewOffsetStage[c] = slewOffsetStage[c] + slewOffsetCoefficient * ((slew - centred) - slewOffsetStage[c]);
    slewOffset[c] = slewOffset[c] + slewOffsetCoefficient * (slewOffsetStage[c] - slewOffset[c]);

    const auto q = s.saturation * shaped;
    // Negative halves get 0.7 of the gain: with saturation 8, shaped values of 0.1 and -0.1 give
    // about 0.66 and -0.51.
    const auto w = shaped > 0.0f ? talve::dsp::fastTanh (q) : talve::dsp::fastTanh (0.7f * q);
    // At drive 0 the blend is 0 and only the toned signal passes; from drive 4.5 up only the
    // saturated one does.
    const auto z = w * s.compensation * s.blend + t * (1.0f - s.blend);
    const auto y = (float) post5kFilters[c].process (z, post5kCoefficients) * trimTalvene;
    return (float) talveneDcBlockers[c].process (y, dcBlockerCoefficient);
}
