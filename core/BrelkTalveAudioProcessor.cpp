#include "core/BrelkTalveAudioProcessor.h"

#include "core/ChainConstants.h"
#include "core/HeldGain.h"
#include "core/ParameterLayout.h"
#include "core/Rounding.h"
#include "state/HostState.h"
#include "state/PresetManager.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace
{
namespace id = talve::params::id;

// Order of rawParamValues.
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

const char* const rawParamIDs[] = { id::inputGain, id::talveDrive, id::talveSwitch, id::talveLevel,
                                    id::outputGain, id::bypassOn, id::limiterButton, id::channelMode,
                                    id::filterButton, id::hpfHz, id::lpfHz, id::wetPolarity,
                                    id::msDelayForPhase, id::globalMix };

// Slot change tracking, in bit order.
const char* const trackedIDs[] = { id::inputGain, id::talveDrive, id::talveSwitch, id::talveLevel,
                                   id::outputGain, id::limiterButton, id::channelMode, id::hpfHz,
                                   id::lpfHz, id::filterButton, id::wetPolarity, id::msDelayForPhase,
                                   id::globalMix };

juce::StringArray trackedParameterIDs() { return juce::StringArray (trackedIDs, (int) std::size (trackedIDs)); }

constexpr double lowestRate = 8000.0;
constexpr double fallbackRate = 44100.0;

bool roundsAboveZero (float v) { return talve::roundAway (v) > 0.0f; }

juce::AudioBuffer<float> channelView (juce::AudioBuffer<float>& buffer, int numChannels, int start, int length)
{
    return { buffer.getArrayOfWritePointers(), numChannels, start, length };
}

// A float is infinite or NaN exactly when its exponent bits are all set. Tested on
// the bits, the loop has no chain of float additions and vectorises.
bool allFinite (const juce::AudioBuffer<float>& buffer, int numChannels, int length) noexcept
{
    constexpr std::uint32_t exponentBits = 0x7f800000u;
    std::uint32_t nonFinite = 0;
    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel);
        for (int i = 0; i < length; ++i)
        {
            std::uint32_t bits;
            std::memcpy (&bits, samples + i, sizeof bits);
            nonFinite |= (bits & exponentBits) == exponentBits ? 1u : 0u;
        }
    }
    return nonFinite == 0;
}
} // namespace

//==============================================================================
BrelkTalveAudioProcessor::BrelkTalveAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "TALVEParamsV1", talve::params::createParameterLayout()),
      slots (apvts, trackedParameterIDs(), { [this]
                                             { postChange(); },
                                             [this]
                                             { postRateCheck(); } })
{
    apvts.state.setProperty ("filterOffSentinelsVersion", 1, nullptr);

    bool allFound = true;
    for (size_t i = 0; i < rawParamValues.size(); ++i)
    {
        rawParamValues[i] = apvts.getRawParameterValue (rawParamIDs[i]);
        allFound = allFound && rawParamValues[i] != nullptr;
    }
    parametersReady = allFound;

    for (auto& paramID : slots.getTrackedParameterIDs())
        apvts.addParameterListener (paramID, this);

    for (auto* param : getParameters())
        param->addListener (this);

    // JUCE's listener list sizes its iterator storage on its first call, on
    // whichever thread makes it; make that call here rather than on the audio thread
    // when a host first automates the parameter.
    for (auto* param : slots.getTrackedParameters())
        if (param != nullptr)
            param->sendValueChangedMessageToListeners (param->getValue());

    presetManager = std::make_unique<PresetManager> (
        apvts, "TALVE", &slots.applyingStateFlag(),
        [this] (int ms)
        { suppressDirtyTracking (ms); },
        [this] (const juce::String& presetKey)
        { presetLoaded (presetKey); },
        &slots.getOperationLock());

    meters.reset();

    rtAsync.startTimer (16);
    postRateCheck();
}

BrelkTalveAudioProcessor::~BrelkTalveAudioProcessor()
{
    stopMessageThreadCallbacks();

    for (auto* param : getParameters())
        param->removeListener (this);

    for (auto& paramID : slots.getTrackedParameterIDs())
        if (paramID.isNotEmpty())
            apvts.removeParameterListener (paramID, this);
}

