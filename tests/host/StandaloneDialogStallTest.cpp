// The Standalone asks a question and is stopped (SIGSTOP) right after the click or key
// that asks, or late in the question's fade-in, as an editor busy for a moment is;
// meanwhile the user clicks where the confirming button is appearing, or presses Return,
// and after the stall clicks CANCEL. The preset stays on disk as it was; a click on the
// confirming button made once the question has been shown for a moment answers at once.

#include "StandaloneApp.h"
#include "support/KeptFile.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <vector>

namespace
{
using namespace standaloneTest;

// Places in the editor's design (512 x 528) at 100 %, with the preset "Lead" current
// among the ten factory presets.
const juce::Point<int> presetName { 256, 31 };
const juce::Point<int> saveRow { 109, 408 };
const juce::Point<int> deleteRow { 139, 436 };
const juce::Point<int> confirmButton { 182, 315 };
const juce::Point<int> cancelButton { 330, 315 };

struct StandaloneDialogStall : StandaloneOpen
{
    void SetUp() override
    {
        StandaloneOpen::SetUp();
        if (HasFatalFailure())
            return;
        pid = run ({ "xdotool", "getwindowpid", app->windowId }).getIntValue();
        ASSERT_GT (pid, 0);
    }

    void TearDown() override
    {
        if (pid > 0)
            kill (pid, SIGCONT);
        StandaloneOpen::TearDown();
    }

    std::string clickCommand (juce::Point<int> design) const { return standaloneTest::clickCommand (onScreen (window, design)); }

    bool click (juce::Point<int> design, int thenWaitMs = 800) const
    {
        const auto ok = std::system (clickCommand (design).c_str()) == 0;
        juce::Thread::sleep (thenWaitMs);
        return ok;
    }

    static bool keys (const char* xdotoolArguments, int thenWaitMs = 800) { return xdotool (xdotoolArguments, thenWaitMs); }

    juce::File lead() const { return app->userPreset ("Lead"); }

    // The save dialog from the preset menu, the name typed; Return is left to the caller.
    bool typeNameInSaveDialog (juce::Point<int> row) const
    {
        return click (presetName) && click (row) && keys ("key ctrl+a", 100) && keys ("type --delay 20 Lead", 200);
    }

    // Stops the Standalone `fromMs` after now, makes the input (xdotool arguments) 150 ms
    // into the stop, and lets it go on after the stall.
    bool stallWithQueued (const std::string& input, int stallMs, int fromMs = 0) const
    {
        const auto script = "sleep " + std::to_string (fromMs / 1000.0) + "; kill -STOP " + std::to_string (pid)
                            + "; sleep 0.15; xdotool " + input + "; status=$?; sleep "
                            + std::to_string ((stallMs - 150) / 1000.0) + "; kill -CONT " + std::to_string (pid)
                            + "; exit $status";
        const auto ok = std::system (("sh -c '" + script + "'").c_str()) == 0;
        juce::Thread::sleep (1000);
        return ok;
    }

    bool stallWithAQueuedClick (int stallMs, int fromMs = 0) const
    {
        const auto p = onScreen (window, confirmButton);
        return stallWithQueued ("mousemove --sync " + std::to_string (p.x) + " " + std::to_string (p.y) + " click 1",
                                stallMs, fromMs);
    }

    // The preset as on disk now, to tell whether a question was answered.
    KeptFile keepLead() const { return KeptFile (lead()); }

    // The question raised by a click on the delete row or by Return in the save dialog.
    bool raise (const juce::String& question) const
    {
        if (question == "Delete Preset")
            return click (presetName) && std::system (clickCommand (deleteRow).c_str()) == 0;
        return typeNameInSaveDialog (saveRow) && keys ("key Return", 0);
    }

    // Saved again, current again, for the next case.
    void restoreLead() const
    {
        keys ("key Escape", 300);
        if (! lead().existsAsFile())
        {
            typeNameInSaveDialog (saveRow);
            keys ("key Return");
        }
    }

