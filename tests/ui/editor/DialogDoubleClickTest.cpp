// Double and triple clicks on dialog buttons in a real window, the extras panel open: the
// first click closes the dialog, and the rest of the run must not reach the control the
// button lay over (a knob takes a double click as its reset). A press made before a
// question was on screen, handled only once it is, answers nothing.

#include "EditorDialogFixture.h"
#include "support/ClickProbes.h"

#include <map>
#include <memory>
#include <optional>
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
// The editor is busy while the question fades in: a click made where DELETE will appear,
// 50 ms after the question was asked, is handled only once the question is on screen.
TEST_F (DialogDoubleClick, AQueuedClickMadeBeforeTheQuestionWasShownAnswersNothing)
{
    freshStart();
    editor.savePresetWithName ("Lead");
    settle();
    ASSERT_TRUE (userFile ("Lead").existsAsFile());

    const auto askedAt = window.time;
    editor.confirmAndDeleteCurrent();
    window.time += 300; // the fade's time passes while the editor is busy
    settle();
    ASSERT_TRUE (dialogOnScreen());
    auto* button = findButton ("Delete");
    ASSERT_NE (button, nullptr);
    const auto at = window.centreOf (*button);

    // Made at askedAt + 50 and + 70, handled now.
    window.pointAt (at);
    auto send = [&] (juce::ModifierKeys mods, juce::int64 madeAt)
    {
        juce::ModifierKeys::currentModifiers = mods;
        window.peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), mods,
                                        juce::MouseInputSource::defaultPressure,
                                        juce::MouseInputSource::defaultOrientation, madeAt);
    };
    send ({}, askedAt + 40);
    send (juce::ModifierKeys::leftButtonModifier, askedAt + 50);
    send ({}, askedAt + 70);
    juce::ModifierKeys::currentModifiers = {};
    settle();
    EXPECT_TRUE (userFile ("Lead").existsAsFile()) << "the unseen question was not answered";
    EXPECT_TRUE (dialogOnScreen());

    // A click made once it is shown answers it.
    window.time += 300;
    window.moveTo (at, 600);
    window.tap (at, 300);
    settle();
    EXPECT_FALSE (userFile ("Lead").existsAsFile());
    EXPECT_EQ (editor.getOpenDialogCount(), 0);
}

//==============================================================================
// The clocks a real session runs on, held by the test: the process's monotonic clock,
// the wall clock (which may step under the running editor), and the events' own times,
// which the window code takes from the window system's clock plus an offset it fixes
// from the wall clock at the first event it handles, however late that is.
struct SessionClocks : EditorDialogFixture
{
    double mono = 1.0e7;
    double wallAheadMs = (double) juce::Time::currentTimeMillis() - 1.0e7;
    std::optional<double> eventOffsetMs;

    SessionClocks()
    {
        editor.eventClock.localClock = [this]
        { return mono; };
        editor.eventClock.wallClock = [this]
        { return (juce::int64) (mono + wallAheadMs); };
    }

    // The window system's clock runs with the monotonic one.
    juce::int64 stamp (double madeAt)
    {
        if (! eventOffsetMs.has_value())
            eventOffsetMs = mono + wallAheadMs - madeAt;
        return (juce::int64) (madeAt + *eventOffsetMs);
    }

    // An event made at `madeAt` (monotonic clock), handled now.
    void send (juce::Point<int> at, juce::ModifierKeys mods, double madeAt)
    {
        window.pointAt (at);
        juce::ModifierKeys::currentModifiers = mods;
        window.peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), mods,
                                        juce::MouseInputSource::defaultPressure,
                                        juce::MouseInputSource::defaultOrientation, stamp (madeAt));
        juce::ModifierKeys::currentModifiers = mods.withoutMouseButtons();
    }

    // A press made at `madeAt` and handled `lateMs` later, released 20 ms after that.
    void click (juce::Point<int> at, double madeAt, double lateMs)
    {
        mono = madeAt + lateMs;
        send (at, {}, madeAt);
        send (at, juce::ModifierKeys::leftButtonModifier, madeAt);
        pumpMessages (20);
        mono += 20;
        send (at, {}, mono);
        pumpMessages (20);
    }

    // A spot of the editor where a click changes nothing.
    juce::Point<int> blankSpot() const
    {
        for (int y = editor.getHeight() - 4; y > 0; y -= 4)
            for (int x = 4; x < editor.getWidth(); x += 4)
                if (editor.getComponentAt (x, y) == &editor)
                    return { x, y };
        return {};
    }
};

// The Delete question fades in and is shown; a press on DELETE made before that, handled
// only once it is shown, answers nothing, and a press made 0.1 s or 40 s after it answers
// it, whatever the wall clock did and however late the first event was handled.
TEST_F (SessionClocks, APressIsJudgedByWhenItWasMadeAgainstWhenTheQuestionWasShown)
{
    struct Session
    {
        const char* name;
        double firstEventLateMs, wallStepMs;
    };
    const Session sessions[] = {
        { "wall clock stepped +1 s", 0, 1000 },
        { "wall clock stepped +3 s", 0, 3000 },
        { "wall clock stepped -3 s", 0, -3000 },
        { "wall clock stepped +60 s", 0, 60000 },
        { "first event handled 0.5 s late", 500, 0 },
        { "first event handled 6 s late", 6000, 0 },
    };

    struct Press
    {
        const char* name;
        double madeAfterShownMs, lateMs;
        bool answers;
    };
    const Press presses[] = {
        { "made 0.1 s after the question was shown", 100, 0, true },
        { "made 0.15 s before it was shown, handled 0.4 s after", -150, 550, false },
        { "made 0.3 s before it was shown, handled 1 s after", -300, 1300, false },
        { "made 40 s after it was shown", 40000, 0, true },
    };

    const auto spot = blankSpot();
    ASSERT_NE (spot, juce::Point<int>());

    for (const auto& session : sessions)
    {
        for (const auto& press : presses)
        {
            SCOPED_TRACE (juce::String (session.name) + ", a press " + press.name);

            // A session of its own: the editor opened, its first event handled late, then
            // the wall clock stepped, then an ordinary click.
            mono += 100000.0;
            eventOffsetMs.reset();
            click (spot, mono, session.firstEventLateMs);
            wallAheadMs += session.wallStepMs;
            click (spot, mono + 2000, 0);

            editor.savePresetWithName ("Lead");
            settle();
            ASSERT_TRUE (userFile ("Lead").existsAsFile());

            mono += 1000;
            editor.confirmAndDeleteCurrent();
            mono += ModalTransitionHost::transitionMs; // the clock waits while the fade runs
            settle();
            ASSERT_TRUE (dialogOnScreen());
            const auto shownAt = mono;
            auto* button = findButton ("Delete");
            ASSERT_NE (button, nullptr);

            click (window.centreOf (*button), shownAt + press.madeAfterShownMs, press.lateMs);
            settle();
            EXPECT_EQ (! userFile ("Lead").existsAsFile(), press.answers);
            EXPECT_EQ (editor.getOpenDialogCount(), press.answers ? 0 : 1);

            if (dialog() != nullptr)
            {
                window.press (juce::KeyPress (juce::KeyPress::escapeKey));
                settle();
            }
        }
    }
}
} // namespace
