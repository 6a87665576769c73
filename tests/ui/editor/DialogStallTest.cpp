// A question raised while the editor stalls, with real pointer input through the X
// server: the message thread is blocked right after the click or key that raises the
// question, a press and release are queued on its confirming button meanwhile, and the
// user then clicks deliberately. The queued press answers nothing, however long the
// stall; CANCEL keeps the preset on disk as it was; a deliberate click on the confirming
// button acts at once.

#include "EditorDialogFixture.h"
#include "ui/dialogs/PresetCalloutContent.h"

#include <cstdlib>
#include <iostream>
#include <thread>
#include <vector>

namespace
{
using namespace editorTest;

// A press and release through the X server (XTest), as a user's hand makes them.
bool realClick (juce::Point<int> onScreen)
{
    const auto command = "xdotool mousemove --sync " + std::to_string (onScreen.x) + " " + std::to_string (onScreen.y)
                         + " click 1";
    return std::system (command.c_str()) == 0;
}

bool realKey (const char* key) { return std::system ((std::string ("xdotool key ") + key).c_str()) == 0; }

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

struct Case;
struct Question;

struct DialogStall : EditorDialogFixture
{
    DialogStall()
    {
        // Real input carries the window system's own times: judge it on the real clocks.
        editor.eventClock.useClocks ([]
                                     { return juce::Time::getMillisecondCounterHiRes(); },
                                     []
                                     { return juce::Time::currentTimeMillis(); });
    }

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

    // Return in the save dialog on the name of an existing preset.
    void returnOnExistingName()
    {
        editor.doSavePreset();
        ASSERT_TRUE (pumpUntil ([&]
                                { return dialogOnScreen() && nameField() != nullptr; }));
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

struct Case
{
    const Question& question;
    int stallMs;
    int queuedAtMs;    // when, into the stall, the queued click is made
    bool confirmAfter; // the deliberate click: on the confirming button, else on CANCEL
};

juce::String describe (const Case& c)
{
    return juce::String (c.question.title) + ", stalled " + juce::String (c.stallMs) + " ms, click queued at " + juce::String (c.queuedAtMs)
           + " ms, then " + (c.confirmAfter ? c.question.confirm : c.question.cancel);
}

// Blocks the message thread for the stall, with the click queued meanwhile.
void DialogStall::blockMessageThread (const Case& c, juce::Point<int> confirmAt, bool& queued)
{
    std::thread hand ([&]
                      {
                          juce::Thread::sleep (c.queuedAtMs);
                          queued = realClick (confirmAt); });
    juce::Thread::sleep (c.stallMs);
    hand.join();
}

void DialogStall::runCase (const Case& c, float drive)
{
    freshStart (drive);
    const auto lead = userFile ("Lead");
    ASSERT_TRUE (lead.existsAsFile());
    const auto savedAs = lead.loadFileAsString();
    lead.setLastModificationTime (juce::Time (2020, 0, 1, 0, 0));
    const auto savedAt = lead.getLastModificationTime();
    setDrive (drive + 0.5f); // an overwrite would write something else

    // Raised, then the editor stalls at once; meanwhile a click lands on the confirming
    // button where it is about to appear.
    const auto* before = newestHost();
    bool queued = false;
    (this->*c.question.raise)();
    ASSERT_TRUE (dispatchUntil ([&]
                                { return newestHost() != nullptr && newestHost() != before
                                         && dialogTitle() == c.question.title; }));
    auto* confirm = findButton (c.question.confirm);
    ASSERT_NE (confirm, nullptr);
    blockMessageThread (c, onScreen (*confirm), queued);
    ASSERT_TRUE (queued);

    ASSERT_TRUE (pumpUntil ([&]
                            { return dialogOnScreen(); }));
    pumpMessages (300);
    EXPECT_EQ (lead.loadFileAsString(), savedAs) << "the queued press answered";
    EXPECT_EQ (lead.getLastModificationTime(), savedAt);
    ASSERT_EQ (dialogTitle(), c.question.title) << "the question is still asked";

    auto* answer = findButton (c.confirmAfter ? c.question.confirm : c.question.cancel);
    ASSERT_NE (answer, nullptr);
    ASSERT_TRUE (realClick (onScreen (*answer)));
    settle (500);
    EXPECT_NE (dialogTitle(), c.question.title) << "the deliberate click answered at once";

    if (! c.confirmAfter)
    {
        EXPECT_TRUE (lead.existsAsFile());
        EXPECT_EQ (lead.loadFileAsString(), savedAs);
        EXPECT_EQ (lead.getLastModificationTime(), savedAt);
    }
    else if (&c.question == &deleteQuestion)
        EXPECT_FALSE (lead.existsAsFile());
    else
        EXPECT_NE (lead.loadFileAsString(), savedAs);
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
} // namespace