    int pid = 0;
};

// Before the mend, a CANCEL click after stalls of one to two seconds deleted the preset
// in about one run in six, and a stall of more than two seconds let the queued press
// itself delete it.
TEST_F (StandaloneDialogStall, AQueuedPressNeverAnswersAndCancelKeepsThePreset)
{
    ASSERT_TRUE (typeNameInSaveDialog (saveRow));
    ASSERT_TRUE (keys ("key Return"));
    ASSERT_TRUE (lead().existsAsFile());

    struct Case
    {
        const char* question;
        int stallMs;
    };
    std::vector<Case> cases;
    for (const auto* question : { "Delete Preset", "Overwrite Preset" })
        for (const auto stallMs : { 500, 1000, 1000, 1200, 1500, 1500, 1500, 1800, 1800, 3000, 10000 })
            cases.push_back ({ question, stallMs });

    int lost = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.question) + ", stall " + juce::String (c.stallMs) + " ms");
        const auto kept = keepLead();
        ASSERT_TRUE (raise (c.question));
        ASSERT_TRUE (stallWithAQueuedClick (c.stallMs));
        EXPECT_TRUE (lead().existsAsFile()) << "the queued press answered";
        ASSERT_TRUE (click (cancelButton));

        EXPECT_TRUE (kept.unchanged());
        if (kept.unchanged())
            continue;
        ++lost;
        restoreLead();
        ASSERT_TRUE (lead().existsAsFile());
    }
    EXPECT_EQ (lost, 0) << "of " << cases.size();

    // A click on the confirming button made once the question is shown answers at once:
    // the questions above were really asked.
    const juce::Time longAgo (2020, 0, 1, 0, 0);
    ASSERT_TRUE (lead().setLastModificationTime (longAgo));
    ASSERT_TRUE (typeNameInSaveDialog (saveRow));
    ASSERT_TRUE (keys ("key Return", 0));
    ASSERT_TRUE (stallWithAQueuedClick (1500));
    ASSERT_TRUE (click (confirmButton));
    EXPECT_NE (lead().getLastModificationTime(), longAgo) << "overwritten";

    ASSERT_TRUE (click (presetName));
    ASSERT_TRUE (std::system (clickCommand (deleteRow).c_str()) == 0);
    ASSERT_TRUE (stallWithAQueuedClick (1500));
    ASSERT_TRUE (click (confirmButton));
    EXPECT_FALSE (lead().existsAsFile());
}

// Input made during a stall that begins right after the question is asked, or late in
// its fade-in while it still shows part-faded: a Return, or a press on the confirming
// button. None of it answers, and CANCEL afterwards keeps the preset.
TEST_F (StandaloneDialogStall, InputMadeBeforeTheQuestionCouldBeReadNeverAnswers)
{
    ASSERT_TRUE (typeNameInSaveDialog (saveRow));
    ASSERT_TRUE (keys ("key Return"));
    ASSERT_TRUE (lead().existsAsFile());

    struct Case
    {
        const char* question;
        const char* input; // "Return" or a click on the confirming button
        int fromMs;
    };
    std::vector<Case> cases;
    for (const auto* question : { "Delete Preset", "Overwrite Preset" })
    {
        cases.push_back ({ question, "Return", 0 });
        cases.push_back ({ question, "Return", 200 });
        for (const auto fromMs : { 160, 200, 240 })
            cases.push_back ({ question, "click", fromMs });
    }

    int answered = 0;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.question) + ", " + c.input + " during a stall from " + juce::String (c.fromMs) + " ms");
        const auto kept = keepLead();
        ASSERT_TRUE (raise (c.question));
        const auto queued = juce::String (c.input) == "Return" ? stallWithQueued ("key Return", 1500, c.fromMs)
                                                               : stallWithAQueuedClick (1500, c.fromMs);
        ASSERT_TRUE (queued);
        EXPECT_TRUE (kept.unchanged()) << "the queued input answered";
        ASSERT_TRUE (click (cancelButton, 1200));
        EXPECT_TRUE (kept.unchanged()) << "CANCEL kept the preset";
        if (kept.unchanged())
            continue;
        ++answered;
        restoreLead();
        ASSERT_TRUE (lead().existsAsFile());
    }
    EXPECT_EQ (answered, 0) << "of " << cases.size();
}
} // namespace
