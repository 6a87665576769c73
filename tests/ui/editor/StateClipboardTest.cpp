/*
 * Exercises copying, pasting and resetting a plugin's two slots through the zuvSlotMenu functions,
 * then the layout and click order of the ZuvStateMenu rows. The slot tests build fresh processors,
 * put a slot's state into the one shared StateClipboard or refuse to, and read parameters, preset
 * key, changed flag and baseline back from the processor. Because the clipboard is shared, the
 * fixture empties it around each test. What a paste or reset does to the inactive slot reaches the
 * live parameters only once that slot is selected.
 */
#include "ui/editor/StateClipboard.h"
#include "EditorTestSupport.h"
#include "support/StateBlobs.h"
#include "ui/editor/SlotMenuActions.h"
#include "ui/editor/ZuvStateMenu.h"

#include <gtest/gtest.h>

namespace
{
using namespace stateblobs;
using editorTest::makeProcessor;

struct SlotMenu : ::testing::Test
{
    // The clipboard outlives every test: start each one as if nothing was ever copied.
    SlotMenu() { StateClipboard::get().store ({}); }
    // Emptied on the way out too, so a copied state cannot reach a later test that does not use
    // this fixture.
    ~SlotMenu() override { StateClipboard::get().store ({}); }

    // One value per tracked parameter, in tenths from 0.0 to 0.9. Neighbours differ, so a list
    // shifted by one place compares unequal: seed 3 starts 0.3, 0.0, 0.7.
    static std::vector<float> baselineOf (int seed)
    {
        std::vector<float> b;
        for (int i = 0; i < BrelkTalveAudioProcessor::numTrackedParameters; ++i)
            b.push_back ((float) ((i * 7 + seed) % 10) / 10.0f);
        return b;
    }