// JUCE calls a timer with its timer lock released, so a timer stopped on another
// thread can still be called once, during or after this object's destruction.
// Holding the message manager's lock waits out a callback in flight and keeps new
// ones from starting while the timers stop, the pending calls are dropped and the
// members (the parameter tree's own timer among them) go.
void BrelkTalveAudioProcessor::stopMessageThreadCallbacks()
{
    auto stopAll = [this]
    {
        rtAsync.stopTimer();
        rtAsync.clearPending();
        meters.stopTimer();
        cancelPendingUpdate();
        removeAllChangeListeners();
        dispatchPendingMessages(); // with no listener left, this only drops a pending change message
    };

    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || messageManager->currentThreadHasLockedMessageManager())
    {
        stopAll();
        return;
    }

    // The try only fails once the message loop has stopped, when nothing can call back.
    teardownLock.locked = teardownLock.lock.tryEnter();
    stopAll();
}

bool BrelkTalveAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    if (layouts.outputBuses.isEmpty())
        return false;

    const auto output = layouts.getMainOutputChannelSet();
    const auto n = output.size();

    if (n == 0 || n > 2)
        return false;

    const auto input = layouts.inputBuses.isEmpty() ? juce::AudioChannelSet() : layouts.getMainInputChannelSet();
    return input == output;
}

//==============================================================================
void BrelkTalveAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    talve::state::HostState (slots, uiShortcutsEnabled).write (destData);
}

void BrelkTalveAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    talve::state::HostState (slots, uiShortcutsEnabled).read (data, sizeInBytes);
}

//==============================================================================
void BrelkTalveAudioProcessor::postRateCheck() noexcept
{
    rateCheckPending.store (true);
    rtAsync.request();
}

//==============================================================================
double BrelkTalveAudioProcessor::blockSampleRate() const noexcept
{
    return preparedRate;
}

float BrelkTalveAudioProcessor::readParameter (int index, float fallback) const noexcept
{
    auto* raw = rawParamValues[(size_t) index];
    if (raw == nullptr)
        return fallback;

    const auto value = raw->load (std::memory_order_relaxed);
    return std::isfinite (value) ? value : fallback;
}

BrelkTalveAudioProcessor::BlockParameters BrelkTalveAudioProcessor::readBlockParameters() const noexcept
{
    BlockParameters p {};
    p.inputDb = juce::jlimit (-30.0f, 30.0f, readParameter (rawInputGain, 0.0f));
    p.outputDb = juce::jlimit (-30.0f, 30.0f, readParameter (rawOutputGain, 0.0f));
    if (midParameterReadForTests != nullptr)
        midParameterReadForTests();
    p.levelDb = juce::jlimit (-24.0f, 24.0f, readParameter (rawLevel, 0.0f));
    p.drive = juce::jlimit (0.0f, 10.0f, readParameter (rawDrive, 5.0f));
    p.voicing = roundsAboveZero (readParameter (rawSwitch, 0.0f)) ? 1 : 0;

    auto* bypass = rawParamValues[rawBypass];
    p.bypassed = bypass != nullptr && bypass->load (std::memory_order_relaxed) > 0.5f;

    p.limiterMode = juce::jlimit (0, 2, (int) talve::roundAway (readParameter (rawLimiter, 0.0f)));
    p.dualMono = roundsAboveZero (readParameter (rawChannelMode, 0.0f));
    p.post = roundsAboveZero (readParameter (rawFilterButton, 0.0f));
    p.hpfHz = juce::jlimit (0.0f, 20000.0f, readParameter (rawHpf, talve::params::hpfOff));
    p.lpfHz = juce::jlimit (10.0f, 20001.0f, readParameter (rawLpf, talve::params::lpfOff));
    p.invert = roundsAboveZero (readParameter (rawPolarity, 0.0f));
    p.delayMs = juce::jlimit (0.0f, 6.0f, readParameter (rawDelay, 0.0f));
    p.mix = juce::jlimit (0.0f, 1.0f, readParameter (rawMix, 100.0f) / 100.0f);
    return p;
}

PedalStage::Settings BrelkTalveAudioProcessor::pedalSettings (const BlockParameters& p) noexcept
{
    return { p.drive, p.voicing, p.post, p.hpfHz, p.lpfHz };
}

