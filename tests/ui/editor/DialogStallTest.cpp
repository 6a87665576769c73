// A question raised while the editor stalls, with real input through the X server: the
// message thread is blocked at once after the click or key that raises the question, or
// late in its fade-in, and a click on its confirming button or a Return is queued
// meanwhile; the user then answers deliberately. Queued input answers nothing, however
// long the stall; CANCEL keeps the preset on disk as it was; a deliberate click on the
// confirming button, once the question has been shown for a moment, acts at once.

#include "EditorDialogFixture.h"
#include "support/KeptFile.h"
#include "ui/dialogs/PresetCalloutContent.h"

#include <atomic>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <thread>
#include <vector>

namespace
{
using namespace editorTest;

// A press and release through the X server (XTest), as a user's hand makes them. The
// caller waits for xdotool: on the message thread, that is a stall of the editor. The
// pointer is moved only when it is elsewhere: a synchronous move onto the spot it already
// rests on waits for a motion that never comes.
bool clickBlocking (juce::Point<int> onScreen)
{
    const auto x = std::to_string (onScreen.x), y = std::to_string (onScreen.y);
    const auto script = "eval $(xdotool getmouselocation --shell); if [ \"$X $Y\" = \"" + x + " " + y
                        + "\" ]; then xdotool click 1; else xdotool mousemove --sync " + x + " " + y + " click 1; fi";
    return std::system (("sh -c '" + script + "'").c_str()) == 0;
}

bool keyBlocking (const char* key) { return std::system ((std::string ("xdotool key ") + key).c_str()) == 0; }

// Dispatches one message at a time, so the test stops the moment the condition holds.
template <typename Condition>
bool dispatchUntil (Condition condition, int maxMs = 3000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) maxMs;
    while (! condition() && (juce::int32) (end - juce::Time::getMillisecondCounter()) > 0)
        if (! juce::detail::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    return condition();
}

// The same input while the editor runs on: the hand works on a thread of its own.
template <typename Hand>
bool whileRunning (Hand hand)
{
    std::atomic<bool> done { false }, ok { false };
    std::thread thread ([&]
                        {
                            ok = hand();
                            done = true; });
    dispatchUntil ([&]
                   { return done.load(); },
                   10000);
    thread.join();
    return ok;
}

bool realClick (juce::Point<int> onScreen)
{
    return whileRunning ([onScreen]
                         { return clickBlocking (onScreen); });
}

bool realKey (const char* key)
{
    return whileRunning ([key]
                         { return keyBlocking (key); });
}

struct Case;
struct Question;

struct DialogStall : EditorDialogFixture
{
    juce::Point<int> onScreen (juce::Component& c) const { return c.getScreenBounds().getCentre(); }

    // The preset "Lead" saved and loaded, no dialog open, the pointer resting on a blank spot.
    void freshStart (float drive)
    {
        for (int i = 0; i < 4 && dialog() != nullptr; ++i)
        {
            window.press (juce::KeyPress (juce::KeyPress::escapeKey));
            settle();
        }
        setDrive (drive);
        editor.savePresetWithName ("Lead");
        settle();
        ASSERT_TRUE (realClick (editor.localPointToGlobal (blankSpot())));
        pumpMessages (600); // past the double-click time of any earlier click
    }

    juce::Component* newestHost() const { return editor.newestDialogHost.getComponent(); }

    // The "Delete Current Preset" row of the preset menu, clicked.
    void clickDeleteRow()
    {
        ASSERT_TRUE (realClick (onScreen (editor.presetNameButton)));
        ASSERT_TRUE (pumpUntil ([&]
                                { return editor.presetCallout != nullptr && editor.presetCallout->getAlpha() >= 1.0f; }));
        auto* content = findBelow<ZuvDialog::PresetCalloutContent> (editor.presetCallout.getComponent());
        ASSERT_NE (content, nullptr);
        int row = -1;
        for (size_t i = 0; i < content->visibleRows.size(); ++i)
            if (content->visibleRows[i].kind == ZuvDialog::PresetCalloutContent::deleteAction)
                row = (int) i;
        ASSERT_GE (row, 0);
        content->list.scrollToEnsureRowIsOnscreen (row);
        pumpMessages (50);
        const auto area = content->list.getRowPosition (row, true);
        ASSERT_TRUE (realClick (content->list.localPointToGlobal (area.getCentre())));
    }

