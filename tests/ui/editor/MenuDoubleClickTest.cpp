// Double clicks on menu rows in a real window: a row acts on the first click and its
// menu closes, so the rest of the double click must not reach the control that lay
// under the row. A click of its own, made elsewhere or after the double-click time,
// still works at once.

#include "EditorDialogFixture.h"
#include "support/ClickProbes.h"
#include "ui/dialogs/PresetCalloutContent.h"
#include "ui/editor/SlotMenuActions.h"
#include "ui/editor/ZuvStateMenu.h"

#include <algorithm>
#include <map>
#include <string>

namespace
{
using namespace editorTest;
using Editor = BrelkTalveAudioProcessorEditor;

enum class Menu
{
    presets,
    state
};

struct MenuDoubleClick : EditorDialogFixture
{
    MenuDoubleClick()
    {
        // The shield's time follows the events', so a slow machine cannot stretch a double click.
        editor.menuClickShield.clock = [this]
        { return window.time; };
    }

    std::map<std::string, float> parameters() const { return parameterValues (processor); }

    void load (const juce::String& key)
    {
        editor.loadPresetByName (key);
        auto* bypass = processor.apvts.getParameter ("bypassOn");
        bypass->setValueNotifyingHost (0.0f);
        settle();
    }

    static bool shownInFull (const juce::Component::SafePointer<juce::Component>& callout)
    {
        return callout != nullptr && callout->isShowing() && callout->getAlpha() >= 1.0f;
    }

    void open (Menu menu)
    {
        auto& button = menu == Menu::presets ? editor.presetNameButton : editor.slotAButton;
        window.moveTo (window.centreOf (button));
        window.click (button, menu == Menu::presets ? juce::ModifierKeys::leftButtonModifier
                                                    : juce::ModifierKeys::rightButtonModifier);

        auto& callout = menu == Menu::presets ? editor.presetCallout : editor.stateMenuCallout;
        ASSERT_TRUE (pumpUntil ([&]
                                { return shownInFull (callout); }));
    }

    // Where the row lies in the editor.
    juce::Rectangle<int> rowArea (Menu menu, const juce::String& row) const
    {
        if (menu == Menu::presets)
        {
            auto* content = findBelow<ZuvDialog::PresetCalloutContent> (editor.presetCallout.getComponent());
            if (content == nullptr)
                return {};
            for (size_t i = 0; i < content->visibleRows.size(); ++i)
                if (content->visibleRows[i].label == row)
                    return editor.getLocalArea (&content->list, content->list.getRowPosition ((int) i, true));
            return {};
        }

        auto* menuRows = findBelow<ZuvStateMenu> (editor.stateMenuCallout.getComponent());
        if (menuRows == nullptr)
            return {};
        for (auto* b : { &menuRows->copyToOtherButton, &menuRows->copyStateButton, &menuRows->pasteStateButton,
                         &menuRows->resetButton })
            if (b->getButtonText() == row)
                return editor.getLocalArea (menuRows, b->getBounds());
        return {};
    }