//==============================================================================
void BrelkTalveAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    prepared = false;
    auto rate = std::isfinite (sampleRate) ? sampleRate : fallbackRate;
    const auto blockLength = maximumExpectedSamplesPerBlock > 0 ? maximumExpectedSamplesPerBlock : 64;

    if (! parametersReady)
        return;

    if (! firstPrepareDone)
    {
        slots.fillEmptyInactiveSlot();
        firstPrepareDone = true;
    }

    meters.reset();

    if (rate < lowestRate)
        rate = fallbackRate;
    preparedRate = rate;

    const auto pollInterval = std::round (0.05 * rate);
    playHeadPollInterval = std::isfinite (pollInterval) && pollInterval >= 1.0 ? juce::jmax (64, (int) pollInterval) : 64;
    playHeadPollCountdown = 0;

    const auto p = readBlockParameters();
    const juce::dsp::ProcessSpec spec { rate, (juce::uint32) blockLength, 2 };

    maxBlockSize = blockLength;
    dryWetMix.prepare (rate, p.mix, p.bypassed);
    pedal.prepare (spec, p.inputDb, pedalSettings (p));

    const float gainsDb[] = { p.levelDb, p.outputDb };
    juce::dsp::Gain<float>* gains[] = { &levelGainStage, &outputGainStage };
    for (int i = 0; i < 2; ++i)
    {
        gains[i]->prepare (spec);
        gains[i]->setRampDurationSeconds ((double) talve::chain::rampSeconds);
        gains[i]->setGainDecibels (gainsDb[i]);
    }

    phaseAlign.prepare (spec, p.delayMs, p.invert);
    limiter.prepare (rate, p.limiterMode, p.dualMono);
    limiterHold.prepare (rate, p.limiterMode);
    settingsInUse = p;
    applied = p;

    rampSettlePending.store (true);
    prepared = true;
}

void BrelkTalveAudioProcessor::releaseResources()
{
    rtAsync.clearPending();
    cancelPendingUpdate();
    changePending = false;
    rateCheckPending = false;
    prepared = false;

    // An edit the host has not heard of yet is still news after the release.
    if (hostNoticePending.load())
        rtAsync.request();
}

//==============================================================================
void BrelkTalveAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    const auto n = buffer.getNumSamples();
    const auto c = buffer.getNumChannels();

    if (! prepared || n <= 0 || c <= 0)
    {
        buffer.clear();
        return;
    }

    juce::ScopedNoDenormals noDenormals;
    const auto ch = juce::jmin (c, 2);

    pollPlayHead (n);

    // A block reads one whole state: while a state is being applied its values arrive
    // one by one, so when an application ran at any time during the reads the chain
    // goes on with the settings in use, and a pending settle waits for the whole state.
    const auto& applying = slots.applyingStateFlag();
    const auto ticket = applying.begin();
    if (beforeParameterReadForTests != nullptr)
        beforeParameterReadForTests();
    const auto read = readBlockParameters();
    const auto whole = applying.unchangedSince (ticket);
    if (whole)
        settingsInUse = read;
    const auto settle = whole && rampSettlePending.exchange (false);

    auto inputPeak = findInputPeak (buffer, ch);

    // A hot setting must not be heard unlimited on its way to or from an unlimited
    // one, as when a restore or automation switches the limiter and the gains.
    setBlockTargets (limiterHold.order (settingsInUse, applied, limiter.isFullyOn(), settle), ch);
    inputPeak *= inputGainLinear;

    if (settle)
        settleRamps();

    const auto limiterActive = limiter.isActive();
    const auto subBlockLimit = maxBlockSize > 0 ? maxBlockSize : n;
    auto subBlock = juce::jmin (anySubBlockRampMoving() ? talve::chain::movingSubBlock : talve::chain::maxSubBlock, subBlockLimit);

    // A limiter mode held past a switch to "Off" gives way at the sample its hold ends.
    const auto held = limiterHold.heldSamples();
    const auto releaseAt = held > 0 && held < n ? held : n;

    for (int start = 0; start < n;)
    {
        if (start == releaseAt)
        {
            releaseHeldLimiterMode (ch);
            subBlock = juce::jmin ((int) talve::chain::movingSubBlock, subBlockLimit);
        }

        const auto end = juce::jmin (start + subBlock, start < releaseAt ? releaseAt : n);
        processSubBlock (buffer, ch, start, end - start, limiterActive);
        start = end;
    }

    limiterHold.advance (n);
    meters.finishBlock (buffer, inputPeak, blockSampleRate());
}

