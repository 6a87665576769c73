#pragma once

#include "core/BlockSettings.h"
#include "core/DryWetMix.h"
#include "core/LevelMeters.h"
#include "core/Limiter.h"
#include "core/LimiterHold.h"
#include "core/MessageThreadPoller.h"
#include "core/PedalStage.h"
#include "core/PhaseAlignStage.h"
#include "state/SlotModel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class PresetManager;

// One plug-in instance: parameters, the signal chain, the two comparison slots,
// the preset manager and the hand-off from audio and host threads to the message thread.
class BrelkTalveAudioProcessor : public juce::AudioProcessor,
                                 public juce::ChangeBroadcaster,
                                 public juce::AsyncUpdater,
                                 public juce::AudioProcessorValueTreeState::Listener,
                                 private juce::AudioProcessorParameter::Listener
{
public:
    static constexpr int numParameters = 14;
    static constexpr int numTrackedParameters = talve::state::SlotModel::numTrackedParameters;

    BrelkTalveAudioProcessor();
    ~BrelkTalveAudioProcessor() override;

    //==============================================================================
    const juce::String getName() const override { return "TALVE"; }

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isMidiEffect() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    void handleAsyncUpdate() override;
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // Tells the host on the next poller tick that the state it saves has changed, so that
    // it marks its session modified. Only for changes made in the editor; any thread.
    void postHostStateChange() noexcept;

    //==============================================================================
    // Slots (A is 0, B is 1; any slot argument above 0 names B). The slot model does the
    // work under its one operation lock; these keep the processor's names for callers.
    talve::state::SlotModel& getSlotModel() noexcept { return slots; }
    const talve::state::SlotModel& getSlotModel() const noexcept { return slots; }

    void captureCurrentState (juce::MemoryBlock& out) { slots.captureCurrentState (out); }
    bool getSlotState (int slot, juce::MemoryBlock& out) { return slots.getSlotState (slot, out); }
    bool setSlotState (int slot, const juce::MemoryBlock& blob) { return slots.setSlotState (slot, blob); }
    void setSlotInfo (int slot, const juce::String& presetKey, bool dirty, bool hasBaseline,
                      const std::vector<float>& baseline)
    {
        slots.setSlotInfo (slot, presetKey, dirty, hasBaseline, baseline);
    }
    void setSlotPreset (int slot, const juce::String& presetKey) { slots.setSlotPreset (slot, presetKey); }
    juce::String getSlotPreset (int slot) const { return slots.getSlotPreset (slot); }
    static bool isValidStateBlob (const void* data, size_t size) { return talve::state::SlotModel::isValidStateBlob (data, size); }
    static bool isValidStateBlob (const juce::MemoryBlock& blob) { return talve::state::SlotModel::isValidStateBlob (blob); }
    void captureSlotBaseline (int slot) { slots.captureSlotBaseline (slot); }
    bool copySlot (int fromSlot, int toSlot) { return slots.copySlot (fromSlot, toSlot); }
    void selectSlotA() { slots.selectSlotA(); }
    void selectSlotB() { slots.selectSlotB(); }
    bool applyStateBlob (const juce::MemoryBlock& blob) { return slots.applyStateBlob (blob); }
    bool applyStateBlobSuppressed (const juce::MemoryBlock& blob) { return slots.applyStateBlobSuppressed (blob); }
    juce::String formatSlotBaseline (int slot) const { return slots.formatSlotBaseline (slot); }

    // The preset manager's callbacks around a preset load.
    void suppressDirtyTracking (int ms) { slots.suppressDirtyTracking (ms); }
    void presetLoaded (const juce::String& presetKey) { slots.presetLoaded (presetKey); }

    // Reads for the editor's refresh: atomics, or one short hold of the key lock.
    bool isSlotAActive() const noexcept { return slots.isSlotAActive(); }
    int getActiveSlot() const noexcept { return slots.getActiveSlot(); }
    int getStateGeneration() const noexcept { return slots.getStateGeneration(); }
    std::array<juce::String, 2> getSlotPresets() const { return slots.getSlotPresets(); }
    bool isSlotDirty (int slot) const noexcept { return slots.isSlotDirty (slot); }
    bool slotHasBaselineValues (int slot) const noexcept { return slots.slotHasBaselineValues (slot); }
    std::array<float, numTrackedParameters> getSlotBaseline (int slot) const noexcept { return slots.getSlotBaseline (slot); }
    juce::uint32 getSlotDirtyMask (int slot) const noexcept { return slots.getSlotDirtyMask (slot); }
    bool areUiShortcutsEnabled() const noexcept { return (uiShortcutsEnabled.load() & 1) != 0; }

    bool isDirtySuppressionActive() const noexcept { return slots.isDirtySuppressionActive(); }

public:
    //==============================================================================
    // How often a processed sub-block came out non-finite and the chain was restarted.
    int getNonFiniteRecoveryCount() const noexcept { return nonFiniteRecoveries; }

    // Called by a block after it has noted whether a state is being applied and before
    // it reads the parameters, so that a test can start an application in between.
    std::function<void()> beforeParameterReadForTests;

    // Called by a block between its reads of the input and output gains and of the other
    // values, so that a test can run a whole application while the block reads.
    std::function<void()> midParameterReadForTests;

    //==============================================================================
private:
    // Holds the message manager's lock from the destructor's first line until the
    // last member is gone: the parameter tree runs a timer of its own that only
    // its destructor stops. Declared first, so it is destroyed last.
    struct TeardownLock
    {
        juce::MessageManager::Lock lock;
        bool locked = false;
        ~TeardownLock()
        {
            if (locked)
                lock.exit();
        }
    } teardownLock;

public:
    juce::AudioProcessorValueTreeState apvts;

    std::array<std::atomic<float>*, numParameters> rawParamValues {};
    bool parametersReady = false;

    // The input and output meters with their timer; the editor reads the LED levels.
    LevelMeters meters { hostIsPlaying, [this]
                         { postRateCheck(); } };
    std::atomic<float>& inputLedLevel = meters.inputLedLevel;
    std::atomic<float>& outputLedLevel = meters.outputLedLevel;

private:
    // Declared after the parameter tree it works on and before the preset manager that uses its lock.
    talve::state::SlotModel slots;

public:
    bool firstPrepareDone = false;
    std::atomic<int> uiShortcutsEnabled { 1 };

    std::atomic<bool> changePending { false }, rateCheckPending { false };

    zuvrik::rt::MessageThreadPoller rtAsync { [this]
                                              { handleAsyncUpdate(); } };

    std::atomic<bool> dirtyRecomputePending { false };

    // Set by changes made in the editor, taken by the poller's next tick.
    std::atomic<bool> hostNoticePending { false };

private:
    using BlockParameters = talve::chain::BlockSettings;

    float readParameter (int index, float fallback) const noexcept;
    BlockParameters readBlockParameters() const noexcept;
    static PedalStage::Settings pedalSettings (const BlockParameters&) noexcept;
    double blockSampleRate() const noexcept;
    void pollPlayHead (int numSamples);
    float findInputPeak (juce::AudioBuffer<float>& buffer, int numChannels) const;
    void setBlockTargets (const BlockParameters&, int numChannels);
    bool anySubBlockRampMoving() const noexcept;
    void settleRamps() noexcept;
    void processSubBlock (juce::AudioBuffer<float>& buffer, int numChannels, int start, int length, bool limiterActive);
    void releaseHeldLimiterMode (int numChannels) noexcept;
    void recoverFromNonFiniteOutput (juce::AudioBuffer<float>& view) noexcept;
    void postChange() noexcept;
    void postRateCheck() noexcept;
    void stopMessageThreadCallbacks();

    // Gestures come from the editor only (hosts automate without them): a gesture that
    // ends on another value than it began with is an edit the host must hear of.
    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int parameterIndex, bool gestureIsStarting) override;
    std::array<std::atomic<float>, numParameters> gestureStartValues {};

    // Signal chain, in signal order (the mix keeps the dry copy from the start).
    int maxBlockSize = 0;
    double preparedRate = 44100.0;
    DryWetMix dryWetMix;
    PedalStage pedal;
    juce::dsp::Gain<float> levelGainStage, outputGainStage;
    float lastInputGainDb = std::numeric_limits<float>::quiet_NaN();
    float lastOutputGainDb = std::numeric_limits<float>::quiet_NaN();
    float lastLevelDb = std::numeric_limits<float>::quiet_NaN();
    float inputGainLinear = 1.0f;

public:
    std::unique_ptr<PresetManager> presetManager;

private:
    Limiter limiter;
    LimiterHold limiterHold;
    BlockParameters settingsInUse {}; // the parameters as last read whole
    BlockParameters applied {};       // what the stages were last given
    PhaseAlignStage phaseAlign;

public:
    std::atomic<bool> hostIsPlaying { false };

private:
    bool prepared = false;

    // Set by a preparation, taken by the next block, which puts the chain's ramps and
    // the limiter's mode at their targets: a state restored before the first block (hosts prepare first
    // when they reopen a project) sounds from its first sample as it will once
    // settled. A restore while audio plays ramps like automation.
    std::atomic<bool> rampSettlePending { false };
    int nonFiniteRecoveries = 0;
    int playHeadPollInterval = 0;
    int playHeadPollCountdown = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrelkTalveAudioProcessor)
};
