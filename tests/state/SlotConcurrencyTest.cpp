// Hosts save and restore their projects on their own thread while the editor switches,
// copies and pastes slots and loads presets on the message thread. Run under
// ThreadSanitizer too (scripts/sanitize.sh thread).

#include "PresetManagerFixture.h"

#include "core/BrelkTalveAudioProcessor.h"
#include "state/HostState.h"
#include "support/StateBlobs.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace
{
using namespace stateblobs;

// The drive stored in one slot of a saved host state, or -1 when it cannot be read.
float savedDrive (const juce::MemoryBlock& hostState, const char* slotTag)
{
    const auto root = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    const auto* slot = root != nullptr ? root->getChildByName (slotTag) : nullptr;
    juce::MemoryBlock blob;
    if (slot == nullptr || ! blob.fromBase64Encoding (slot->getAllSubText().trim()))
        return -1.0f;

    const auto state = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    const auto* drive = state != nullptr ? state->getChildByAttribute ("id", "talveDrive") : nullptr;
    return drive != nullptr ? (float) drive->getDoubleAttribute ("value", -1.0) : -1.0f;
}

juce::String savedAttribute (const juce::MemoryBlock& hostState, const char* name)
{
    const auto root = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    return root != nullptr ? root->getStringAttribute (name) : juce::String();
}

// A slot state whose drive is the given value, everything else as the live state has it.
juce::MemoryBlock stateWithDrive (BrelkTalveAudioProcessor& p, float drive)
{
    const auto before = realValue (p, "talveDrive");
    setReal (p, "talveDrive", drive);
    juce::MemoryBlock blob;
    p.captureCurrentState (blob);
    setReal (p, "talveDrive", before);
    return blob;
}

// A host on its own thread that saves the project until stopped, counting the saves
// that fail isWhole, and reloads every reloadEvery-th save (none when it is 0).
struct SavingHost
{
    SavingHost (BrelkTalveAudioProcessor& processor, int reloadEvery,
                std::function<bool (const juce::MemoryBlock&)> isWhole)
        : thread ([this, &processor, reloadEvery, isWhole]
                  { run (processor, reloadEvery, isWhole); })
    {
    }

    void run (BrelkTalveAudioProcessor& processor, int reloadEvery,
              const std::function<bool (const juce::MemoryBlock&)>& isWhole)
    {
        while (! done.load())
        {
            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
            if (! isWhole (saved))
                ++broken;

            const auto count = ++saves;
            if (reloadEvery > 0 && count % reloadEvery == 0)
                processor.setStateInformation (saved.getData(), (int) saved.getSize());
        }
    }

    ~SavingHost() { stop(); }

    void stop()
    {
        done = true;
        if (thread.joinable())
            thread.join();
    }

    std::atomic<bool> done { false };
    std::atomic<int> saves { 0 }, broken { 0 };
    std::thread thread;
};

TEST (SlotConcurrency, HostSavesAndRestoresDuringSlotOperationsNeverMergeTheSlots)
{
    BrelkTalveAudioProcessor p;
    setReal (p, "talveDrive", 2.0f);
    p.selectSlotB();
    setReal (p, "talveDrive", 8.0f);
    p.selectSlotA();

    // Every few saves the host reloads its project, as on undo.
    SavingHost host (p, 4,
                     [] (const juce::MemoryBlock& saved)
                     {
                         return juce::exactlyEqual (savedDrive (saved, "STATE_A"), 2.0f)
                                && juce::exactlyEqual (savedDrive (saved, "STATE_B"), 8.0f);
                     });

    for (int i = 0; i < 400 || host.saves.load() < 50; ++i)
    {
        if (i % 2 == 0)
            p.selectSlotB();
        else
            p.selectSlotA();

        // Operations that leave both slots as they are.
        juce::MemoryBlock blob;
        const auto slot = i % 3 == 0 ? 0 : 1;
        if (p.getSlotState (slot, blob))
            p.setSlotState (slot, blob);
        p.copySlot (slot, slot);
        p.captureSlotBaseline (p.getActiveSlot());
        const auto baseline = p.getSlotBaseline (slot);
        p.setSlotInfo (slot, p.getSlotPresets()[(size_t) slot], false, true, { baseline.begin(), baseline.end() });
    }

    host.stop();
    EXPECT_EQ (host.broken.load(), 0) << "of " << host.saves.load() << " saves";
    p.selectSlotA();
    EXPECT_FLOAT_EQ (realValue (p, "talveDrive"), 2.0f);
    p.selectSlotB();
    EXPECT_FLOAT_EQ (realValue (p, "talveDrive"), 8.0f);
}

// A paste or reset stores the state and then the key; a save between the two would
// pair one paste's state with the other's key.
TEST (SlotConcurrency, HostSavesNeverSeeAStoredStateWithAnotherStatesKey)
{
    BrelkTalveAudioProcessor p;
    const auto three = stateWithDrive (p, 3.0f), seven = stateWithDrive (p, 7.0f);
    const std::vector<float> baseline (13, 0.5f);
    ASSERT_TRUE (p.getSlotModel().storeSlot (1, three, "User/Three", false, true, baseline));

    SavingHost host (p, 0,
                     [] (const juce::MemoryBlock& saved)
                     {
                         const auto drive = savedDrive (saved, "STATE_B");
                         return savedAttribute (saved, "slotPresetB") == "User/Three"
                                    ? juce::exactlyEqual (drive, 3.0f)
                                    : juce::exactlyEqual (drive, 7.0f);
                     });

    for (int i = 0; i < 2000 || host.saves.load() < 50; ++i)
    {
        const auto odd = i % 2 != 0;
        p.getSlotModel().storeSlot (1, odd ? seven : three, odd ? "User/Seven" : "User/Three", false, true, baseline);
    }

    host.stop();
    EXPECT_EQ (host.broken.load(), 0) << "of " << host.saves.load() << " saves";
}

// A preset load replaces the parameters and then gives the slot the preset's key and
// baseline; a host save in between would store the preset's values as unsaved changes
// to the old preset. The save waits for the load instead.
TEST (SlotConcurrency, AHostSaveDuringAPresetLoadWaitsForTheWholeLoad)
{
    TempFolder home;
    const ScopedHome scopedHome (home.folder);
    BrelkTalveAudioProcessor p;
    const auto file = home / ".config/zuvrik/TALVE/Presets/User/Hot.zuv";
    writeText (file, defaultPresetWith ("id=\"talveDrive\" value=\"5.0\"", "id=\"talveDrive\" value=\"9.5\""));

    // Once the load has started moving parameters, the host saves on its own thread.
    struct SaveDuringLoad : juce::AudioProcessorValueTreeState::Listener
    {
        explicit SaveDuringLoad (BrelkTalveAudioProcessor& processor) : p (processor) {}

        void parameterChanged (const juce::String&, float) override
        {
            if (host.joinable())
                return;

            host = std::thread (
                [this]
                {
                    p.getStateInformation (saved);
                    finished = true;
                });

            // Time enough for a save that does not wait to finish inside the load.
            for (int i = 0; i < 200 && ! finished.load(); ++i)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }

        BrelkTalveAudioProcessor& p;
        std::thread host;
        juce::MemoryBlock saved;
        std::atomic<bool> finished { false };
    } saveDuringLoad { p };

    p.apvts.addParameterListener ("talveDrive", &saveDuringLoad);
    const auto loaded = p.presetManager->loadPresetFile (file);
    p.apvts.removeParameterListener ("talveDrive", &saveDuringLoad);
    ASSERT_TRUE (saveDuringLoad.host.joinable());
    saveDuringLoad.host.join();

    ASSERT_TRUE (loaded);
    EXPECT_EQ (savedAttribute (saveDuringLoad.saved, "slotPresetA"), "User/Hot");
    EXPECT_EQ (savedAttribute (saveDuringLoad.saved, "slotDirtyA"), "0");
    EXPECT_FLOAT_EQ (savedDrive (saveDuringLoad.saved, "STATE_A"), 9.5f);
}
} // namespace