void BrelkTalveAudioProcessor::pollPlayHead (int numSamples)
{
    if (playHeadPollInterval <= 0)
        return;

    playHeadPollCountdown -= numSamples;
    if (playHeadPollCountdown > 0)
        return;

    playHeadPollCountdown += playHeadPollInterval;
    if (playHeadPollCountdown < 0)
        playHeadPollCountdown = playHeadPollInterval;

    bool playing = false;
    if (auto* host = getPlayHead())
        if (auto position = host->getPosition())
            playing = position->getIsPlaying() || position->getIsRecording();

    hostIsPlaying = playing;
}

float BrelkTalveAudioProcessor::findInputPeak (juce::AudioBuffer<float>& buffer, int numChannels) const
{
    if (buffer.hasBeenCleared())
    {
        buffer.setNotClear();
        return 0.0f;
    }

    // findMinAndMax skips NaN, so finiteness is checked on its own.
    const auto n = buffer.getNumSamples();
    if (! allFinite (buffer, numChannels, n))
        for (int channel = 0; channel < numChannels; ++channel)
            for (auto *s = buffer.getWritePointer (channel), *end = s + n; s != end; ++s)
                if (! std::isfinite (*s))
                    *s = 0.0f;

    float peak = 0.0f;
    for (int channel = 0; channel < numChannels; ++channel)
    {
        const auto range = juce::FloatVectorOperations::findMinAndMax (buffer.getReadPointer (channel), n);
        peak = juce::jmax (peak, std::abs (range.getStart()), std::abs (range.getEnd()));
    }

    buffer.setNotClear();
    return peak;
}

void BrelkTalveAudioProcessor::setBlockTargets (const BlockParameters& p, int numChannels)
{
    const auto rate = blockSampleRate();

    if (! juce::exactlyEqual (p.inputDb, lastInputGainDb))
    {
        pedal.setInputGainDecibels (p.inputDb);
        lastInputGainDb = p.inputDb;
        inputGainLinear = juce::Decibels::decibelsToGain (p.inputDb);
    }

    dryWetMix.setTargets (p.mix, p.bypassed);
    limiter.setMode (rate, p.limiterMode, p.dualMono, numChannels);
    pedal.setTargets (rate, pedalSettings (p));
    phaseAlign.setTargets (rate, p.delayMs, p.invert);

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

// The gains and the polarity keep their ramps: after creation they fade the
// processed path in from silence.
void BrelkTalveAudioProcessor::settleRamps() noexcept
{
    dryWetMix.settleRamps();
    limiter.settleRamps();
    pedal.settleRamps();
    phaseAlign.settleDelay();
}

bool BrelkTalveAudioProcessor::anySubBlockRampMoving() const noexcept
{
    return dryWetMix.isRampMoving() || pedal.isRampMoving() || phaseAlign.isRampMoving() || limiter.isRampMoving();
}

void BrelkTalveAudioProcessor::processSubBlock (juce::AudioBuffer<float>& buffer, int numChannels, int start,
                                                int length, bool limiterActive)
{
    auto view = channelView (buffer, numChannels, start, length);
    juce::dsp::AudioBlock<float> block (view);

    dryWetMix.storeDry (view, numChannels, length);
    pedal.process (block);

    talve::dsp::applyGain (levelGainStage, block);
    talve::dsp::applyGain (outputGainStage, block);

    if (limiterActive)
        limiter.process (block);
    else
        limiter.skip (length);

    phaseAlign.process (block);

    if (! allFinite (view, numChannels, length))
        recoverFromNonFiniteOutput (view);

    dryWetMix.mix (view, numChannels, length);
}

void BrelkTalveAudioProcessor::releaseHeldLimiterMode (int numChannels) noexcept
{
    applied.limiterMode = 0;
    limiter.setMode (blockSampleRate(), 0, applied.dualMono, numChannels);
}

// A processed path that blew up would otherwise stay non-finite for good and
// reach the output even at mix 0; silence the sub-block and start the chain clean.
void BrelkTalveAudioProcessor::recoverFromNonFiniteOutput (juce::AudioBuffer<float>& view) noexcept
{
    ++nonFiniteRecoveries;
    view.clear();
    pedal.reset();
    limiter.resetGains();
    phaseAlign.resetDelay();
}
