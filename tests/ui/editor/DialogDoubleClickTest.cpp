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

    // The click that asks, as a row of the preset menu would take: it shows where the
    // events' clock stands.
    const auto spot = blankSpot();
    ASSERT_NE (spot, juce::Point<int>());
    window.moveTo (spot);
    window.tap (spot, 300);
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
        editor.eventClock.useClocks ([this] { return mono; },
                                     [this] { return (juce::int64) (mono + wallAheadMs); });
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
};

// A question raised by the code or by a key, with or without clicks before it, fades in
// and is shown. A press made after that answers it at once, whatever the wall clock or
// the events' own clock did; a press made before it, handled only once it is shown,
// answers nothing where a click before the question showed where the events' clock
// stands, and answers where nothing can tell.
TEST_F (SessionClocks, APressIsJudgedByWhenItWasMadeAgainstWhenTheQuestionWasShown)
{
    constexpr double hourMs = 3600.0 * 1000.0;
    constexpr double wrapMs = 4294967296.0; // the window system's 32-bit clock wraps

    struct Session
    {
        const char* name;
        double firstEventLateMs, wallStepMs, eventClockStepMs;
        int clicks; // 2: one before the steps and one after; 1: one before; 0: none at all
        bool alsoByKey;
    };
    const Session sessions[] = {
        { "wall clock stepped +1 s, then a click", 0, 1000, 0, 2, false },
        { "wall clock stepped +3 s, then a click", 0, 3000, 0, 2, false },
        { "wall clock stepped -3 s, then a click", 0, -3000, 0, 2, false },
        { "wall clock stepped +60 s, then a click", 0, 60000, 0, 2, false },
        { "first event handled 0.5 s late", 500, 0, 0, 2, false },
        { "first event handled 6 s late", 6000, 0, 0, 2, false },
        { "wall clock stepped +5 s since the last click", 0, 5000, 0, 1, true },
        { "wall clock stepped +1 h since the last click", 0, hourMs, 0, 1, true },
        { "wall clock stepped -1 h since the last click", 0, -hourMs, 0, 1, true },
        { "an editor that saw no click, the wall clock stepped +1 h", 0, hourMs, 0, 0, false },
        { "events' clock wrapped between two clicks", 0, 0, -wrapMs, 2, false },
        { "events' clock wrapped since the last click", 0, 0, -wrapMs, 1, false },
    };

    struct Press
    {
        const char* name;
        double madeAfterShownMs, lateMs;
    };
    const Press presses[] = {
        { "made 0.1 s after the question was shown", 100, 0 },
        { "made 2 s after it was shown", 2000, 0 },
        { "made 40 s after it was shown", 40000, 0 },
        { "made 0.2 s before it was shown, handled 0.1 s after", -200, 300 },
        { "made 0.15 s before it was shown, handled 0.4 s after", -150, 550 },
        { "made 0.3 s before it was shown, handled 1 s after", -300, 1300 },
    };

    struct Question
    {
        const char* title;
        const char* button;
        std::function<void (SessionClocks&)> raise;
        bool byKey;
    };
    const Question questions[] = {
        { "Delete Preset", "Delete", [] (SessionClocks& t)
          { t.editor.confirmAndDeleteCurrent(); }, false },
        { "Overwrite Preset", "CANCEL", [] (SessionClocks& t)
          {
              t.editor.doSavePreset();
              ASSERT_TRUE (pumpUntil ([&t] { return t.dialogOnScreen() && t.nameField() != nullptr; }));
              t.nameField()->selectAll();
              t.type ("Lead");
              t.window.press (juce::KeyPress (juce::KeyPress::returnKey));
          },
          true },
    };

    const auto spot = blankSpot();
    ASSERT_NE (spot, juce::Point<int>());

    for (const auto& session : sessions)
    {
        for (const auto& question : questions)
        {
            if (question.byKey && ! session.alsoByKey)
                continue;

            for (const auto& press : presses)
            {
                SCOPED_TRACE (juce::String (session.name) + "; " + question.title + "; a press " + press.name);

                // A session of its own, as in a new process whose window code fixes the
                // events' offset anew: the editor opened, its first event handled late,
                // then the clocks stepped, with clicks before and after as the row says.
                mono += 100000.0;
                eventOffsetMs.reset();
                editor.eventClock.useClocks ([this]
                                             { return mono; },
                                             [this]
                                             { return (juce::int64) (mono + wallAheadMs); });
                if (session.clicks == 0)
                    stamp (mono); // the process's first event went to a window of the host's
                else
                    click (spot, mono, session.firstEventLateMs);
                wallAheadMs += session.wallStepMs;
                if (eventOffsetMs.has_value())
                    *eventOffsetMs += session.eventClockStepMs;
                if (session.clicks == 2)
                    click (spot, mono + 2000, 0);

                editor.savePresetWithName ("Lead");
                settle();
                ASSERT_TRUE (userFile ("Lead").existsAsFile());
                const auto savedAs = userFile ("Lead").loadFileAsString();

                mono += 1000;
                question.raise (*this);
                mono += ModalTransitionHost::transitionMs; // the clock waits while the fade runs
                ASSERT_TRUE (pumpUntil ([&] { return dialogOnScreen() && dialogTitle() == question.title; }));
                const auto shownAt = mono;
                auto* button = findButton (question.button);
                ASSERT_NE (button, nullptr);

                // The clicks before the question tell where the events' clock stands; a wrap
                // since then is told by its size.
                const auto placed = session.clicks > 0;
                const auto answers = press.madeAfterShownMs > 0 || ! placed;

                click (window.centreOf (*button), shownAt + press.madeAfterShownMs, press.lateMs);
                settle();
                EXPECT_EQ (editor.getOpenDialogCount(), answers ? 0 : 1);
                if (question.byKey)
                    EXPECT_EQ (userFile ("Lead").loadFileAsString(), savedAs);
                else
                    EXPECT_EQ (! userFile ("Lead").existsAsFile(), answers);

                for (int i = 0; i < 2 && dialog() != nullptr; ++i)
                {
                    window.press (juce::KeyPress (juce::KeyPress::escapeKey));
                    settle();
                }
                wallAheadMs -= session.wallStepMs; // the next session's events start later, as they would
            }
        }
    }
}
} // namespace
