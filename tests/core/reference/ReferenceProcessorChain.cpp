/*
 * Runs the whole signal path on a buffer in place. processBlock turns raw parameter values into
 * clamped settings, cleans the input, sets the targets of the stages and then works through the
 * buffer in short pieces. Each piece keeps a dry copy, passes filters and drive, level and output
 * gain, limiter and phase alignment, and is finally blended with that copy. Prepare must run
 * first, since it sizes the dry copy and sets the rate and the ramps.
 */
#include "core/reference/ReferenceProcessorChain.h"

#include "core/Rounding.h"

#include <cmath>

// The order must match RawParam below, whose values index the raw array: "talveDrive" is entry 1,
// as is rawDrive. Insert or move an entry in both places together.
const char* const ReferenceProcessorChain::parameterIds[] = { "inputGain", "talveDrive", "talveSwitch", "talveLevel",
                                                              "outputGain", "bypassOn", "limiterButton", "channelMode",
                                                              "filterButton", "hpfHz", "lpfHz", "wetPolarity",
                                                              "msDelayForPhase", "globalMix" };

namespace
{
enum RawParam
{
    rawInputGain,
    rawDrive,
    rawSwitch,
    rawLevel,
    rawOutputGain,
    rawBypass,
    rawLimiter,
    rawChannelMode,
    rawFilterButton,
    rawHpf,
    rawLpf,
    rawPolarity,
    rawDelay,
    rawMix
};

constexpr float rampSeconds = 0.03f;

bool roundsAboveZero (float v) { return talve::roundAway (v) > 0.0f; }

float finiteOr (float v, float fallback) { return std::isfinite (v) ? v : fallback; }

bool allFinite (const juce::AudioBuffer<float>& buffer, int numChannels, int length) noexcept
{
    // For a finite sample x - x is 0, while for infinity or NaN it is NaN, which sticks in the
    // sum. One comparison at the end thus covers the whole range, and an empty range counts as
    // finite.
    float sum = 0.0f;
    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel);
        for (int i = 0; i < length; ++i)
            sum += samples[i] - samples[i];
    }
    return juce::exactlyEqual (sum, 0.0f);
}
} // namespace

// Non-finite values are replaced before the clamps, so the stages get finite numbers within the
// ranges given here.
ReferenceProcessorChain::BlockParameters ReferenceProcessorChain::read (const RawValues& raw) noexcept
{
    BlockParameters p {};
    p.inputDb = juce::jlimit (-30.0f, 30.0f, finiteOr (raw[rawInputGain], 0.0f));
    p.outputDb = juce::jlimit (-30.0f, 30.0f, finiteOr (raw[rawOutputGain], 0.0f));
    p.levelDb = juce::jlimit (-24.0f, 24.0f, finiteOr (raw[rawLevel], 0.0f));
    p.drive = juce::jlimit (0.0f, 10.0f, finiteOr (raw[rawDrive], 5.0f));
    p.voicing = roundsAboveZero (finiteOr (raw[rawSwitch], 0.0f)) ? 1 : 0;
    // Needs no fallback: a NaN fails the comparison and reads as not bypassed.
    p.bypassed = raw[rawBypass] > 0.5f;
    // The fallback has to come before the cast, because converting NaN or infinity to int is
    // undefined.
    p.limiterMode = juce::jlimit (0, 2, (int) talve::roundAway (finiteOr (raw[rawLimiter], 0.0f)));
    p.dualMono = roundsAboveZero (finiteOr (raw[rawChannelMode], 0.0f));
    p.post = roundsAboveZero (finiteOr (raw[rawFilterButton], 0.0f));
    p.hpfHz = juce::jlimit (0.0f, 20000.0f, finiteOr (raw[rawHpf], 0.0f));
    p.lpfHz = juce::jlimit (10.0f, 20001.0f, finiteOr (raw[rawLpf], 20001.0f));
    p.invert = roundsAboveZero (finiteOr (raw[rawPolarity], 0.0f));
    p.delayMs = juce::jlimit (0.0f, 6.0f, finiteOr (raw[rawDelay], 0.0f));
    p.mix = juce::jlimit (0.0f, 1.0f, finiteOr (raw[rawMix], 100.0f) / 100.0f);
    return p;
}