    void blockMessageThread (const Case& c, juce::Point<int> confirmAt, bool& queued);
    void runCase (const Case& c, float drive);
    void runCases (const std::vector<Case>& cases);

    // The preset "Lead" as on disk, to tell whether a question was answered.
    KeptFile keepLead() { return KeptFile (userFile ("Lead")); }

    // Return in the save dialog on the name of an existing preset.
    void returnOnExistingName()
    {
        editor.doSavePreset();
        ASSERT_TRUE (pumpUntil ([&]
                                { return dialogOnScreen() && nameField() != nullptr; }));
        settle();
        nameField()->setText ("Lead", false);
        ASSERT_TRUE (realKey ("Return"));
    }
};

struct Question
{
    const char* title;
    const char* confirm;
    const char* cancel;
    void (DialogStall::*raise)();
};

const Question deleteQuestion { "Delete Preset", "Delete", "Cancel", &DialogStall::clickDeleteRow };
const Question overwriteQuestion { "Overwrite Preset", "OVERWRITE", "CANCEL", &DialogStall::returnOnExistingName };

enum class Queued
{
    click, // on the confirming button
    returnKey
};

struct Case
{
    const Question& question;
    int stallMs;
    int queuedAtMs;    // when, into the stall, the queued input is made
    bool confirmAfter; // the deliberate click: on the confirming button, else on CANCEL
    int stallFromMs = 0; // when, after the question appeared, the stall begins; -1: as its fade-in ends
    Queued queued = Queued::click;
};

juce::String describe (const Case& c)
{
    const auto from = c.stallFromMs < 0 ? juce::String ("the end of the fade")
                                        : juce::String (c.stallFromMs) + " ms into the fade";
    return juce::String (c.question.title) + ", stalled " + juce::String (c.stallMs) + " ms from " + from + ", "
           + (c.queued == Queued::click ? "click" : "Return")
           + " queued at " + juce::String (c.queuedAtMs) + " ms, then "
           + (c.confirmAfter ? c.question.confirm : c.question.cancel);
}

// Blocks the message thread for the stall, with the input queued meanwhile.
void DialogStall::blockMessageThread (const Case& c, juce::Point<int> confirmAt, bool& queued)
{
    std::thread hand ([&]
                      {
                          juce::Thread::sleep (c.queuedAtMs);
                          queued = c.queued == Queued::click ? clickBlocking (confirmAt) : keyBlocking ("Return"); });
    juce::Thread::sleep (c.stallMs);
    hand.join();
}

void DialogStall::runCase (const Case& c, float drive)
{
    freshStart (drive);
    ASSERT_TRUE (userFile ("Lead").existsAsFile());
    const auto lead = keepLead();
    setDrive (drive + 0.5f); // an overwrite would write something else

    // Raised, then the editor stalls, at once or late in the fade; meanwhile input lands
    // on the confirming button where it is appearing.
    const auto* before = newestHost();
    bool queued = false;
    (this->*c.question.raise)();
    ASSERT_TRUE (dispatchUntil ([&]
                                { return newestHost() != nullptr && newestHost() != before
                                         && dialogTitle() == c.question.title; }));
    const auto appearedAt = juce::Time::getMillisecondCounterHiRes();
    auto* confirm = findButton (c.question.confirm);
    ASSERT_NE (confirm, nullptr);
    const auto confirmAt = onScreen (*confirm);
    if (c.stallFromMs < 0)
        dispatchUntil ([&]
                       { return dialogOnScreen(); });
    else
        dispatchUntil ([&]
                       { return juce::Time::getMillisecondCounterHiRes() - appearedAt >= c.stallFromMs; });
    blockMessageThread (c, confirmAt, queued);
    ASSERT_TRUE (queued);

    ASSERT_TRUE (pumpUntil ([&]
                            { return dialogOnScreen(); }));
    pumpMessages (300);
    EXPECT_TRUE (lead.unchanged()) << "the queued input answered";
    ASSERT_EQ (dialogTitle(), c.question.title) << "the question is still asked";

    // Read for a moment, then answered.
    settle();
    auto* answer = findButton (c.confirmAfter ? c.question.confirm : c.question.cancel);
    ASSERT_NE (answer, nullptr);
    ASSERT_TRUE (realClick (onScreen (*answer)));
    settle (500);
    EXPECT_NE (dialogTitle(), c.question.title) << "the deliberate click answered at once";

    if (! c.confirmAfter)
        EXPECT_TRUE (lead.unchanged());
    else if (&c.question == &deleteQuestion)
        EXPECT_FALSE (lead.file.existsAsFile());
    else
        EXPECT_NE (lead.file.loadFileAsString(), lead.text);
}

// Runs every case on its own and counts the cases that failed.
void DialogStall::runCases (const std::vector<Case>& cases)
{
    const auto failures = []
    { return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count(); };

    int failed = 0;
    for (size_t i = 0; i < cases.size(); ++i)
    {
        SCOPED_TRACE (describe (cases[i]));
        const auto failuresBefore = failures();
        runCase (cases[i], 2.0f + (float) (i % 7));
        if (failures() != failuresBefore)
        {
            ++failed;
            std::cout << "failed: " << describe (cases[i]) << std::endl;
        }
    }
    EXPECT_EQ (failed, 0) << "of " << cases.size() << " cases";
}

// The short stall races the question's fade-in and the menu's double-click time against
// the queued input, so it runs often, with the queued click made at several moments.
TEST_F (DialogStall, AQueuedPressNeverAnswersAndTheNextClickAnswersAtOnce)
{
    std::vector<Case> cases;
    for (const auto* q : { &deleteQuestion, &overwriteQuestion })
    {
        for (const auto queuedAt : { 30, 200, 450 })
            cases.push_back ({ *q, 500, queuedAt, false });
        cases.push_back ({ *q, 500, 200, true });
        cases.push_back ({ *q, 3000, 200, false });
        cases.push_back ({ *q, 3000, 1500, true });
        cases.push_back ({ *q, 10000, 200, false });
    }
    runCases (cases);
}

// An impatient Return, pressed while the editor is busy before the question is shown or
// as its fade-in ends, answers nothing: it was made before the question could be read.
TEST_F (DialogStall, AQueuedReturnNeverAnswers)
{
    std::vector<Case> cases;
    for (const auto* q : { &deleteQuestion, &overwriteQuestion })
    {
        cases.push_back ({ *q, 1500, 150, false, 0, Queued::returnKey });
        cases.push_back ({ *q, 1000, 500, false, 0, Queued::returnKey });
        cases.push_back ({ *q, 1500, 50, true, 200, Queued::returnKey });
    }
    runCases (cases);
}

// The editor stalls late in the question's fade-in, or just as it ends, with a press on
// the confirming button made before the question could be read; CANCEL afterwards must
// keep the preset.
TEST_F (DialogStall, APressAsTheFadeInEndsNeverAnswersAndCancelKeepsThePreset)
{
    std::vector<Case> cases;
    for (const auto* q : { &deleteQuestion, &overwriteQuestion })
        for (const auto stallFrom : { 160, 200, 240, -1 })
            for (const auto queuedAt : { 20, 120 })
                cases.push_back ({ *q, 1500, queuedAt, false, stallFrom });
    runCases (cases);
}

// Return pressed twice on the name of an existing preset: the second Return, made before
// the overwrite question could be read, must not overwrite it.
TEST_F (DialogStall, ASecondReturnInTheSaveDialogDoesNotOverwrite)
{
    for (const auto gapMs : { 100, 300, 450, 600 })
    {
        SCOPED_TRACE ("Return twice, " + juce::String (gapMs) + " ms apart");
        freshStart (3.0f);
        const auto lead = keepLead();
        setDrive (4.5f);

        editor.doSavePreset();
        ASSERT_TRUE (pumpUntil ([&]
                                { return nameField() != nullptr; }));
        settle();
        nameField()->setText ("Lead", false);
        std::thread hand ([gapMs]
                          {
                              keyBlocking ("Return");
                              juce::Thread::sleep (gapMs);
                              keyBlocking ("Return"); });
        pumpMessages (gapMs + 400);
        hand.join();
        settle();
        EXPECT_TRUE (lead.unchanged()) << "the second Return overwrote the preset";
        EXPECT_EQ (dialogTitle(), "Overwrite Preset");

        // Read, then answered by Return.
        ASSERT_TRUE (realKey ("Return"));
        settle();
        EXPECT_FALSE (lead.unchanged()) << "a Return once the question was read overwrote it";
        EXPECT_EQ (editor.getOpenDialogCount(), 0);
    }
}

// In a sluggish host every press waits: here each press the editor ever handled was
// handled 2.5 s late (nothing in this process is pressed promptly first). A press on the
// confirming button made while the question is still fading in, handled as late, answers
// nothing, and CANCEL afterwards keeps the preset.
TEST_F (DialogStall, AfterPressesThatAllWaitedAPressDuringTheFadeStillAnswersNothing)
{
    setDrive (5.0f);
    editor.savePresetWithName ("Lead");
    settle();
    ASSERT_TRUE (userFile ("Lead").existsAsFile());

    // Blocks the message thread for 2.5 s from `fromMs` after `startMs`, with a click at
    // `at` made 20 ms into the block.
    const auto lateClick = [] (juce::Point<int> at, double startMs, int fromMs)
    {
        dispatchUntil ([&]
                       { return juce::Time::getMillisecondCounterHiRes() - startMs >= fromMs; });
        bool clicked = false;
        std::thread hand ([&]
                          {
                              juce::Thread::sleep (20);
                              clicked = clickBlocking (at); });
        juce::Thread::sleep (2500);
        hand.join();
        return clicked;
    };

    const auto spot = editor.localPointToGlobal (blankSpot());
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE (lateClick (spot, juce::Time::getMillisecondCounterHiRes(), 0));
        pumpMessages (600);
    }

