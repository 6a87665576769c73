/*
 * Turns block peaks into input and output envelopes that jump up at once and fall exponentially,
 * and derives an LED brightness from each. While blocks arrive, finishBlock does this work; when
 * they stop, timerCallback continues the fall from the same atomics until both envelopes are
 * silent. The metersActive flag links the two sides: finishBlock sets it, the timer clears it, and
 * each change requests a rate check so that updateTimerRate can start or stop the timer.
 */
#include "core/LevelMeters.h"

#include <cmath>

namespace
{
// This is -100 dB, below the -80 dB at which the LEDs go dark, so clearing the meters at this
// level causes no visible jump.
constexpr float meterSilence = 0.00001f;

float peakOf (const juce::AudioBuffer<float>& buffer)
{
    float peak = 0.0f;
    if (buffer.hasBeenCleared())
        return peak;

    for (int channel = 0; channel < juce::jmin (buffer.getNumChannels(), 2); ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel);
        const auto range = juce::FloatVectorOperations::findMinAndMax (samples, buffer.getNumSamples());
        // The larger distance from zero wins: a range of -0.8 to 0.5 gives 0.8.
        auto channelPeak = juce::jmax (std::abs (range.getStart()), std::abs (range.getEnd()));

        // An infinite or NaN result would hide the rest of the channel, so a slower scan takes the
        // peak of the finite samples: 0.3, infinity and -0.6 give 0.6.
        if (! std::isfinite (channelPeak))
        {
            channelPeak = 0.0f;
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (std::isfinite (samples[i]))
                    channelPeak = juce::jmax (channelPeak, std::abs (samples[i]));
        }

        peak = juce::jmax (peak, channelPeak);
    }
    return peak;
}
} // namespace

LevelMeters::LevelMeters (std::atomic<bool>& playing, std::function<void()> rateCheck)
    : hostIsPlaying (playing), requestRateCheck (std::move (rateCheck))
{
    // Starting at now rather than 0 keeps the first timer tick from seeing a huge gap and taking
    // the audio for stopped.
    lastAudioBlockTime = nowSeconds();
    lastMeterTickTime = nowSeconds();
}

LevelMeters::~LevelMeters()
{
    // The callback uses this object's members, so the timer has to stop before they are destroyed.
    stopTimer();
}

//==============================================================================
float LevelMeters::meterDecayCoefficient (double sampleRate, int numSamples)
{
    // A coefficient of 1 means no fall, as no usable time has passed.
    if (sampleRate <= 1.0 || numSamples <= 0)
        return 1.0f;

    if (! juce::exactlyEqual (sampleRate, meterCacheSampleRate) || numSamples != meterCacheBlockSize)
    {
        meterCacheSampleRate = sampleRate;
        meterCacheBlockSize = numSamples;
        // The time constant is 0.1 s: 480 samples at 48000 Hz last 0.01 s and give exp(-0.1),
        // about 0.905. The input and output meters share the cached value within a block.
        meterCacheCoefficient = (float) std::exp (-((double) numSamples / sampleRate) / (double) 0.1f);
    }

    return meterCacheCoefficient;
}

void LevelMeters::updateMeterEnvelope (float& envelope, float& ledLevel, float peak, float coefficient)
{
    if (! std::isfinite (peak) || peak < 0.0f)
        peak = 0.0f;

    // Falls towards the new peak, not towards zero: from 0.8 with peak 0.2 and coefficient 0.905
    // it goes to 0.743. A NaN envelope fails the comparison and is replaced by the peak.
    envelope = envelope > peak ? coefficient * envelope + (1.0f - coefficient) * peak : peak;
    ledLevel = ledLevelFromEnvelope (envelope);
}

