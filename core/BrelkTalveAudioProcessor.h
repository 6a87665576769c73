#pragma once

#include "core/DryWetMix.h"
#include "core/LevelMeters.h"
#include "core/Limiter.h"
#include "core/MessageThreadPoller.h"
#include "core/PedalStage.h"
#include "core/PhaseAlignStage.h"
#include "state/SlotFormat.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_dsp/juce_dsp.h>

#include <array>
#include <atomic>
#include <memory>
#include <vector>

class PresetManager;

// One plug-in instance: parameters, the signal chain, the two comparison slots,
// the preset manager and the hand-off from audio and host threads to the message thread.
class BrelkTalveAudioProcessor : public juce::AudioProcessor,
                                 public juce::ChangeBroadcaster,
                                 public juce::AsyncUpdater,
                                 public juce::AudioProcessorValueTreeState::Listener
{
public:
    static constexpr int numParameters = 14;
    static constexpr int numTrackedParameters = 13;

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

    //==============================================================================
    // Slots (A is 0, B is 1; any slot argument above 0 names B)
    void captureCurrentState (juce::MemoryBlock& out);
    bool getSlotState (int slot, juce::MemoryBlock& out);
    bool setSlotState (int slot, const juce::MemoryBlock& blob);
    void setSlotInfo (int slot, const juce::String& presetKey, bool dirty, bool hasBaseline,
                      const std::vector<float>& baseline);
    void setSlotPreset (int slot, const juce::String& presetKey);
    juce::String getSlotPreset (int slot) const;
    static bool isValidStateBlob (const void* data, size_t size);
    static bool isValidStateBlob (const juce::MemoryBlock& blob) { return isValidStateBlob (blob.getData(), blob.getSize()); }
    void captureSlotBaseline (int slot);
    bool copySlot (int fromSlot, int toSlot);
    void selectSlotA();
    void selectSlotB();
    bool applyStateBlob (const juce::MemoryBlock& blob);
    bool applyStateBlobSuppressed (const juce::MemoryBlock& blob);
    juce::String formatSlotBaseline (int slot) const;

    // The preset manager's callbacks around a preset load.
    void suppressDirtyTracking (int ms);
    void presetLoaded (const juce::String& presetKey);

    // One slot as read from a host state blob.
    struct SlotRestoreResult
    {
        juce::MemoryBlock state;
        juce::String presetKey;
        std::array<float, numTrackedParameters> baseline {};
        juce::uint32 mask = 0;
        bool dirty = false;
        bool ok = false;
    };
    SlotRestoreResult restoreSlotFromStateXml (int slot, const juce::XmlElement& root);

    // Reads for the editor's refresh: atomics, or one short hold of the key lock.
    bool isSlotAActive() const noexcept { return isStateA.load(); }
    int getActiveSlot() const noexcept { return activeSlot(); }
    int getStateGeneration() const noexcept { return stateGeneration.load(); }
    std::array<juce::String, 2> getSlotPresets() const;
    bool isSlotDirty (int slot) const noexcept { return slotDirty[(size_t) slotIndex (slot)].load(); }
    bool slotHasBaselineValues (int slot) const noexcept { return slotHasBaseline[(size_t) slotIndex (slot)].load(); }
    std::array<float, numTrackedParameters> getSlotBaseline (int slot) const noexcept;
    juce::uint32 getSlotDirtyMask (int slot) const noexcept { return slotDirtyMask[(size_t) slotIndex (slot)].load(); }
    bool areUiShortcutsEnabled() const noexcept { return (uiShortcutsEnabled.load() & 1) != 0; }

    // Slot switches, copies, pastes, preset loads and the host's saves and restores run one
    // at a time: hosts save on their own thread while the editor switches slots, and a save
    // in the middle of a switch would store one slot's values in the other. Recursive, as
    // the operations call each other. Never taken on the audio thread or by the listener.
    juce::CriticalSection slotOperationLock;

    // Suppression windows never last longer than this, so an expired one cannot read as open again soon.
    static constexpr int maxSuppressWindowMs = 10000;
    bool isDirtySuppressionActive() const noexcept;

private:
    static int slotIndex (int slot) noexcept { return slot > 0 ? 1 : 0; }
    int activeSlot() const noexcept { return isStateA.load() ? 0 : 1; }
    bool selectSlot (int slot);
    bool applyStateTree (juce::ValueTree tree, bool suppressed);
    void extendSuppressWindow (int ms) noexcept;
    juce::uint32 liveMaskAgainstBaseline (int slot) const noexcept;
    void storeSlotMask (int slot, juce::uint32 mask) noexcept;
    void postChange() noexcept;

public:
    //==============================================================================
    // How often a processed sub-block came out non-finite and the chain was restarted.
    int getNonFiniteRecoveryCount() const noexcept { return nonFiniteRecoveries; }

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

    // Slots
    juce::SpinLock slotStateLock;
    std::array<juce::MemoryBlock, 2> slotStateBlob;
    std::atomic<bool> isStateA { true };
    std::atomic<bool> isApplyingState { false };
    std::atomic<int> stateGeneration { 0 };
    juce::SpinLock slotPresetLock;
    std::array<juce::String, 2> slotPreset { juce::String (talve::state::defaultPresetKey),
                                             juce::String (talve::state::defaultPresetKey) };
    // Baselines and flags are atomics: the parameter listener reads them on any thread.
    std::array<std::array<std::atomic<float>, numTrackedParameters>, 2> slotBaseline {};
    std::array<std::atomic<bool>, 2> slotDirty {};
    std::array<std::atomic<bool>, 2> slotHasBaseline {};
    bool firstPrepareDone = false;
    std::atomic<int> uiShortcutsEnabled { 1 };

    std::array<juce::RangedAudioParameter*, numTrackedParameters> trackedParams {};
    std::array<juce::String, numTrackedParameters> trackedParamIDs;

    std::atomic<int> dirtySuppressUntilMs { 0 };
    std::atomic<bool> changePending { false }, rateCheckPending { false };

    zuvrik::rt::MessageThreadPoller rtAsync { [this]
                                              { handleAsyncUpdate(); } };

    std::atomic<bool> dirtyRecomputePending { false };
    std::array<std::atomic<juce::uint32>, 2> slotDirtyMask {};

private:
    struct BlockParameters;

    float readParameter (int index, float fallback) const noexcept;
    BlockParameters readBlockParameters() const noexcept;
    static PedalStage::Settings pedalSettings (const BlockParameters&) noexcept;
    double blockSampleRate() const noexcept;
    void pollPlayHead (int numSamples);
    void passThrough (juce::AudioBuffer<float>& buffer, int numChannels, const BlockParameters&);
    float findInputPeak (juce::AudioBuffer<float>& buffer, int numChannels) const;
    void setBlockTargets (const BlockParameters&, int numChannels);
    bool anySubBlockRampMoving() const noexcept;
    void processSubBlock (juce::AudioBuffer<float>& buffer, int numChannels, int start, int length, bool limiterActive);
    void recoverFromNonFiniteOutput (juce::AudioBuffer<float>& view) noexcept;
    void postRateCheck() noexcept;
    void stopMessageThreadCallbacks();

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
    PhaseAlignStage phaseAlign;

public:
    std::atomic<bool> hostIsPlaying { false };

private:
    bool prepared = false;
    int nonFiniteRecoveries = 0;
    int playHeadPollInterval = 0;
    int playHeadPollCountdown = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrelkTalveAudioProcessor)
};
