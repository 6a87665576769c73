// The Standalone asks a question and is stopped (SIGSTOP) right after the click or key
// that asks, as an editor busy for a moment is; meanwhile the user clicks where the
// confirming button is about to appear, and after the stall clicks CANCEL. The preset
// stays on disk as it was; a click on the confirming button made once the question is
// shown answers at once.

#include "StandaloneApp.h"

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

    // Stops the Standalone now, clicks the confirming button's place after 150 ms, and
    // lets it go on after the stall.
    bool stallWithAQueuedClick (int stallMs) const
    {
        const auto script = "kill -STOP " + std::to_string (pid) + "; sleep 0.15; " + clickCommand (confirmButton)
                            + "; status=$?; sleep " + std::to_string ((stallMs - 150) / 1000.0) + "; kill -CONT "
                            + std::to_string (pid) + "; exit $status";
        const auto ok = std::system (("sh -c '" + script + "'").c_str()) == 0;
        juce::Thread::sleep (1000);
        return ok;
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
        const auto savedAs = lead().loadFileAsString();
        ASSERT_TRUE (lead().setLastModificationTime (juce::Time (2020, 0, 1, 0, 0)));
        const auto savedAt = lead().getLastModificationTime();

        if (juce::String (c.question) == "Delete Preset")
        {
            ASSERT_TRUE (click (presetName));
            ASSERT_TRUE (std::system (clickCommand (deleteRow).c_str()) == 0);
        }
        else
        {
            ASSERT_TRUE (typeNameInSaveDialog (saveRow));
            ASSERT_TRUE (keys ("key Return", 0));
        }
        ASSERT_TRUE (stallWithAQueuedClick (c.stallMs));
        EXPECT_TRUE (lead().existsAsFile()) << "the queued press answered";
        ASSERT_TRUE (click (cancelButton));

        const auto kept = lead().existsAsFile() && lead().loadFileAsString() == savedAs
                          && lead().getLastModificationTime() == savedAt;
        EXPECT_TRUE (kept);
        if (kept)
            continue;

        // Saved again, current again, for the next case.
        ++lost;
        ASSERT_TRUE (keys ("key Escape", 300));
        if (! lead().existsAsFile())
        {
            ASSERT_TRUE (typeNameInSaveDialog (saveRow));
            ASSERT_TRUE (keys ("key Return"));
        }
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
} // namespace