    // A point on the row that lies over the control behind it.
    juce::Point<int> rowOver (Menu menu, const juce::String& row, juce::Component& behind) const
    {
        const auto control = editor.getLocalArea (behind.getParentComponent(), behind.getBounds());
        return rowArea (menu, row).getIntersection (control).getCentre();
    }
};

struct Case
{
    const char* name;
    Menu menu;
    const char* row;
    juce::Component& (*behind) (Editor&);
    const char* startPreset;
    bool extrasOpen = false;
};

juce::Component& footswitch (Editor& e) { return e.bypassSwitch; }
juce::Component& voicingSwitch (Editor& e) { return e.modeSwitch; }
juce::Component& driveKnob (Editor& e) { return e.driveKnob; }
juce::Component& levelKnob (Editor& e) { return e.levelKnob; }
juce::Component& inputFader (Editor& e) { return e.inputFader; }
juce::Component& outputFader (Editor& e) { return e.outputFader; }
juce::Component& channelModeButton (Editor& e) { return e.channelModeButton; }

const Case cases[] = {
    { "Spitty Pedal over the footswitch", Menu::presets, "Spitty Pedal", footswitch, "Factory/Default" },
    { "Grindy Pedal over the voicing switch", Menu::presets, "Grindy Pedal", voicingSwitch, "Factory/Default" },
    { "Bass Madness over the drive knob", Menu::presets, "Bass Madness", driveKnob, "Factory/Default" },
    { "Classic Pedal Saturation over the level knob", Menu::presets, "Classic Pedal Saturation", levelKnob,
      "Factory/Default" },
    { "Kick Slammer over the input fader", Menu::presets, "Kick Slammer", inputFader, "Factory/Default" },
    { "Natural Crunch over the output fader", Menu::presets, "Natural Crunch", outputFader, "Factory/Default" },
    { "Paste state over the level knob", Menu::state, "Paste state", levelKnob, "Factory/Default" },
    { "Reset to default over the output fader", Menu::state, "Reset to default", outputFader, "Factory/Bass Madness" },
    { "Copy state over the channel button of the extras panel", Menu::state, "Copy state", channelModeButton,
      "Factory/Bass Madness", true },
};

//==============================================================================
// Each row double-clicked leaves the editor as one click on it does: the preset or
// state applied as stored, nothing behind the row changed, and no press reached the
// control there (a fader takes no value from a click, and a knob reset to the value the
// row just set shows no change, but either would still have been operated).
TEST_F (MenuDoubleClick, TheSecondClickNeverReachesTheControlBehindTheRow)
{
    load ("Factory/Grindy Pedal");
    ASSERT_TRUE (zuvSlotMenu::copyStateToClipboard (processor, 0, { "Factory/Grindy Pedal", false, false, {} }));

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto startFrom = [&]
        {
            load (c.startPreset);
            editor.setExtrasPanelOpen (c.extrasOpen);
            pumpMessages (400); // the panel slides
        };
        startFrom();
        const auto start = parameters();

        open (c.menu);
        const auto at = rowOver (c.menu, c.row, c.behind (editor));
        ASSERT_NE (at, juce::Point<int>()) << "the row lies over the control";

        PressCounter behind (c.behind (editor));
        window.moveTo (at);
        window.tap (at, 300);
        settle();
        ASSERT_EQ (behind.presses, 0);
        const auto oneClick = parameters();
        const auto oneClickKey = editor.cachedSlotKeys[0];
        const auto oneClickDirty = editor.cachedSlotDirty[0];
        const auto oneClickSlot = editor.activeSlotIndex;
        ASSERT_FALSE (shownInFull (c.menu == Menu::presets ? editor.presetCallout : editor.stateMenuCallout));

        startFrom();
        ASSERT_EQ (parameters(), start);
        open (c.menu);
        window.doubleClick (at, 80);
        settle();
        EXPECT_EQ (behind.presses, 0) << "no press reached the control behind the row";

        EXPECT_EQ (parameters(), oneClick);
        EXPECT_EQ (editor.cachedSlotKeys[0], oneClickKey);
        EXPECT_EQ (editor.activeSlotIndex, oneClickSlot);
        EXPECT_EQ (editor.cachedSlotDirty[0], oneClickDirty) << "no \"*\" for a change behind the menu";

        if (c.menu == Menu::presets && juce::String (c.row) == "Spitty Pedal")
            window.saveSnapshot ("preset-row-double-clicked");
    }
}

//==============================================================================
// A click of the user's own right after a row acted: on another control, beside the
// spot of the row's click, or at that spot once the double-click time has passed.
TEST_F (MenuDoubleClick, AClickOfItsOwnRightAfterTheMenuClosedActs)
{
    struct Own
    {
        const char* name;
        Menu menu;
        const char* row;
        juce::Component& (*rowBehind) (Editor&);
        juce::Point<int> offset;
        int afterMs;
    };

    const Own clicks[] = {
        { "on the footswitch after a preset row over the drive knob", Menu::presets, "Bass Madness", driveKnob, {}, 100 },
        { "on the footswitch after the state row over the level knob", Menu::state, "Reset to default", levelKnob, {}, 100 },
        { "ten pixels below the row's click", Menu::presets, "Spitty Pedal", footswitch, { 0, 10 }, 100 },
        { "at the row's spot after the double-click time", Menu::presets, "Spitty Pedal", footswitch, {}, 500 },
    };

    for (const auto& c : clicks)
    {
        SCOPED_TRACE (c.name);
        load ("Factory/Default");
        ASSERT_LT (processor.apvts.getParameter ("bypassOn")->getValue(), 0.5f);

        open (c.menu);
        const auto at = rowOver (c.menu, c.row, c.rowBehind (editor));
        ASSERT_NE (at, juce::Point<int>());
        window.moveTo (at);
        window.tap (at, 300);
        ASSERT_FALSE (shownInFull (c.menu == Menu::presets ? editor.presetCallout : editor.stateMenuCallout))
            << "the row acted";

        const auto target = &c.rowBehind (editor) == &editor.bypassSwitch ? at + c.offset
                                                                          : window.centreOf (editor.bypassSwitch);
        ASSERT_TRUE (editor.getLocalArea (nullptr, editor.bypassSwitch.getScreenBounds()).contains (target));
        window.moveTo (target, 10);
        window.tap (target, c.afterMs - 30);
        settle();
        EXPECT_GT (processor.apvts.getParameter ("bypassOn")->getValue(), 0.5f);
    }
}
} // namespace

