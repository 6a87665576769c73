#include "EditorFrameFixture.h"
#include "EditorWindow.h"

#include <gtest/gtest.h>

namespace
{
using namespace editorTest;

constexpr auto clean = " Default ";
constexpr auto changed = " Default *";

// The preset name as the header shows it, once the poller and the editor have ticked.
bool showsName (BrelkTalveAudioProcessorEditor& e, const char* text)
{
    return pumpUntil ([&]
                      { return e.presetNameButton.getButtonText() == text; },
                      2000);
}

// Moves the drive as automation would, and lets the poller mark the slot.
void moveDrive (BrelkTalveAudioProcessor& p, float realValue)
{
    setParameter (p, "talveDrive", realValue);
    pumpMessages (60);
}

TEST (SlotMarker, AClickOnTheActiveSlotKeepsTheChangedMarker)
{
    EditorWindow window;
    auto& e = *window.editor;
    auto& p = *window.processor;
    const auto presetDrive = parameterValue (p, "talveDrive");
    ASSERT_TRUE (showsName (e, clean));

    moveDrive (p, presetDrive + 2.0f);
    ASSERT_TRUE (showsName (e, changed));

    window.click (e.slotAButton); // already active: no switch
    pumpMessages (100);
    EXPECT_EQ (e.presetNameButton.getButtonText(), changed);
    EXPECT_TRUE (p.isSlotDirty (0));
    EXPECT_TRUE (p.isSlotAActive());

    // The baseline is still the preset's: its values bring the clean name back.
    moveDrive (p, presetDrive);
    EXPECT_TRUE (showsName (e, clean)) << e.presetNameButton.getButtonText();
    EXPECT_FALSE (p.isSlotDirty (0));
}

struct OpeningCase
{
    const char* name;
    bool dropBaseline;  // the active slot has no baseline when the editor opens
    bool changedBefore; // the drive was moved while no editor was open
};

void PrintTo (const OpeningCase& c, std::ostream* os) { *os << c.name; }

class SlotMarkerOnOpening : public ::testing::TestWithParam<OpeningCase>
{
};

TEST_P (SlotMarkerOnOpening, OpeningKeepsTheSlotsBaselineOrTakesOneWhenItHasNone)
{
    const auto& c = GetParam();
    auto processor = makeProcessor();
    auto& p = *processor;
    const auto presetDrive = parameterValue (p, "talveDrive");

    if (c.dropBaseline)
        p.setSlotInfo (0, "Factory/Default", false, false, {});
    if (c.changedBefore)
        moveDrive (p, presetDrive + 2.0f);
    ASSERT_EQ (p.isSlotDirty (0), c.changedBefore && ! c.dropBaseline);

    BrelkTalveAudioProcessorEditor e (p);
    e.setTopLeftPosition (40, 40);
    e.addToDesktop (0);
    e.setVisible (true);
    pumpMessages (60);

    // A changed slot keeps its marker and the preset's values as its baseline.
    const auto keepsChange = c.changedBefore && ! c.dropBaseline;
    EXPECT_EQ (e.presetNameButton.getButtonText(), keepsChange ? changed : clean);
    EXPECT_EQ (p.isSlotDirty (0), keepsChange);
    EXPECT_TRUE (p.slotHasBaselineValues (0));
    EXPECT_TRUE (e.cachedSlotHasBaseline[0]);

    if (keepsChange)
    {
        moveDrive (p, presetDrive);
        EXPECT_TRUE (showsName (e, clean)) << e.presetNameButton.getButtonText();
    }
    else
    {
        // The baseline taken on opening is the values the slot opened with.
        moveDrive (p, parameterValue (p, "talveDrive") + 1.0f);
        EXPECT_TRUE (showsName (e, changed)) << e.presetNameButton.getButtonText();
    }
}

INSTANTIATE_TEST_SUITE_P (
    Slots, SlotMarkerOnOpening,
    ::testing::Values (OpeningCase { "changedSlot", false, true }, OpeningCase { "unchangedSlot", false, false },
                       OpeningCase { "slotWithoutBaseline", true, false },
                       OpeningCase { "changedSlotWithoutBaseline", true, true }),
    [] (const auto& testCase)
    { return std::string (testCase.param.name); });
} // namespace
