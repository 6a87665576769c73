// Hosts save and restore their projects on their own thread while the editor switches,
// copies and pastes slots on the message thread. Run under ThreadSanitizer too
// (scripts/sanitize.sh thread).

#include "core/BrelkTalveAudioProcessor.h"
#include "support/StateBlobs.h"

#include <gtest/gtest.h>

#include <atomic>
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

TEST (SlotConcurrency, HostSavesAndRestoresDuringSlotOperationsNeverMergeTheSlots)
{
    BrelkTalveAudioProcessor p;
    setReal (p, "talveDrive", 2.0f);
    p.selectSlotB();
    setReal (p, "talveDrive", 8.0f);
    p.selectSlotA();

    std::atomic<bool> done { false };
    std::atomic<int> saves { 0 }, merged { 0 };

    std::thread host (
        [&]
        {
            while (! done.load())
            {
                juce::MemoryBlock saved;
                p.getStateInformation (saved);
                const auto a = savedDrive (saved, "STATE_A"), b = savedDrive (saved, "STATE_B");
                if (! juce::exactlyEqual (a, 2.0f) || ! juce::exactlyEqual (b, 8.0f))
                    ++merged;

                // Every few saves the host reloads its project, as on undo.
                if (++saves % 4 == 0)
                    p.setStateInformation (saved.getData(), (int) saved.getSize());
            }
        });

    for (int i = 0; i < 400 || saves.load() < 50; ++i)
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
        p.setSlotInfo (slot, p.getSlotPresets()[(size_t) slot], false, true,
                       { p.getSlotBaseline (slot).begin(), p.getSlotBaseline (slot).end() });
    }

    done = true;
    host.join();

    EXPECT_EQ (merged.load(), 0) << "of " << saves.load() << " saves";
    p.selectSlotA();
    EXPECT_FLOAT_EQ (realValue (p, "talveDrive"), 2.0f);
    p.selectSlotB();
    EXPECT_FLOAT_EQ (realValue (p, "talveDrive"), 8.0f);
}
} // namespace