    struct Raise
    {
        const char* title;
        const char* confirm;
        const char* cancel;
        std::function<void()> ask;
    };
    const Raise questions[] = {
        { "Delete Preset", "Delete", "Cancel", [this]
          { editor.confirmAndDeleteCurrent(); } },
        { "Overwrite Preset", "OVERWRITE", "CANCEL", [this]
          { returnOnExistingName(); } },
    };

    for (const auto& q : questions)
    {
        SCOPED_TRACE (q.title);
        const auto lead = keepLead();
        setDrive (6.0f);
        const auto* before = newestHost();
        q.ask();
        ASSERT_TRUE (dispatchUntil ([&]
                                    { return newestHost() != nullptr && newestHost() != before && dialogTitle() == q.title; }));
        const auto appearedAt = juce::Time::getMillisecondCounterHiRes();
        auto* confirm = findButton (q.confirm);
        ASSERT_NE (confirm, nullptr);

        // Made 70 % into the fade-in; a host that serves timers first ends the fade before the
        // press is handled.
        ASSERT_TRUE (lateClick (onScreen (*confirm), appearedAt, 175));
        if (auto* host = dynamic_cast<zuvrik::ui::ModalTransitionHost*> (newestHost()); host != nullptr && host->isTransitionRunning())
            host->timerCallback();
        pumpMessages (600);
        EXPECT_TRUE (lead.unchanged()) << "the press made during the fade answered";
        ASSERT_EQ (dialogTitle(), q.title);

        settle();
        ASSERT_TRUE (realClick (onScreen (*findButton (q.cancel))));
        settle (500);
        EXPECT_TRUE (lead.unchanged()) << "CANCEL kept the preset";
        EXPECT_EQ (editor.getOpenDialogCount(), 0);
    }
}
} // namespace