namespace
{
//==============================================================================
// Presses are judged by when they were made and as JUCE counts a double click: a second
// press handled late still belongs to the run; a press made after the double-click time
// from the first press, or with another button, is a click of its own.
TEST_F (MenuDoubleClick, PressesAreJudgedByWhenTheyWereMadeAndWithWhichButton)
{
    struct Press
    {
        const char* name;
        Menu menu;
        const char* row;
        juce::Component& (*behind) (Editor&);
        bool extrasOpen;
        int firstHeldMs;    // how long the row's click is held
        int secondAfterMs;  // the next press, after the first press was made
        int handledAfterMs; // when the next press is handled, after the first press
        juce::ModifierKeys buttons;
        bool reaches;
    };

    const auto left = juce::ModifierKeys::leftButtonModifier;
    const Press presses[] = {
        { "a second press made 80 ms after, handled 700 ms after", Menu::presets, "Spitty Pedal", footswitch, false,
          20, 80, 700, left, false },
        { "a state row's slow click, the next press 450 ms after the first", Menu::state, "Copy state",
          channelModeButton, true, 300, 450, 450, left, true },
        { "a right click 100 ms after a row's left click", Menu::presets, "Bass Madness", driveKnob, false, 20, 100, 100,
          juce::ModifierKeys::rightButtonModifier, true },
    };

    for (const auto& c : presses)
    {
        SCOPED_TRACE (c.name);
        load ("Factory/Bass Madness");
        editor.setExtrasPanelOpen (c.extrasOpen);
        pumpMessages (400);
        window.time += 1000;

        open (c.menu);
        const auto at = rowOver (c.menu, c.row, c.behind (editor));
        ASSERT_NE (at, juce::Point<int>()) << "the row lies over the control";
        window.moveTo (at);
        window.pointAt (at);

        // An event made at `madeAt`, handled now; the shield's clock never runs behind it.
        const auto send = [&] (juce::ModifierKeys mods, juce::int64 madeAt)
        {
            window.time = std::max (window.time, madeAt);
            juce::ModifierKeys::currentModifiers = mods;
            window.peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), mods,
                                            juce::MouseInputSource::defaultPressure,
                                            juce::MouseInputSource::defaultOrientation, madeAt);
        };

        const auto first = window.time + 300;
        send (left, first);
        pumpMessages (20);
        send ({}, first + c.firstHeldMs);
        pumpMessages (20);
        ASSERT_FALSE (shownInFull (c.menu == Menu::presets ? editor.presetCallout : editor.stateMenuCallout))
            << "the row acted";
        const auto afterRow = parameters();

        PressCounter behind (c.behind (editor));
        window.time = first + c.handledAfterMs; // the shield's clock: when the press is handled
        send (c.buttons, first + c.secondAfterMs);
        pumpMessages (20);
        send ({}, first + c.secondAfterMs + 20);
        juce::ModifierKeys::currentModifiers = {};
        settle();

        if (c.reaches)
        {
            // A forwarded press reaches the control itself, not its listeners: judge by effect
            // where the control has one.
            if (&c.behind (editor) == &editor.channelModeButton)
                EXPECT_NE (parameters(), afterRow) << "the channel button acted";
            else
                EXPECT_EQ (behind.presses, 1) << "the press reached the control";
        }
        else
        {
            EXPECT_EQ (behind.presses, 0) << "the rest of the double click was swallowed";
            EXPECT_EQ (parameters(), afterRow);
        }
    }
}
} // namespace