void ReferenceProcessorChain::prepare (double sampleRate, int blockSize, const RawValues& raw)
{
    const auto p = read (raw);
    const juce::dsp::ProcessSpec spec { sampleRate, (juce::uint32) blockSize, 2 };
    preparedRate = sampleRate;
    maxBlockSize = blockSize;

    // 128 is the longest sub-block processBlock cuts, so storeDry fits without allocating. Raise
    // both together.
    dryBuffer.setSize (2, 128);
    mixRamp.reset (sampleRate, (double) rampSeconds);
    bypassWetRamp.reset (sampleRate, (double) rampSeconds);
    mixRamp.setCurrentAndTargetValue (p.mix);
    bypassWetRamp.setCurrentAndTargetValue (p.bypassed ? 0.0f : 1.0f);

    for (auto* stage : { &driveStagePre, &driveStagePost })
    {
        stage->prepare (spec);
        stage->drive = p.drive;
        stage->voicing = p.voicing;
        stage->reset();
    }
    filterStage.prepare (sampleRate, blockSize, p.hpfHz, p.lpfHz, p.post);

    // The two arrays run in parallel and must keep the same order. Ramp length is set ahead of the
    // gain, so the gain moves to its first value over that time.
    const float gainsDb[] = { p.inputDb, p.levelDb, p.outputDb };
    juce::dsp::Gain<float>* gains[] = { &inputGainStage, &levelGainStage, &outputGainStage };
    for (int i = 0; i < 3; ++i)
    {
        gains[i]->prepare (spec);
        gains[i]->setRampDurationSeconds ((double) rampSeconds);
        gains[i]->setGainDecibels (gainsDb[i]);
    }

    phaseAlign.prepare (spec, p.delayMs, p.invert);
    limiter.prepare (sampleRate, p.limiterMode, p.dualMono);
    limiterHold.prepare (sampleRate, p.limiterMode);
    applied = p;
}

void ReferenceProcessorChain::processBlock (juce::AudioBuffer<float>& buffer, const RawValues& raw)
{
    const auto n = buffer.getNumSamples();
    // Channels beyond the second are left as they came in.
    const auto ch = juce::jmin (buffer.getNumChannels(), 2);
    juce::ScopedNoDenormals noDenormals;
    const auto p = read (raw);

    // The quick check covers the buffer first; the search for single bad samples runs only if it
    // fails. Cleaning here also keeps the dry copy finite.
    if (! allFinite (buffer, ch, n))
        for (int channel = 0; channel < ch; ++channel)
            for (auto *s = buffer.getWritePointer (channel), *end = s + n; s != end; ++s)
                if (! std::isfinite (*s))
                    *s = 0.0f;

    setBlockTargets (limiterHold.order (p, applied, limiter.isFullyOn(), false), ch);

    // Read once, after the targets are set, so a fade-in starting in this block counts. A fade-out
    // that ends partway still goes through process for the rest of the block.
    const auto limiterActive = limiter.isActive();
    // Also read after the targets, so that a change arriving with this block already selects the
    // short pieces.
    const auto moving = mixRamp.isSmoothing() || bypassWetRamp.isSmoothing() || filterStage.isRampMoving()
                        || phaseAlign.isRampMoving() || limiter.isRampMoving();
    // Without a prepared size the buffer's own length is the limit. For a buffer that is not empty
    // the piece length stays above zero, and the loop advances.
    const auto limit = maxBlockSize > 0 ? maxBlockSize : n;
    auto subBlock = juce::jmin (moving ? 32 : 128, limit);

    const auto held = limiterHold.heldSamples();
    // A hold that ends inside this block splits it at that sample; otherwise releaseAt is n, which
    // `start` does not reach inside the loop. With held = 100, n = 256 and pieces of 128, the
    // first piece is cut to 0..100, then steps of 32 follow and the last covers 228..256.
    const auto releaseAt = held > 0 && held < n ? held : n;
    for (int start = 0; start < n;)
    {
        if (start == releaseAt)
        {
            // `applied` is updated along with the limiter, so that the next block's order call
            // sees the mode actually in force. The pieces get shorter because the fade-out starts
            // here.
            applied.limiterMode = 0;
            limiter.setMode (preparedRate, 0, applied.dualMono, ch);
            subBlock = juce::jmin (32, limit);
        }
        const auto end = juce::jmin (start + subBlock, start < releaseAt ? releaseAt : n);
        processSubBlock (buffer, ch, start, end - start, limiterActive);
        start = end;
    }

    // Comes after the loop, as the split above relies on the count at the start of the block.
    limiterHold.advance (n);
}

