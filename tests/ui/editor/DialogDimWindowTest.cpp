#include "../dialogs/FadeWait.h"
#include "EditorWindow.h"
#include "ui/dialogs/EmbeddedDialogHost.h"
#include "ui/dialogs/PresetCalloutContent.h"
#include "ui/dialogs/TextInputContent.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{
using namespace editorTest;

// Below the header and clear of the preset menu and the dialog card.
const juce::Point<int> samplePoints[] { { 8, 300 }, { 256, 505 }, { 100, 490 }, { 505, 110 } };

float lightOf (juce::Colour c) { return (float) c.getRed() + (float) c.getGreen() + (float) c.getBlue(); }

// The least darkness over the sample points: 0 is the editor at full brightness.
float leastDarkness (const juce::Image& now, const juce::Image& bright)
{
    auto least = 1.0f;
    for (auto at : samplePoints)
    {
        const auto reference = lightOf (bright.getPixelAt (at.x, at.y));
        if (reference > 60.0f)
            least = std::min (least, 1.0f - lightOf (now.getPixelAt (at.x, at.y)) / reference);
    }
    return least;
}

struct DimPath
{
    float least = 1.0f, last = 0.0f;
};

// Samples what the window shows every frame while `running` holds, and a little after.
template <typename Condition>
DimPath sampleWhile (EditorWindow& window, const juce::Image& bright, Condition running)
{
    DimPath path;
    auto& e = *window.editor;
    for (int extra = 0; extra < 6;)
    {
        pumpMessages (12);
        path.last = leastDarkness (e.createComponentSnapshot (e.getLocalBounds()), bright);
        path.least = std::min (path.least, path.last);
        if (! running())
            ++extra;
    }
    return path;
}

ZuvDialog::TextInputContent* openNameDialog (BrelkTalveAudioProcessorEditor& e)
{
    auto* host = dynamic_cast<ZuvDialog::EmbeddedDialogHost*> (e.newestDialogHost.getComponent());
    return host != nullptr ? dynamic_cast<ZuvDialog::TextInputContent*> (host->getContent()) : nullptr;
}

TEST (DialogDim, WithBypassOnADialogNeverLightsTheEditorUp)
{
    EditorWindow window;
    auto& e = *window.editor;
    const auto bright = e.createComponentSnapshot (e.getLocalBounds());

    window.click (e.bypassSwitch);
    ASSERT_TRUE (pumpUntil ([&]
                            { return e.bypassDimOverlay.getAlpha() > 0.71f; }));
    pumpMessages (50);
    EXPECT_NEAR (leastDarkness (e.createComponentSnapshot (e.getLocalBounds()), bright), 0.72f, 0.03f);

    // Save Preset in the preset menu opens the name dialog.
    window.click (e.presetNameButton);
    ASSERT_TRUE (pumpUntil ([&]
                            { return e.presetCallout.getComponent() != nullptr; }));
    pumpMessages (50);
    auto* menu = dynamic_cast<juce::CallOutBox*> (e.presetCallout.getComponent());
    ASSERT_NE (menu, nullptr);
    auto* list = dynamic_cast<ZuvDialog::PresetCalloutContent*> (menu->getChildComponent (0));
    ASSERT_NE (list, nullptr);
    const auto save = std::find_if (list->visibleRows.begin(), list->visibleRows.end(), [] (const auto& row)
                                    { return row.kind == ZuvDialog::PresetCalloutContent::saveAction; });
    ASSERT_NE (save, list->visibleRows.end());
    const auto saveRow = list->list.getRowPosition ((int) (save - list->visibleRows.begin()), true);
    window.click (e.getLocalArea (&list->list, saveRow).getCentre());

    const auto opening = sampleWhile (window, bright, [&]
                                      { return dialogTest::anyFadeRunning(); });
    auto* dialog = openNameDialog (e);
    ASSERT_NE (dialog, nullptr);
    window.saveSnapshot ("dialog-over-bypass");
    EXPECT_GT (opening.least, 0.5f) << "the editor lit up while the dialog opened";
    EXPECT_NEAR (opening.last, 0.55f, 0.03f) << "the dialog's darkness alone";

    window.click (dialog->cancelButton);
    const auto closing = sampleWhile (window, bright, [&]
                                      { return ! e.dialogHosts.empty(); });
    EXPECT_GT (closing.least, 0.5f) << "the editor lit up while the dialog closed";
    EXPECT_NEAR (closing.last, 0.72f, 0.03f) << "back to the bypass darkness";
    EXPECT_TRUE (e.bypassDimOverlay.isVisible());
}
} // namespace
