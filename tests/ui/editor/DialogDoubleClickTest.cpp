// Double and triple clicks on dialog buttons in a real window, the extras panel open: the
// first click closes the dialog, and the rest of the run must not reach the control the
// button lay over (a knob takes a double click as its reset). A press handled while the
// editor was busy, or before the question could be read, answers nothing.

#include "EditorDialogFixture.h"
#include "support/ClickProbes.h"

#include <map>
#include <memory>
#include <string>
#include <typeinfo>

namespace
{
using namespace editorTest;
using Editor = BrelkTalveAudioProcessorEditor;
using zuvrik::ui::ModalTransitionHost;

struct DialogDoubleClick : EditorDialogFixture
{
    DialogDoubleClick()
    {
        // The shield's time follows the events', so a slow machine cannot stretch a double click.
        editor.menuClickShield.clock = [this]
        { return window.time; };
    }

    std::map<std::string, float> parameters() const { return parameterValues (processor); }

    void setHpf (float hz)
    {
        auto* p = processor.apvts.getParameter ("hpfHz");
        p->setValueNotifyingHost (p->convertTo0to1 (hz));
    }

    // The default preset, the extras panel open, no dialog and no user preset; the event
    // clock well past any earlier click.
    void freshStart()
    {
        for (int i = 0; i < 4 && dialog() != nullptr; ++i)
        {
            window.press (juce::KeyPress (juce::KeyPress::escapeKey));
            settle();
        }
        for (auto& file : processor.presetManager->userFolder.findChildFiles (juce::File::findFiles, true, "*.zuv"))
            file.deleteFile();
        editor.loadPresetByName ("Factory/Default");
        processor.apvts.getParameter ("bypassOn")->setValueNotifyingHost (0.0f);
        editor.setExtrasPanelOpen (true);
        pumpMessages (400); // the panel slides
        window.time += 2000;
    }

    // A name typed into the name dialog and confirmed with Return (no click to cover).
    void answerNameDialog (const juce::String& name)
    {
        ASSERT_TRUE (pumpUntil ([&]
                                { return dialogOnScreen() && nameField() != nullptr; }));
        settle();
        nameField()->selectAll();
        type (name);
        window.press (juce::KeyPress (juce::KeyPress::returnKey));
    }

    // The control a press at `at` would reach with the dialog out of the way.
    juce::Component* controlUnder (juce::Point<int> at)
    {
        auto* host = dialog();
        host->setVisible (false);
        auto* c = editor.getComponentAt (at);
        host->setVisible (true);
        for (; c != nullptr && c != &editor; c = c->getParentComponent())
            if (dynamic_cast<juce::Slider*> (c) != nullptr || dynamic_cast<juce::Button*> (c) != nullptr)
                return c;
        return nullptr;
    }

    struct Outcome
    {
        std::map<std::string, float> values;
        bool dirty;
        juce::String key;
        int presses;
    };

