#include "core/DriveStage.h"

#include <cmath>

namespace
{
constexpr double rampSeconds = 0.03;

float limitedDrive (float d) noexcept
{
    return std::isfinite (d) ? juce::jlimit (0.0f, 10.0f, d) : 0.0f;
}

float dbToGain (float db) noexcept { return juce::Decibels::decibelsToGain (db); }

void resetAll (std::vector<juce::dsp::IIR::Filter<float>>& filters)
{
    for (auto& f : filters)
        f.reset();
}

void pointAt (std::vector<juce::dsp::IIR::Filter<float>>& filters, const juce::dsp::IIR::Coefficients<float>::Ptr& c)
{
    for (auto& f : filters)
    {
        f.coefficients = c;
        f.reset();
    }
}
} // namespace

DriveStage::Shaping DriveStage::shapingFor (float d) noexcept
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

float DriveStage::designFrequency (float hz) const noexcept
{
    return juce::jmin (hz, maxDesignFrequencyRatio * sampleRate);
}

//==============================================================================
void DriveStage::prepare (const juce::dsp::ProcessSpec& newSpec)
{
    spec = newSpec;
    sampleRate = std::isfinite (spec.sampleRate) && spec.sampleRate > 0.0 ? (float) spec.sampleRate : 44100.0f;
    numChannels = juce::jmax (1, (int) spec.numChannels);

    slewState.assign ((size_t) numChannels, 0.0f);
    for (auto* v : { &hp15Filters, &peak45Filters, &post5kFilters, &shelf90Filters, &peak1k5Filters, &pre5kFilters })
        v->resize ((size_t) numChannels);

    const auto d = limitedDrive (drive);
    const auto rate = (double) sampleRate;
    hp15Coefficients = new Coefficients (Designs::makeHighPass (rate, designFrequency (15.0f), 1.0f));
    peak45Coefficients = new Coefficients (Designs::makePeakFilter (rate, designFrequency (45.0f), 0.1f, dbToGain (5.0f)));
    peak1k5Coefficients = new Coefficients (Designs::makePeakFilter (rate, designFrequency (1500.0f), 0.707f, dbToGain (2.0f)));
    post5kCoefficients = new Coefficients (Designs::makePeakFilter (rate, designFrequency (5000.0f), 0.3f, 1.0f));
    shelf90Coefficients = new Coefficients (Designs::makeLowShelf (rate, designFrequency (90.0f), 0.3f, 1.0f));
    pre5kCoefficients = new Coefficients (Designs::makePeakFilter (rate, designFrequency (5000.0f), 0.707f, 1.0f));
    assignToneCoefficients (d / 10.0f);

    pointAt (hp15Filters, hp15Coefficients);
    pointAt (peak45Filters, peak45Coefficients);
    pointAt (post5kFilters, post5kCoefficients);
    pointAt (shelf90Filters, shelf90Coefficients);
    pointAt (peak1k5Filters, peak1k5Coefficients);
    pointAt (pre5kFilters, pre5kCoefficients);

    trimTalvene = 1.0592537f;
    trimTalve = 0.5623413f;

    driveRamp.reset (rate, rampSeconds);
    voicingCrossfade.reset (rate, rampSeconds);
    driveRamp.setCurrentAndTargetValue (d);
    voicingCrossfade.setCurrentAndTargetValue (1.0f);
    crossfading = false;
    fromVoicing = toVoicing = currentVoicing = voicing;
    lastToneDrive = d;
    prepared = true;

    resetTalveFilters();
    resetTalveneFilters();
}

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

void DriveStage::updateToneFilters (float newDrive)
{
    if (sampleRate <= 0.0f || post5kCoefficients == nullptr || pre5kCoefficients == nullptr || shelf90Coefficients == nullptr)
        return;

    assignToneCoefficients (limitedDrive (newDrive) / 10.0f);
    lastToneDrive = newDrive;
}

// Assigning into the existing objects keeps every channel's filter state and
// allocates nothing: the coefficient arrays keep their size.
void DriveStage::assignToneCoefficients (float c)
{
    c = juce::jlimit (0.0f, 1.0f, c);
    const auto rate = (double) sampleRate;
    *post5kCoefficients = Designs::makePeakFilter (rate, designFrequency (5000.0f), 0.3f, dbToGain (3.0f * c));
    *pre5kCoefficients = Designs::makePeakFilter (rate, designFrequency (5000.0f), 0.707f, dbToGain (3.0f * c + 2.0f));
    *shelf90Coefficients = Designs::makeLowShelf (rate, designFrequency (90.0f), 0.3f, dbToGain (6.0f * c));
}

void DriveStage::resetTalveFilters()
{
    resetAll (hp15Filters);
    resetAll (peak45Filters);
}

void DriveStage::resetTalveneFilters()
{
    resetAll (post5kFilters);
    resetAll (shelf90Filters);
    resetAll (peak1k5Filters);
    resetAll (pre5kFilters);
    std::fill (slewState.begin(), slewState.end(), 0.0f);
}

//==============================================================================
bool DriveStage::talveneInvolved() const noexcept
{
    return voicing == 1 || (crossfading && (fromVoicing == 1 || toVoicing == 1));
}

void DriveStage::startOrSteerCrossfade()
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

    if (talveneInvolved() && std::abs (driveRamp.getCurrentValue() - lastToneDrive) > 0.01f)
        updateToneFilters (driveRamp.getCurrentValue());

    const auto driveMoves = driveRamp.isSmoothing();
    auto shaping = shapingFor (driveRamp.getCurrentValue());

    for (int i = 0; i < numSamples; ++i)
    {
        if (driveMoves)
            shaping = shapingFor (driveRamp.getNextValue());

        const auto xf = crossfading ? voicingCrossfade.getNextValue() : 1.0f;

        for (int ch = 0; ch < channels; ++ch)
        {
            auto* samples = block.getChannelPointer ((size_t) ch);
            const auto x = samples[i];

            if (crossfading)
            {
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

    if (crossfading && ! voicingCrossfade.isSmoothing())
    {
        crossfading = false;
        currentVoicing = voicingCrossfade.getCurrentValue() >= 0.5f ? toVoicing : fromVoicing;
        voicingCrossfade.setCurrentAndTargetValue (1.0f);
    }
}

float DriveStage::processVoicing (int which, int channel, float x, const Shaping& s) noexcept
{
    return which == 1 ? processTalvene (channel, x, s) : processTalve (channel, x, s);
}

float DriveStage::processTalve (int channel, float x, const Shaping& s) noexcept
{
    const auto u = peak45Filters[(size_t) channel].processSample (hp15Filters[(size_t) channel].processSample (x));
    const auto v = juce::jlimit (-1.0f, 1.0f, u) * s.pregain;
    const auto v2 = v * v;
    const auto v3 = v2 * v;
    const auto p = v + 0.2f * v2 - 0.6f * v3 + 0.4f * v3 * v2;
    return std::tanh (p) * trimTalve;
}

float DriveStage::processTalvene (int channel, float x, const Shaping& s) noexcept
{
    const auto c = (size_t) channel;
    const auto t = pre5kFilters[c].processSample (peak1k5Filters[c].processSample (shelf90Filters[c].processSample (x)));

    auto& slew = slewState[c];
    slew = t < slew - s.slewLimit ? slew - s.slewLimit : juce::jmin (t, slew + s.slewLimit);

    const auto q = s.saturation * slew;
    const auto w = slew > 0.0f ? std::tanh (q) : std::tanh (0.7f * q);
    const auto z = w * s.compensation * s.blend + t * (1.0f - s.blend);
    return post5kFilters[c].processSample (z) * trimTalvene;
}
