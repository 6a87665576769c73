/*
 * Feeds the editor key presses, mouse clicks and command ids, then checks that processor and
 * editor agree on the outcome. Each test builds its own EditorWindow, which supplies both objects,
 * and reads the result from two sides: parameters, active slot and slot keys on the processor, and
 * the cached index, cached keys, buttons and flash overlay on the editor. Steps within a test
 * share that one window, so a step starts from whatever the steps before it left behind, and their
 * order matters.
 */
#include "EditorWindow.h"
#include "support/SlotModelProbe.h"
#include "support/StateBlobs.h"
#include "ui/editor/EditorCommandIds.h"

#include <gtest/gtest.h>

namespace
{
using namespace editorTest;
using juce::KeyPress;
using juce::ModifierKeys;

// getValue() gives the normalised 0 to 1 value, so the 0.5 threshold tells the two states of a
// switch apart. The id must name an existing parameter, as the lookup result is dereferenced
// directly.
bool isOn (BrelkTalveAudioProcessor& p, const char* id) { return p.apvts.getParameter (id)->getValue() > 0.5f; }

// Takes the bytes a host would save with a session. Comparing two such blocks catches a change to
// anything that is saved, not just to the parameters a test thinks of.
juce::MemoryBlock hostState (BrelkTalveAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

// Serves two purposes: a snapshot of the current state, and in the key table a mask in which true
// means that the value must flip.
struct Effect
{
    bool slotA, bypass, voicing;
    bool operator== (const Effect& o) const { return slotA == o.slotA && bypass == o.bypass && voicing == o.voicing; }
};

Effect effectOf (BrelkTalveAudioProcessor& p) { return { p.isSlotAActive(), isOn (p, "bypassOn"), isOn (p, "talveSwitch") }; }

TEST (EditorKeys, ShortcutsThroughTheWindow)
{
    struct Case
    {
        const char* name;
        KeyPress key;
        bool used;
        Effect change; // which of slot, bypass and voicing flip
    };

    const auto ctrl = ModifierKeys (ModifierKeys::ctrlModifier);
    const auto shift = ModifierKeys (ModifierKeys::shiftModifier);
    // Rows run in order on one window, so they state changes and not final values. The first three
    // flip the slot three times, A to B to A to B, and the later rows run with B active. "A"
    // carries the shift modifier while "M" is just the capital key code, and the arrows must be
    // ignored without Shift.
    const Case cases[] = {
        { "a", KeyPress ('a'), true, { true, false, false } },
        { "A", KeyPress ('A', shift, 'A'), true, { true, false, false } },
        { "Ctrl+a", KeyPress ('a', ctrl, 0), true, { true, false, false } },
        { "b", KeyPress ('b'), true, { false, true, false } },
        { "m", KeyPress ('m'), true, { false, false, true } },
        { "M", KeyPress ('M'), true, { false, false, true } },
        { "d", KeyPress ('d'), false, { false, false, false } },
        { "Right", KeyPress (KeyPress::rightKey), false, { false, false, false } },
        { "Left", KeyPress (KeyPress::leftKey), false, { false, false, false } },
        { "Shift+Right", KeyPress (KeyPress::rightKey, shift, 0), true, { false, false, false } },
        { "Shift+Left", KeyPress (KeyPress::leftKey, shift, 0), true, { false, false, false } },
    };

    EditorWindow window;
    auto& p = *window.processor;
    GestureCounter gestures (p);

    for (const auto& c : cases)
    {
        const auto before = effectOf (p);
        const auto gesturesBefore = gestures.total();
        // Read for the slot active before the key press. After a slot switch the index points at
        // the other slot, so this key is compared only in rows that stay in the same slot.
        const auto keyBefore = window.editor->cachedSlotKeys[window.editor->activeSlotIndex];
        EXPECT_EQ (window.press (c.key), c.used) << c.name;
        const auto after = effectOf (p);
        EXPECT_EQ (after.slotA != before.slotA, c.change.slotA) << c.name;
        EXPECT_EQ (after.bypass != before.bypass, c.change.bypass) << c.name;

        // A preset step loads the neighbouring preset, whose voicing may differ.
        const auto stepsPreset = c.used && ! c.change.slotA && ! c.change.bypass && ! c.change.voicing;
        // Only the two Shift+arrow rows get here: the key is used, yet none of the three flags is
        // expected to flip.
        if (stepsPreset)
            EXPECT_NE (window.editor->cachedSlotKeys[window.editor->activeSlotIndex], keyBefore) << c.name;
        else
            EXPECT_EQ (after.voicing != before.voicing, c.change.voicing) << c.name;
        // Bypass and voicing are parameter edits and must reach the host as exactly one gesture.
        // "b" adds 1, while "a" and "Shift+Right" add 0, although they also change the processor.
        EXPECT_EQ (gestures.total() - gesturesBefore, (c.change.bypass || c.change.voicing) ? 1 : 0) << c.name;
        EXPECT_EQ (window.editor->activeSlotIndex, p.isSlotAActive() ? 0 : 1) << c.name;
    }

    // One row in the whole table touches bypass, so one begin and one end are due. A begin without
    // its end would leave the host treating the control as still held.
    const auto bypass = parameterIndex (p, "bypassOn");
    EXPECT_EQ (gestures.begins[bypass], 1);
    EXPECT_EQ (gestures.ends[bypass], 1);
}

TEST (EditorKeys, NothingWhileShortcutsAreOffOrATextFieldHasFocus)
{
    EditorWindow window;
    auto& p = *window.processor;

    p.uiShortcutsEnabled = 2;
    const auto before = effectOf (p);
    for (const auto key : { 'a', 'b', 'm', 'c', 'i' })
        EXPECT_FALSE (window.press (KeyPress (key))) << key;
    EXPECT_TRUE (effectOf (p) == before);
    // Effect does not cover the panels, so the extras panel is checked separately.
    EXPECT_FALSE (window.editor->extrasPanel.isVisible());

    p.uiShortcutsEnabled = 3;
    juce::TextEditor field;
    field.setBounds (10, 100, 200, 24);
    window.editor->addAndMakeVisible (field);
    field.grabKeyboardFocus();
    // Without real focus in the field, the refusal below would prove nothing, so the test stops
    // here.
    ASSERT_TRUE (field.hasKeyboardFocus (false));
    EXPECT_FALSE (window.press (KeyPress ('a')));
    EXPECT_TRUE (effectOf (p) == before);
    window.editor->removeChildComponent (&field);

    // The key refused a moment ago now switches the slot with the same shortcut setting, which
    // shows that the field's focus alone was blocking it.
    window.editor->grabKeyboardFocus();
    EXPECT_TRUE (window.press (KeyPress ('a')));
    EXPECT_FALSE (p.isSlotAActive());
}

TEST (EditorCommands, EachCommandDoesItsOneThing)
{
    EditorWindow window;
    auto& e = *window.editor;
    auto& p = *window.processor;
    GestureCounter gestures (p);

    // 0x7A51: the extras panel, with the button's toggle and text following.
    e.handleCommandMessage (editorCommands::toggleExtrasPanel);
    EXPECT_TRUE (e.extrasPanel.isVisible());
    EXPECT_TRUE (e.extrasButton.getToggleState());
    EXPECT_EQ (e.extrasButton.getButtonText(), "-");
    e.handleCommandMessage (editorCommands::toggleExtrasPanel);
    EXPECT_FALSE (e.extrasPanel.isVisible());
    EXPECT_EQ (e.extrasButton.getButtonText(), "+");

    // 0x7A52: switch without a flash.
    e.clickFlashOverlay.setVisible (false);
    e.handleCommandMessage (editorCommands::switchSlot);
    EXPECT_FALSE (p.isSlotAActive());
    EXPECT_EQ (e.activeSlotIndex, 1);
    EXPECT_TRUE (e.slotBButton.lightTextWhenOff);
    EXPECT_FALSE (e.slotAButton.lightTextWhenOff);
    EXPECT_FALSE (e.clickFlashOverlay.isVisible());
    e.handleCommandMessage (editorCommands::switchSlot);
    EXPECT_TRUE (p.isSlotAActive());

    // 0x7A53 and 0x7A55: one gesture each.
    e.handleCommandMessage (editorCommands::toggleBypass);
    EXPECT_TRUE (isOn (p, "bypassOn"));
    e.handleCommandMessage (editorCommands::toggleVoicing);
    EXPECT_EQ (isOn (p, "talveSwitch"), effectOf (p).voicing);
    // Counted from the start of the test, so a total of 2 also shows that the panel and slot
    // commands above opened no gesture.
    EXPECT_EQ (gestures.total(), 2);
    e.handleCommandMessage (editorCommands::toggleBypass);
    EXPECT_FALSE (isOn (p, "bypassOn"));

    // 0x7A54: the active slot onto the other, flashing the target twice.
    stateblobs::setReal (p, "talveDrive", 6.0f);
    p.setSlotPreset (0, "User/Source");
    e.handleCommandMessage (editorCommands::copySlotToOther);
    EXPECT_EQ (p.getSlotPreset (1), "User/Source");
    EXPECT_EQ (e.cachedSlotKeys[1], "User/Source");
    EXPECT_EQ (e.clickFlashOverlay.getBounds(), e.slotBButton.getBounds());
    EXPECT_EQ (e.clickFlashOverlay.pulsesLeft, 2);
    // Parameters show the active slot's values, so B has to be selected to see that the drive of 6
    // was copied along with the key. Going back to A keeps the starting point for the commands
    // below.
    p.selectSlotB();
    EXPECT_FLOAT_EQ (stateblobs::realValue (p, "talveDrive"), 6.0f);
    p.selectSlotA();

    // 0x7A56 to 0x7A59 and ids outside the table: nothing at all.
    pumpMessages (40);
    const auto state = hostState (p);
    for (const auto id : { 0x7A56, 0x7A57, 0x7A58, 0x7A59, 0x7A50, 0x7A5D, 0 })
    {
        e.handleCommandMessage (id);
        EXPECT_TRUE (hostState (p) == state) << juce::String::toHexString (id);
    }

    // 0x7A5B and 0x7A5C flash the arrows like a click.
    e.handleCommandMessage (editorCommands::nextPreset);
    EXPECT_EQ (e.clickFlashOverlay.getBounds(), e.nextPresetButton.getBounds());
    EXPECT_FLOAT_EQ (e.clickFlashOverlay.peakAlpha, 0.4f);
    e.handleCommandMessage (editorCommands::previousPreset);
    EXPECT_EQ (e.clickFlashOverlay.getBounds(), e.prevPresetButton.getBounds());
}

TEST (EditorCommands, LimiterButtonCyclesWithOneGesturePerClick)
{
    EditorWindow window;
    auto& e = *window.editor;
    auto& p = *window.processor;
    GestureCounter gestures (p);
    e.handleCommandMessage (editorCommands::toggleExtrasPanel);

    // The cast gives null for an absent parameter or one of another type, and the ASSERT stops the
    // test before it is used.
    auto* limiter = dynamic_cast<juce::AudioParameterChoice*> (p.apvts.getParameter ("limiterButton"));
    ASSERT_NE (limiter, nullptr);
    const auto start = limiter->getIndex();
    const juce::StringArray texts { "OFF", "SAFE", "AGGRO" };

    for (int i = 1; i <= 3; ++i)
    {
        window.click (e.limiterModeButton);
        // Counts from whatever index the parameter starts at. From 1 the clicks give 2, 0 and 1,
        // so the third click also proves the wrap and ends where it began.
        EXPECT_EQ (limiter->getIndex(), (start + i) % 3);
        EXPECT_EQ (e.limiterModeButton.getButtonText(), texts[(start + i) % 3]);
    }
    EXPECT_EQ (limiter->getIndex(), start);
    EXPECT_EQ (gestures.begins[limiter->getParameterIndex()], 3);
    EXPECT_EQ (gestures.ends[limiter->getParameterIndex()], 3);
}

// The processor refuses a switch when the slot it would enter holds bytes that
// are no state. The editor must then leave that slot's key and baseline alone.
TEST (EditorCommands, RefusedSlotSwitchTouchesNeitherSlot)
{
    EditorWindow window;
    auto& e = *window.editor;
    auto& p = *window.processor;

    const std::vector<float> baseline (13, 0.25f);
    p.setSlotInfo (1, "User/Kept", true, true, baseline);
    talve::state::SlotModelProbe::storeUnchecked (p.getSlotModel(), 1, stateblobs::wrapXmlText ("<NOT_A_STATE/>"));
    // Differs on purpose from the processor's "User/Kept": if the editor wrote its cached key back
    // during the refused switch, the key check below would fail.
    e.cachedSlotKeys[1] = "Factory/Default";

    // Tries both routes, the button and the command. A refusal leaves slot A active, so the second
    // round starts from the same state as the first.
    for (const auto how : { 0, 1 })
    {
        if (how == 0)
            window.click (e.slotBButton);
        else
            e.handleCommandMessage (editorCommands::switchSlot);

        EXPECT_TRUE (p.isSlotAActive()) << how;
        EXPECT_EQ (e.activeSlotIndex, 0) << how;
        EXPECT_TRUE (e.slotAButton.lightTextWhenOff) << how;
        EXPECT_FALSE (e.slotBButton.lightTextWhenOff) << how;
        EXPECT_EQ (p.getSlotPreset (1), "User/Kept") << how;
        EXPECT_TRUE (p.isSlotDirty (1)) << how;
        for (auto v : p.getSlotBaseline (1))
            EXPECT_FLOAT_EQ (v, 0.25f) << how;
    }

    // Copying then goes from the slot that really is active.
    p.setSlotPreset (0, "User/Active");
    // If the editor wrongly took B as active, the copy would run from B to A and slot 1 would
    // still be called "User/Kept".
    e.handleCommandMessage (editorCommands::copySlotToOther);
    EXPECT_EQ (p.getSlotPreset (1), "User/Active");
}
} // namespace
