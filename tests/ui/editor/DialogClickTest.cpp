// Clicks while a dialog fades in over the editor in a real window: a question answers
// only clicks made once it is on screen, so the second click of a double click, or a
// press begun during the fade, never answers what the user has not yet seen.

#include "EditorDialogFixture.h"

namespace
{
using namespace editorTest;
using juce::ModifierKeys;

struct DialogClick : EditorDialogFixture
{
    // Held from before a dialog opens, so a click lands while its card is still clear
    // however slow the machine.
    dialogTest::FadeClock fades { editor };

    juce::Point<int> centreOfButton (const juce::String& name) const
    {
        auto* button = findButton (name);
        return button != nullptr ? window.centreOf (*button) : juce::Point<int> (-1, -1);
    }
};

//==============================================================================
// Save "Mine", change the drive, then double-click SAVE in the name dialog that proposes
// "Mine": the first click raises the overwrite question, whose OVERWRITE button lies
// under SAVE; the second must not answer it.
TEST_F (DialogClick, SaveDoubleClickedOverAnExistingNameLeavesTheQuestionOnScreen)
{
    setDrive (3.0f);
    editor.savePresetWithName ("Mine");
    settle();
    const auto saved = userFile ("Mine").loadFileAsString();
    ASSERT_TRUE (saved.isNotEmpty());
    setDrive (9.0f);

    editor.doSavePreset();
    settle();
    ASSERT_EQ (dialogTitle(), "Save Preset");
    ASSERT_NE (nameField(), nullptr);
    ASSERT_EQ (nameField()->getText(), "Mine");
    const auto save = centreOfButton ("SAVE");

    bool questionFading = false;
    fades.hold();
    window.doubleClick (save, 80,
                        [&]
                        {
                            pumpUntil ([&]
                                       { return dialogTitle() == "Overwrite Preset"; });
                            if (auto* question = dialog(); question != nullptr && dialogTitle() == "Overwrite Preset")
                                questionFading = ! dialogOnScreen();
                        });

    ASSERT_TRUE (questionFading) << "the second click came while the question faded in";
    auto* question = dialog();
    ASSERT_NE (question, nullptr);
    ASSERT_NE (findButton ("OVERWRITE"), nullptr);
    EXPECT_TRUE (editor.getLocalArea (findButton ("OVERWRITE")->getParentComponent(), findButton ("OVERWRITE")->getBounds())
                     .contains (save))
        << "OVERWRITE lies under SAVE";

    fades.release();
    settle();
    EXPECT_EQ (userFile ("Mine").loadFileAsString(), saved);
    EXPECT_EQ (dialogTitle(), "Overwrite Preset");
    EXPECT_TRUE (dialogOnScreen());
    EXPECT_EQ (editor.getOpenDialogCount(), 1);
    window.saveSnapshot ("dialog-after-double-click-on-save");

    // Once on screen a click answers it.
    window.moveTo (save);
    window.tap (save, 300);
    settle();
    EXPECT_NE (userFile ("Mine").loadFileAsString(), saved);
    EXPECT_EQ (editor.getOpenDialogCount(), 0);
}

//==============================================================================
// A click during the opening fade, or a press begun then and released once the dialog
// is shown, answers nothing; a click after that answers as usual.
TEST_F (DialogClick, AClickDuringTheOpeningFadeAnswersNothing)
{
    std::vector<int> answers;

    struct Case
    {
        const char* name;
        std::function<void (DialogClick&)> prepare;
        std::function<void (DialogClick&)> raise;
        const char* button;
        bool holdUntilShown;
        std::function<bool (DialogClick&)> answered;
    };

    const auto saveLead = [] (DialogClick& t)
    {
        t.editor.savePresetWithName ("Lead");
        settle();
        ASSERT_TRUE (t.userFile ("Lead").existsAsFile());
    };
    const auto deleteQuestion = [] (DialogClick& t)
    { t.editor.confirmAndDeleteCurrent(); };
    const auto leadDeleted = [] (DialogClick& t)
    { return ! t.userFile ("Lead").exists(); };

    const auto confirm = [&answers] (DialogClick& t)
    {
        answers.clear();
        t.editor.showConfirmModal ("Overwrite Preset", "\"Lead\" already exists. Overwrite it?", "OVERWRITE", "CANCEL",
                                   [&answers] (int r)
                                   { answers.push_back (r); });
    };
    const auto confirmAnswered = [&answers] (DialogClick&)
    { return ! answers.empty(); };

    const Case cases[] = {
        { "delete question, click on Delete", saveLead, deleteQuestion, "Delete", false, leadDeleted },
        { "delete question, press on Delete held until shown", saveLead, deleteQuestion, "Delete", true, leadDeleted },
        { "confirm dialog, click on OVERWRITE", {}, confirm, "OVERWRITE", false, confirmAnswered },
        { "confirm dialog, click on CANCEL", {}, confirm, "CANCEL", false, confirmAnswered },
        { "confirm dialog, press on CANCEL held until shown", {}, confirm, "CANCEL", true, confirmAnswered },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        if (c.prepare)
            c.prepare (*this);
        fades.hold();
        c.raise (*this);
        ASSERT_TRUE (pumpUntil ([&]
                                { return findButton (c.button) != nullptr; }));
        auto* host = dialog();
        ASSERT_FALSE (dialogOnScreen());
        const auto at = centreOfButton (c.button);
        window.moveTo (at);

        if (c.holdUntilShown)
        {
            window.mouse (at, ModifierKeys::leftButtonModifier);
            fades.release();
            settle();
            EXPECT_TRUE (dialogOnScreen());
            window.mouse (at, {}, 20);
            ModifierKeys::currentModifiers = {};
        }
        else
        {
            window.tap (at, 300);
        }

        fades.release();
        settle();
        EXPECT_FALSE (c.answered (*this));
        EXPECT_EQ (dialog(), host);
        EXPECT_TRUE (dialogOnScreen());

        window.tap (at, 300);
        settle();
        EXPECT_TRUE (c.answered (*this));
        EXPECT_EQ (editor.getOpenDialogCount(), 0);
    }
}
} // namespace