    // Raises the dialog from a fresh start and clicks `button` `clicks` times, `gapMs` apart.
    Outcome run (const std::function<void (DialogDoubleClick&)>& raise, const juce::String& button, int clicks,
                 int gapMs, juce::String* behindName = nullptr)
    {
        freshStart();
        raise (*this);
        settle();
        EXPECT_TRUE (dialogOnScreen());
        auto* b = findButton (button);
        if (b == nullptr)
        {
            ADD_FAILURE() << "no " << button << " button";
            return {};
        }

        const auto at = window.centreOf (*b);
        auto* behind = controlUnder (at);
        if (behindName != nullptr)
            *behindName = behind != nullptr ? behind->getName() + " (" + typeid (*behind).name() + ")" : juce::String();
        if (behind == nullptr)
            return {};

        std::unique_ptr<PressCounter> counter;
        window.moveTo (at, 600); // a move after the double-click time: nothing earlier is covered
        window.tap (at, 300);
        counter = std::make_unique<PressCounter> (*behind);
        for (int i = 1; i < clicks; ++i)
        {
            pumpMessages (gapMs - 20);
            window.tap (at, gapMs - 20);
        }
        settle (500);
        return { parameters(), editor.cachedSlotDirty[editor.activeSlotIndex],
                 editor.cachedSlotKeys[editor.activeSlotIndex], counter->presses };
    }
};

//==============================================================================
TEST_F (DialogDoubleClick, TheRestOfTheRunNeverReachesTheControlBehindTheButton)
{
    struct Case
    {
        const char* name;
        std::function<void (DialogDoubleClick&)> raise;
        const char* button;
    };

    const auto deleteQuestion = [] (DialogDoubleClick& t)
    {
        t.editor.savePresetWithName ("Lead");
        settle();
        t.setHpf (180.0f);
        settle();
        t.editor.confirmAndDeleteCurrent();
    };
    const auto nameDialog = [] (DialogDoubleClick& t)
    {
        t.setHpf (180.0f);
        settle();
        t.editor.doSavePreset();
    };
    const auto overwriteQuestion = [] (DialogDoubleClick& t)
    {
        t.editor.savePresetWithName ("Mine");
        settle();
        t.setHpf (180.0f);
        settle();
        t.editor.doSavePreset();
        t.answerNameDialog ("Mine");
        ASSERT_TRUE (pumpUntil ([&]
                                { return t.dialogTitle() == "Overwrite Preset"; }));
    };
    const auto invalidName = [] (DialogDoubleClick& t)
    {
        t.setHpf (180.0f);
        settle();
        t.editor.doSavePreset();
        t.answerNameDialog ("..");
        ASSERT_TRUE (pumpUntil ([&]
                                { return t.dialogTitle() == "Invalid Name"; }));
    };

    const Case cases[] = {
        { "Delete Preset, Cancel", deleteQuestion, "Cancel" },
        { "Delete Preset, Delete", deleteQuestion, "Delete" },
        { "Save Preset, CANCEL", nameDialog, "CANCEL" },
        { "Save Preset, SAVE", nameDialog, "SAVE" },
        { "Overwrite Preset, CANCEL", overwriteQuestion, "CANCEL" },
        { "Overwrite Preset, OVERWRITE", overwriteQuestion, "OVERWRITE" },
        { "Invalid Name, OK", invalidName, "OK" },
    };

    struct Run
    {
        int clicks, gapMs;
    };
    const Run runs[] = { { 2, 100 }, { 2, 200 }, { 2, 260 }, { 2, 350 }, { 3, 150 }, { 3, 300 } };

    int overAControl = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::String behind;
        const auto once = run (c.raise, c.button, 1, 0, &behind);
        if (behind.isEmpty())
            continue;
        ++overAControl;
        SCOPED_TRACE (behind.toStdString());
        ASSERT_EQ (once.presses, 0);

        for (const auto& r : runs)
        {
            SCOPED_TRACE (juce::String (r.clicks) + " clicks " + juce::String (r.gapMs) + " ms apart");
            const auto many = run (c.raise, c.button, r.clicks, r.gapMs);
            EXPECT_EQ (many.presses, 0) << "no press reached the control behind the button";
            EXPECT_EQ (many.values, once.values);
            EXPECT_EQ (many.dirty, once.dirty) << "the \"*\" as after one click";
            EXPECT_EQ (many.key, once.key);
        }
    }
    EXPECT_GE (overAControl, 2) << "buttons lie over controls of the extras panel";
}