// The same as a certainty rather than a chance: a host save started from inside a
// switch, after the entered slot's values are live but before the slot counts as
// active, must wait for the whole switch. Without the switch holding the one lock,
// this save would store B's values as A's every time.
TEST (SlotConcurrency, AHostSaveDuringASlotSwitchWaitsForTheWholeSwitch)
{
    using talve::state::SlotModel;
    BrelkTalveAudioProcessor p;
    const auto& ids = p.getSlotModel().getTrackedParameterIDs();

    // A model of its own over the processor's parameters, so the test hears its
    // changes as they are posted, in the middle of the switch.
    std::function<void()> onChange;
    SlotModel::Notifications notifications;
    notifications.postChange = [&]
    {
        if (onChange)
            onChange();
    };
    SlotModel slots (p.apvts, juce::StringArray (ids.data(), (int) ids.size()), notifications);
    std::atomic<int> shortcuts { 1 };
    talve::state::HostState hostState (slots, shortcuts);

    setReal (p, "talveDrive", 2.0f);
    slots.selectSlotB();
    setReal (p, "talveDrive", 8.0f);
    slots.selectSlotA();
    // B's baseline is not its values, so entering B flips its changed flag: a change
    // posted between making B's values live and making B the active slot.
    slots.setSlotInfo (1, "User/B", false, true, std::vector<float> (13, 0.0f));
    ASSERT_FLOAT_EQ (realValue (p, "talveDrive"), 2.0f);

    std::thread host;
    juce::MemoryBlock saved;
    std::atomic<bool> finished { false };
    onChange = [&]
    {
        if (host.joinable())
            return;
        host = std::thread (
            [&]
            {
                hostState.write (saved);
                finished = true;
            });
        // Time enough for a save that does not wait to finish inside the switch.
        for (int i = 0; i < 200 && ! finished.load(); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
    };

    slots.selectSlotB();
    onChange = nullptr;
    ASSERT_TRUE (host.joinable()) << "the switch posted no change";
    host.join();

    EXPECT_FALSE (slots.isSlotAActive());
    EXPECT_EQ (savedAttribute (saved, "isStateA"), "0");
    EXPECT_FLOAT_EQ (savedDrive (saved, "STATE_A"), 2.0f);
    EXPECT_FLOAT_EQ (savedDrive (saved, "STATE_B"), 8.0f);
}