float LevelMeters::ledLevelFromEnvelope (float envelope)
{
    // The floor of 0.0000001 keeps log10 away from zero.
    const auto d = 20.0f * std::log10 (juce::jmax (envelope, 0.0000001f));
    if (d <= -80.0f)
        return 0.0f;

    const auto m = juce::jmin (d, 0.0f);
    // Two straight lines meet at -24 dB with brightness 0.5: lo covers -80 to -24 dB and hi -24 to
    // 0 dB. The smoothstep s moves from one to the other between -30 and -18 dB, which rounds off
    // the corner. So -52 dB gives 0.25 and -12 dB gives 0.75.
    const auto lo = (m + 80.0f) / 56.0f * 0.5f;
    const auto hi = (m + 24.0f) / 24.0f * 0.5f + 0.5f;
    const auto u = juce::jlimit (0.0f, 1.0f, (m + 30.0f) / 12.0f);
    const auto s = u * u * (3.0f - 2.0f * u);

    auto v = lo + (hi - lo) * s;
    v = std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v) : 0.0f;
    return v < 0.0005f ? 0.0f : v;
}

void LevelMeters::reset()
{
    // metersActive is left as it is; if set, the timer clears it after 0.05 s without a block.
    inputEnvelope = outputEnvelope = inputLedLevel = outputLedLevel = 0.0f;
    lastAudioBlockTime = lastMeterTickTime = nowSeconds();
}

void LevelMeters::updateOutputMeter (const juce::AudioBuffer<float>& buffer, double sampleRate)
{
    auto envelope = outputEnvelope.load();
    auto led = outputLedLevel.load();
    updateMeterEnvelope (envelope, led, peakOf (buffer), meterDecayCoefficient (sampleRate, buffer.getNumSamples()));
    outputEnvelope = envelope;
    outputLedLevel = led;
}

void LevelMeters::finishBlock (const juce::AudioBuffer<float>& buffer, float inputPeak, double sampleRate)
{
    auto envelope = inputEnvelope.load();
    auto led = inputLedLevel.load();
    updateMeterEnvelope (envelope, led, inputPeak, meterDecayCoefficient (sampleRate, buffer.getNumSamples()));
    inputEnvelope = envelope;
    inputLedLevel = led;

    updateOutputMeter (buffer, sampleRate);

    if (inputEnvelope.load() > meterSilence || outputEnvelope.load() > meterSilence)
    {
        bool expected = false;
        // The exchange succeeds just for the block that turns the flag on, so later blocks do not
        // repeat the request.
        if (metersActive.compare_exchange_strong (expected, true))
            requestRateCheck();
    }

    lastAudioBlockTime = nowSeconds();
}

//==============================================================================
void LevelMeters::timerCallback()
{
    const auto now = nowSeconds();
    const auto gap = now - lastAudioBlockTime.load();

    if (gap >= 0.2)
        hostIsPlaying = false;

    // Blocks are still arriving and do the falling themselves. Moving the tick time along means
    // that the first fade step later covers one tick, not the whole time the audio played.
    if (gap < 0.05)
    {
        lastMeterTickTime = now;
    }
    else
    {
        const auto lastTick = lastMeterTickTime.load();
        const auto dt = lastTick > 0.0 ? now - lastTick : 1.0 / 60.0;
        lastMeterTickTime = now;
        // A tick of 1/30 s gives about 0.80. The cap at 0.15 s limits a late tick to a factor of
        // about 0.37, and a clock that went backwards changes nothing.
        const auto g = dt < 0.0 ? 1.0f : (float) std::exp (-juce::jmin (dt, 0.15) / 0.15);

        inputEnvelope = inputEnvelope.load() * g;
        outputEnvelope = outputEnvelope.load() * g;
        inputLedLevel = ledLevelFromEnvelope (inputEnvelope.load());
        outputLedLevel = ledLevelFromEnvelope (outputEnvelope.load());

        if (inputEnvelope.load() < meterSilence && outputEnvelope.load() < meterSilence)
        {
            inputEnvelope = outputEnvelope = inputLedLevel = outputLedLevel = 0.0f;
            metersActive = false;
            requestRateCheck();
        }
    }

    updateTimerRate();
}

void LevelMeters::updateTimerRate()
{
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;

    const auto wanted = metersActive.load() ? 30 : 0;

    if (wanted == 30)
    {
        // Starting a running timer again would restart its countdown, so it is left alone when
        // already at 30 Hz. isTimerRunning is checked too because stopTimer is public and does not
        // update timerRateHz.
        if (! (isTimerRunning() && timerRateHz == 30))
            startTimerHz (30);
    }
    else if (isTimerRunning())
    {
        stopTimer();
    }

    timerRateHz = wanted;
}