//==============================================================================
// A click right after a dialog button closed its dialog, on another control or with
// another button, acts at once.
TEST_F (DialogDoubleClick, AClickOfItsOwnRightAfterTheDialogClosedActs)
{
    struct Own
    {
        const char* name;
        bool sameSpot;
        juce::ModifierKeys buttons;
        int afterMs;
    };
    const Own clicks[] = {
        { "on another knob of the panel 100 ms after", false, juce::ModifierKeys::leftButtonModifier, 100 },
        { "a right click at the same spot 100 ms after", true, juce::ModifierKeys::rightButtonModifier, 100 },
    };

    for (const auto& c : clicks)
    {
        SCOPED_TRACE (c.name);
        freshStart();
        editor.savePresetWithName ("Lead");
        settle();
        editor.confirmAndDeleteCurrent();
        settle();
        auto* cancel = findButton ("Cancel");
        ASSERT_NE (cancel, nullptr);
        const auto at = window.centreOf (*cancel);
        auto* behind = controlUnder (at);
        ASSERT_NE (behind, nullptr);

        window.moveTo (at, 600);
        window.tap (at, 300);
        PressCounter behindCount (*behind);
        auto& other = behind == &editor.mixKnob ? editor.lpfKnob : editor.mixKnob;
        PressCounter otherCount (other);
        const auto target = c.sameSpot ? at : window.centreOf (other);
        if (! c.sameSpot)
            window.moveTo (target, 10);
        pumpMessages (c.afterMs);
        window.pointAt (target);
        window.mouse (target, c.buttons, c.afterMs - 20);
        pumpMessages (20);
        window.mouse (target, {}, 20);
        juce::ModifierKeys::currentModifiers = {};
        settle();
        EXPECT_EQ ((c.sameSpot ? behindCount : otherCount).presses, 1) << "the click reached the control";
    }
}

//==============================================================================
// Presses on a question's confirming button, sent through the window's peer with event
// times of every kind: the events' clock may have wrapped or stepped (on some systems it
// follows the wall clock), so their times tell nothing. A press handled while the editor
// was busy (its message thread blocked) or in the question's first moment on screen
// answers nothing; a press handled once it has been shown for that moment answers at
// once, whatever time it carries.
TEST_F (DialogDoubleClick, APressIsJudgedByTheEditorsRunningNotByItsEventTime)
{
    constexpr juce::int64 wrapMs = (juce::int64) 1 << 32; // the window system's 32-bit clock
    constexpr juce::int64 hourMs = 3600 * 1000;

    struct Stamp
    {
        const char* name;
        juce::int64 offsetMs;
    };
    const Stamp stamps[] = {
        { "stamped now", 0 },
        { "stamped before a wrap of the events' clock", wrapMs },
        { "stamped after a wrap of the events' clock", -wrapMs },
        { "stamped an hour ahead", hourMs },
        { "stamped an hour behind", -hourMs },
    };

    enum class When
    {
        rightAfterAStall,
        inTheFirstMoment,
        onceReadable
    };
    struct Press
    {
        const char* name;
        When when;
    };
    const Press presses[] = {
        { "handled right after the editor was busy 0.6 s", When::rightAfterAStall },
        { "handled 0.1 s after the question was shown", When::inTheFirstMoment },
        { "handled once it was shown for a moment", When::onceReadable },
    };

    for (const auto& stamp : stamps)
    {
        for (const auto& press : presses)
        {
            SCOPED_TRACE (juce::String (press.name) + ", " + stamp.name);
            freshStart();
            editor.savePresetWithName ("Lead");
            settle();
            ASSERT_TRUE (userFile ("Lead").existsAsFile());

            editor.confirmAndDeleteCurrent();
            if (press.when == When::rightAfterAStall)
            {
                settle();
                juce::Thread::sleep (600);
            }
            else
            {
                ASSERT_TRUE (pumpUntil ([&]
                                        { return dialogOnScreen(); }));
                if (press.when == When::inTheFirstMoment)
                    pumpMessages (100);
                else
                    settle();
            }

            auto* button = findButton ("Delete");
            ASSERT_NE (button, nullptr);
            const auto at = window.centreOf (*button);
            window.pointAt (at);
            const auto madeAt = juce::Time::currentTimeMillis() + stamp.offsetMs;
            auto send = [&] (juce::ModifierKeys mods, juce::int64 time)
            {
                juce::ModifierKeys::currentModifiers = mods;
                window.peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), mods,
                                                juce::MouseInputSource::defaultPressure,
                                                juce::MouseInputSource::defaultOrientation, time);
            };
            send ({}, madeAt);
            send (juce::ModifierKeys::leftButtonModifier, madeAt + 10);
            send ({}, madeAt + 30);
            juce::ModifierKeys::currentModifiers = {};
            settle();

            const auto answers = press.when == When::onceReadable;
            EXPECT_EQ (userFile ("Lead").existsAsFile(), ! answers);
            EXPECT_EQ (editor.getOpenDialogCount(), answers ? 0 : 1);
        }
    }
}
} // namespace
