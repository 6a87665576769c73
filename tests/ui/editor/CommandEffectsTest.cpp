// What each key and command leaves behind, through a real window with no dialog open.

#include "EditorWindow.h"
#include "support/SlotModelProbe.h"
#include "support/StateBlobs.h"
#include "support/TempFolder.h"
#include "ui/editor/EditorCommandIds.h"
#include "ui/editor/PresetList.h"

#include <gtest/gtest.h>

namespace
{
using namespace editorTest;
using juce::KeyPress;

// The editor in a window, over a home folder of the test's own (so the preset list
// is the factory set alone).
struct CommandWindow : ::testing::Test
{
    TempFolder home;
    ScopedHome scopedHome { home.folder };
    EditorWindow window;
    BrelkTalveAudioProcessorEditor& e = *window.editor;
    BrelkTalveAudioProcessor& p = *window.processor;

    juce::String activeKey() const { return e.cachedSlotKeys[e.activeSlotIndex]; }

    // The arrows step in the order the preset menu shows.
    std::vector<PresetListEntry> menuOrder() const { return presetsInMenuOrder (e.presetList); }

    static int indexOf (const std::vector<PresetListEntry>& order, const juce::String& key)
    {
        for (size_t i = 0; i < order.size(); ++i)
            if (order[i].key == key)
                return (int) i;
        return -1;
    }
};

TEST_F (CommandWindow, LettersCopyOpenTheExtrasAndThePresetMenu)
{
    // c: the active slot, its key and values, onto the other slot, flashing its button.
    stateblobs::setReal (p, "talveDrive", 6.5f);
    p.setSlotPreset (0, "User/Source");
    EXPECT_TRUE (window.press (KeyPress ('c')));
    EXPECT_TRUE (p.isSlotAActive());
    EXPECT_EQ (p.getSlotPreset (1), "User/Source");
    EXPECT_EQ (e.cachedSlotKeys[1], "User/Source");
    EXPECT_EQ (e.clickFlashOverlay.getBounds(), e.slotBButton.getBounds());
    p.selectSlotB();
    EXPECT_FLOAT_EQ (stateblobs::realValue (p, "talveDrive"), 6.5f);
    p.selectSlotA();

    // i: the extras panel opens, then closes.
    EXPECT_TRUE (window.press (KeyPress ('i')));
    EXPECT_TRUE (e.extrasPanel.isVisible());
    EXPECT_TRUE (e.extrasButton.getToggleState());
    EXPECT_TRUE (window.press (KeyPress ('I', juce::ModifierKeys::shiftModifier, 'I')));
    EXPECT_FALSE (e.extrasPanel.isVisible());
    EXPECT_FALSE (e.extrasButton.getToggleState());

    // p: the preset menu opens (posted), and the next p closes it.
    EXPECT_TRUE (window.press (KeyPress ('p')));
    EXPECT_TRUE (pumpUntil ([&]
                            { return e.presetCallout.getComponent() != nullptr; }));
    EXPECT_TRUE (window.press (KeyPress ('p')));
    EXPECT_TRUE (pumpUntil ([&]
                            { return e.presetCallout.getComponent() == nullptr; }));
}

TEST_F (CommandWindow, PresetMenuCommandTogglesTheMenuUnlessTheEditorCloses)
{
    e.handleCommandMessage (editorCommands::togglePresetMenu);
    ASSERT_TRUE (pumpUntil ([&]
                            { return e.presetCallout.getComponent() != nullptr; }));
    e.handleCommandMessage (editorCommands::togglePresetMenu);
    EXPECT_EQ (e.presetCallout.getComponent(), nullptr);

    pumpMessages (400); // past the gate that follows a close
    e.editorClosing = true;
    e.handleCommandMessage (editorCommands::togglePresetMenu);
    pumpMessages (100);
    EXPECT_EQ (e.presetCallout.getComponent(), nullptr);
    e.editorClosing = false;
}

TEST_F (CommandWindow, ShiftArrowsStepToTheNeighbouringPresetEachWay)
{
    const auto order = menuOrder();
    ASSERT_GE (order.size(), 3u);
    const auto start = indexOf (order, activeKey());
    ASSERT_GE (start, 0) << activeKey();
    const auto count = (int) order.size();
    const auto shift = juce::ModifierKeys (juce::ModifierKeys::shiftModifier);

    struct Step
    {
        int key, delta;
    };

    auto index = start;
    for (const auto& step : { Step { KeyPress::rightKey, 1 }, Step { KeyPress::rightKey, 1 }, Step { KeyPress::leftKey, -1 },
                              Step { KeyPress::leftKey, -1 }, Step { KeyPress::leftKey, -1 } })
    {
        index = (index + step.delta + count) % count;
        EXPECT_TRUE (window.press (KeyPress (step.key, shift, 0)));
        EXPECT_EQ (activeKey(), order[(size_t) index].key) << "to index " << index;
        EXPECT_EQ (p.getSlotPreset (0), order[(size_t) index].key);
    }
}

// A refused switch leaves the slot that stays active as it was: still changed, same key.
TEST_F (CommandWindow, RefusedSwitchKeepsTheActiveSlotsChanges)
{
    e.loadPresetByName ("Factory/Kick Slammer");
    pumpMessages (100); // the editor takes in the load
    stateblobs::setReal (p, "talveDrive", 9.0f);
    pumpMessages (100);
    ASSERT_TRUE (p.isSlotDirty (0));
    ASSERT_EQ (activeKey(), "Factory/Kick Slammer");
    talve::state::SlotModelProbe::storeUnchecked (p.getSlotModel(), 1, stateblobs::wrapXmlText ("<NOT_A_STATE/>"));

    for (const auto how : { "click", "key", "command" })
    {
        if (juce::String (how) == "click")
            window.click (e.slotBButton);
        else if (juce::String (how) == "key")
            window.press (KeyPress ('a'));
        else
            e.handleCommandMessage (editorCommands::switchSlot);

        EXPECT_TRUE (p.isSlotAActive()) << how;
        EXPECT_TRUE (p.isSlotDirty (0)) << how;
        EXPECT_EQ (p.getSlotPreset (0), "Factory/Kick Slammer") << how;
        EXPECT_EQ (activeKey(), "Factory/Kick Slammer") << how;
        EXPECT_FLOAT_EQ (stateblobs::realValue (p, "talveDrive"), 9.0f) << how;
    }

    // The editor's next looks show the marker still.
    pumpMessages (100);
    EXPECT_TRUE (e.presetNameButton.getButtonText().endsWith ("*"));
}
} // namespace