void ReferenceProcessorChain::setBlockTargets (const BlockParameters& p, int numChannels)
{
    // The conversion from decibels is done only when the value has changed; the same holds for
    // output and level further down.
    if (! juce::exactlyEqual (p.inputDb, lastInputGainDb))
    {
        inputGainStage.setGainDecibels (p.inputDb);
        lastInputGainDb = p.inputDb;
    }

    mixRamp.setTargetValue (p.mix);
    bypassWetRamp.setTargetValue (p.bypassed ? 0.0f : 1.0f);
    limiter.setMode (preparedRate, p.limiterMode, p.dualMono, numChannels);

    filterStage.setPlacement (p.post, driveStagePre, driveStagePost);
    filterStage.updateFilterTargets ((float) preparedRate, p.hpfHz, p.lpfHz);
    // Both stages get the settings, whichever placement is chosen.
    for (auto* stage : { &driveStagePre, &driveStagePost })
    {
        stage->drive = p.drive;
        stage->voicing = p.voicing;
    }

    phaseAlign.setTargets (preparedRate, p.delayMs, p.invert);

    if (! juce::exactlyEqual (p.outputDb, lastOutputGainDb))
    {
        outputGainStage.setGainDecibels (p.outputDb);
        lastOutputGainDb = p.outputDb;
    }

    if (! juce::exactlyEqual (p.levelDb, lastLevelDb))
    {
        levelGainStage.setGainDecibels (p.levelDb);
        lastLevelDb = p.levelDb;
    }
}

void ReferenceProcessorChain::processSubBlock (juce::AudioBuffer<float>& buffer, int numChannels, int start, int length,
                                               bool limiterActive)
{
    // Refers to the caller's samples without copying them, so what the stages write lands directly
    // in the buffer.
    juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), numChannels, start, length);
    juce::dsp::AudioBlock<float> block (view);

    // Must come before the stages, which overwrite the block. Input gain is applied inside the
    // filter stage, so the dry copy does not contain it.
    storeDry (view, numChannels, length);
    filterStage.process (block, inputGainStage, driveStagePre, driveStagePost);

    levelGainStage.process (juce::dsp::ProcessContextReplacing<float> (block));
    outputGainStage.process (juce::dsp::ProcessContextReplacing<float> (block));

    if (limiterActive)
        limiter.process (block);
    else
        limiter.skip (length);

    phaseAlign.process (block);

    // One bad value would keep circulating in recursive filters and in the delay line, so the
    // piece is silenced and their state cleared. The dry share survives: at a mix of 0.5 the
    // output is half the dry signal.
    if (! allFinite (view, numChannels, length))
    {
        view.clear();
        filterStage.resetPreFilters();
        filterStage.resetPostFilters();
        driveStagePre.reset();
        driveStagePost.reset();
        limiter.resetGains();
        phaseAlign.resetDelay();
    }

    mix (view, numChannels, length);
}

void ReferenceProcessorChain::storeDry (const juce::AudioBuffer<float>& view, int numChannels, int length) noexcept
{
    for (int channel = 0; channel < numChannels; ++channel)
        dryBuffer.copyFrom (channel, 0, view, channel, 0, length);
}

void ReferenceProcessorChain::mix (juce::AudioBuffer<float>& view, int numChannels, int length) noexcept
{
    if (mixRamp.isSmoothing() || bypassWetRamp.isSmoothing())
    {
        float* outs[2] {};
        const float* drys[2] {};
        for (int channel = 0; channel < numChannels; ++channel)
        {
            outs[channel] = view.getWritePointer (channel);
            drys[channel] = dryBuffer.getReadPointer (channel);
        }

        for (int i = 0; i < length; ++i)
        {
            // Mix and bypass multiply into one wet share: a mix of 0.5 with bypass halfway gives
            // 0.25, which turns dry 0.2 and wet 0.6 into 0.3. The ramps advance once per sample,
            // outside the channel loop, or a second channel would double their speed.
            const auto w = juce::jlimit (0.0f, 1.0f,
                                         juce::jlimit (0.0f, 1.0f, mixRamp.getNextValue())
                                             * juce::jlimit (0.0f, 1.0f, bypassWetRamp.getNextValue()));
            for (int channel = 0; channel < numChannels; ++channel)
            {
                const auto d = drys[channel][i];
                outs[channel][i] = w > 0.0f ? d + (outs[channel][i] - d) * w : d;
            }
        }
        // Returning here keeps the skips below from advancing the ramps a second time.
        return;
    }

    mixRamp.skip (length);
    bypassWetRamp.skip (length);
    const auto w = juce::jlimit (0.0f, 1.0f, mixRamp.getCurrentValue() * bypassWetRamp.getCurrentValue());

    for (int channel = 0; channel < numChannels; ++channel)
    {
        auto* out = view.getWritePointer (channel);
        const auto* dry = dryBuffer.getReadPointer (channel);

        // At w = 0 the dry signal is copied exactly, and at w = 1 neither branch runs, which
        // leaves the wet signal free of rounding.
        if (w <= 0.0f)
            juce::FloatVectorOperations::copy (out, dry, length);
        else if (w < 1.0f)
            for (int i = 0; i < length; ++i)
                out[i] = dry[i] + (out[i] - dry[i]) * w;
    }
}