    // Copied into a vector so that == checks the length as well as each value against baselineOf.
    static std::vector<float> storedBaseline (BrelkTalveAudioProcessor& p, int slot)
    {
        const auto b = p.getSlotBaseline (slot);
        return { b.begin(), b.end() };
    }
};

TEST_F (SlotMenu, ClipboardCarriesASlotFromOneInstanceToAnother)
{
    auto source = makeProcessor();
    auto target = makeProcessor();
    setReal (*source, "talveDrive", 7.5f);
    setReal (*source, "globalMix", 42.0f);

    // The key has spaces around it here and is expected back without them, so it is trimmed on the
    // way from copy to paste.
    ASSERT_TRUE (zuvSlotMenu::copyStateToClipboard (*source, 0, { "  User/Crunch ", true, true, baselineOf (3) }));
    EXPECT_TRUE (zuvSlotMenu::canPaste());

    // Slot 0 is the active one in a fresh processor, so a paste into slot 1 must leave this value
    // untouched.
    const auto liveBefore = realValue (*target, "talveDrive");
    ASSERT_TRUE (zuvSlotMenu::pasteClipboardIntoSlot (*target, 1));

    EXPECT_EQ (realValue (*target, "talveDrive"), liveBefore) << "the inactive slot only stores";
    EXPECT_EQ (target->getSlotPreset (1), "User/Crunch");
    EXPECT_TRUE (target->isSlotDirty (1));
    EXPECT_TRUE (target->slotHasBaselineValues (1));
    EXPECT_EQ (storedBaseline (*target, 1), baselineOf (3));

    // Selecting the slot is what loads the pasted state; 7.5 and 42 were set on the source alone.
    target->selectSlotB();
    EXPECT_FLOAT_EQ (realValue (*target, "talveDrive"), 7.5f);
    EXPECT_FLOAT_EQ (realValue (*target, "globalMix"), 42.0f);
}

TEST_F (SlotMenu, CopyOfAnEmptyKeyCarriesTheDefaultPreset)
{
    auto p = makeProcessor();
    // Three spaces leave nothing after trimming. The copy still succeeds and falls back to the
    // factory key.
    ASSERT_TRUE (zuvSlotMenu::copyStateToClipboard (*p, 0, { "   ", false, false, {} }));
    EXPECT_EQ (StateClipboard::get().read().presetKey, "Factory/Default");
}

TEST_F (SlotMenu, NothingToPasteBeforeACopy)
{
    auto p = makeProcessor();
    EXPECT_FALSE (zuvSlotMenu::canPaste());

    // Taken once and compared after each group of refusals, so a paste that fails halfway and
    // leaves a changed processor is caught.
    const auto before = snapshot (*p);
    EXPECT_FALSE (zuvSlotMenu::pasteClipboardIntoSlot (*p, 0));
    EXPECT_FALSE (zuvSlotMenu::pasteClipboardIntoSlot (*p, 1));
    EXPECT_TRUE (snapshot (*p) == before);

    // Bytes that are not a slot state are refused the same way.
    StateClipboard::get().store ({ wrapXmlText ("<NOT_A_SLOT/>"), "User/X", false, false, {} });
    // The stored bytes are not empty and come with a preset key, so canPaste has to judge what
    // they contain, not just that something is there.
    EXPECT_FALSE (zuvSlotMenu::canPaste());
    EXPECT_FALSE (zuvSlotMenu::pasteClipboardIntoSlot (*p, 1));
    EXPECT_TRUE (snapshot (*p) == before);
}

TEST_F (SlotMenu, CopyOfAnEmptyInactiveSlotFailsAndKeepsTheClipboard)
{
    auto p = makeProcessor();
    ASSERT_TRUE (zuvSlotMenu::copyStateToClipboard (*p, 0, { "User/Kept", false, false, {} }));
    // Slot 1 has not been filled yet, so there is no state to take. The failure has to come before
    // the clipboard is written, or the earlier copy would be lost.
    EXPECT_FALSE (zuvSlotMenu::copyStateToClipboard (*p, 1, { "User/Other", false, false, {} }));
    EXPECT_EQ (StateClipboard::get().read().presetKey, "User/Kept");
}

TEST_F (SlotMenu, PasteIntoTheActiveSlotKeepsTheBypass)
{
    auto source = makeProcessor();
    auto target = makeProcessor();
    setReal (*source, "talveDrive", 3.0f);
    // Set on the target only, so the paste has a bypass to preserve while the drive changes to the
    // source's 3.0.
    setReal (*target, "bypassOn", 1.0f);
    ASSERT_TRUE (zuvSlotMenu::copyStateToClipboard (*source, 0, { "User/A", false, true, baselineOf (1) }));

    ASSERT_TRUE (zuvSlotMenu::pasteClipboardIntoSlot (*target, 0));
    EXPECT_FLOAT_EQ (realValue (*target, "talveDrive"), 3.0f);
    EXPECT_EQ (realValue (*target, "bypassOn"), 1.0f);
}

TEST_F (SlotMenu, ResetSetsDefaultsKeepsBypassAndCountsAsUnchanged)
{
    auto p = makeProcessor();
    const auto defaultDrive = realValue (*p, "talveDrive");
    setReal (*p, "talveDrive", defaultDrive + 2.0f);
    setReal (*p, "bypassOn", 1.0f);
    // Gives the slot another name, a changed flag and another baseline, so the checks below can
    // tell that the reset replaced all three.
    p->setSlotInfo (0, "User/Loud", true, true, baselineOf (5));

    ASSERT_TRUE (zuvSlotMenu::resetSlotToDefault (*p, 0));
    EXPECT_FLOAT_EQ (realValue (*p, "talveDrive"), defaultDrive);
    EXPECT_EQ (realValue (*p, "bypassOn"), 1.0f);
    EXPECT_EQ (p->getSlotPreset (0), "Factory/Default");
    EXPECT_FALSE (p->isSlotDirty (0));
    EXPECT_TRUE (p->slotHasBaselineValues (0));
    // JUCE's getDefaultValue returns the normalised default, so the baseline is compared in the 0
    // to 1 range, not in real units such as those of setReal.
    for (size_t i = 0; i < (size_t) BrelkTalveAudioProcessor::numTrackedParameters; ++i)
        EXPECT_FLOAT_EQ (p->getSlotBaseline (0)[i], p->getSlotModel().getTrackedParameters()[i]->getDefaultValue()) << i;
}

TEST_F (SlotMenu, ResetOfTheInactiveSlotOnlyStores)
{
    auto p = makeProcessor();
    const auto defaultDrive = realValue (*p, "talveDrive");
    setReal (*p, "talveDrive", defaultDrive + 2.0f);

    ASSERT_TRUE (zuvSlotMenu::resetSlotToDefault (*p, 1));
    // The live drive keeps its offset of 2.0; the stored default shows only after slot B is
    // selected.
    EXPECT_FLOAT_EQ (realValue (*p, "talveDrive"), defaultDrive + 2.0f);
    p->selectSlotB();
    EXPECT_FLOAT_EQ (realValue (*p, "talveDrive"), defaultDrive);
}

//==============================================================================
TEST (StateMenu, RowsReadAsTheSlotAndStackInThirtyTwoPixelRows)
{
    for (const auto slot : { 0, 1 })
    {
        ZuvStateMenu menu (slot);
        EXPECT_EQ (menu.copyToOtherButton.getButtonText(), slot == 0 ? "Copy A to B" : "Copy B to A");
        EXPECT_EQ (menu.copyStateButton.getButtonText(), "Copy state");
        EXPECT_EQ (menu.pasteStateButton.getButtonText(), "Paste state");
        EXPECT_EQ (menu.resetButton.getButtonText(), "Reset to default");

        // The last four arguments are corner flags: the first row gets the top pair and the last
        // row the bottom pair, so the middle rows stay square.
        for (auto* row : { &menu.copyToOtherButton, &menu.copyStateButton, &menu.pasteStateButton, &menu.resetButton })
            menu.setupButton (*row, {}, row == &menu.copyToOtherButton, row == &menu.copyToOtherButton,
                              row == &menu.resetButton, row == &menu.resetButton);

        menu.setSize (ZuvStateMenu::width, ZuvStateMenu::height);
        EXPECT_EQ (menu.copyToOtherButton.getBounds(), juce::Rectangle<int> (0, 0, 160, 32));
        // The fourth row starts below three others, at 3 * 32 = 96.
        EXPECT_EQ (menu.resetButton.getBounds(), juce::Rectangle<int> (0, 96, 160, 32));
        EXPECT_TRUE (menu.copyToOtherButton.roundTopLeft && ! menu.copyToOtherButton.roundBottomLeft);
        EXPECT_FALSE (menu.pasteStateButton.roundTopLeft || menu.pasteStateButton.roundBottomRight);
        EXPECT_EQ (menu.copyStateButton.textInset, 16);

        // A short menu gives the last rows what is left.
        menu.setSize (160, 70);
        // Rows take their height from the top: 70 - 32 - 32 leaves 6 for the third row and 0, not
        // a negative height, for the fourth.
        EXPECT_EQ (menu.pasteStateButton.getHeight(), 6);
        EXPECT_EQ (menu.resetButton.getHeight(), 0);
    }
}

TEST (StateMenu, ARowRunsItsActionThenDismisses)
{
    auto menu = std::make_unique<ZuvStateMenu> (0);
    juce::StringArray calls;
    menu->setupButton (
        menu->copyStateButton, [&]
        { calls.add ("action"); },
        false, false, false, false);
    // Assigned after setupButton and still expected to run, so the row must look onDismiss up when
    // clicked, not when it is set up.
    menu->onDismiss = [&]
    { calls.add ("dismiss"); };
    menu->copyStateButton.onClick();
    EXPECT_EQ (calls.joinIntoString (","), "action,dismiss");

    // An action that closes the menu itself is safe.
    calls.clear();
    // The action empties the unique_ptr, so the click needs a plain pointer to start from. The
    // onDismiss set above dies with the menu, so no "dismiss" may follow.
    auto* raw = menu.get();
    menu->setupButton (
        menu->resetButton, [&]
        { menu.reset(); calls.add ("closed"); },
        false, false, true, true);
    raw->resetButton.onClick();
    EXPECT_EQ (calls.joinIntoString (","), "closed");
}
} // namespace
