/*
 * Opens and cancels the name dialog over a bypassed editor in a real window, and measures at each
 * fade frame how dark the editor is. A snapshot taken before bypass serves as full brightness, and
 * later snapshots are compared with it at a few fixed points. The fade clock is held before each
 * click that starts a fade, so that the frames can be stepped by hand, and released in between to
 * let the dialog settle.
 */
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

// Unweighted sum of the channels, from 0 to 765.
float lightOf (juce::Colour c) { return (float) c.getRed() + (float) c.getGreen() + (float) c.getBlue(); }

// The least darkness over the sample points: 0 is the editor at full brightness.
float leastDarkness (const juce::Image& now, const juce::Image& bright)
{
    auto least = 1.0f;
    for (auto at : samplePoints)
    {
        const auto reference = lightOf (bright.getPixelAt (at.x, at.y));
        // Points that were nearly black to begin with are skipped: they say little about dimming
        // and could divide by zero. A point that falls from 300 to 84 gives 1 - 0.28 = 0.72.
        if (reference > 60.0f)
            least = std::min (least, 1.0f - lightOf (now.getPixelAt (at.x, at.y)) / reference);
    }
    return least;
}

struct DimPath
{
    // least starts at the top of the scale, so samples can only lower it.
    float least = 1.0f, last = 0.0f;
};

// Steps a dialog's held fade through every 16 ms frame to its end and samples what the
// window shows at each, then a few frames more as the message loop runs on.
DimPath stepThroughFade (EditorWindow& window, const juce::Image& bright, dialogTest::FadeClock& fades,
                         juce::Component::SafePointer<zuvrik::ui::ModalTransitionHost> host)
{
    DimPath path;
    auto& e = *window.editor;
    const auto sample = [&]
    {
        path.last = leastDarkness (e.createComponentSnapshot (e.getLocalBounds()), bright);
        path.least = std::min (path.least, path.last);
    };
    // The frame limit ends the loop if a fade never finishes, and the pointer is tested again each
    // round because the host may have gone in the last one.
    for (int frame = 0; frame < 100 && host != nullptr && host->isTransitionRunning(); ++frame)
    {
        sample();
        // The held clock moves on by one tick before the callback that works from it.
        fades.advance (zuvrik::ui::ModalTransitionHost::tickMs);
        host->timerCallback(); // a closing host may delete itself here
        pumpMessages (1);
    }

    // The loop samples before each step, so the state after the final step is first seen here, and
    // it is what ends up in last.
    for (int extra = 0; extra < 4; ++extra)
    {
        sample();
        pumpMessages (12);
    }
    return path;
}

ZuvDialog::TextInputContent* openNameDialog (BrelkTalveAudioProcessorEditor& e)
{
    // Null both when no dialog is open and when the newest one holds other content, which lets
    // callers poll this until the name dialog appears.
    auto* host = dynamic_cast<ZuvDialog::EmbeddedDialogHost*> (e.newestDialogHost.getComponent());
    return host != nullptr ? dynamic_cast<ZuvDialog::TextInputContent*> (host->getContent()) : nullptr;
}

TEST (DialogDim, WithBypassOnADialogNeverLightsTheEditorUp)
{
    EditorWindow window;
    auto& e = *window.editor;
    // Has to be taken before bypass is clicked, since every darkness below is relative to it.
    const auto bright = e.createComponentSnapshot (e.getLocalBounds());
    dialogTest::FadeClock fades (e);

    window.click (e.bypassSwitch);
    ASSERT_TRUE (pumpUntil ([&]
                            { return ! e.ledComponent.isVisible() && ! e.bypassDimOverlay.isTimerRunning(); }))
        << "the bypass dim's fade has run";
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
    // Looked up by kind, so the number of preset rows above it does not matter.
    const auto save = std::find_if (list->visibleRows.begin(), list->visibleRows.end(), [] (const auto& row)
                                    { return row.kind == ZuvDialog::PresetCalloutContent::saveAction; });
    ASSERT_NE (save, list->visibleRows.end());
    // The row's position is relative to the list box, hence the conversion to editor coordinates
    // for the click.
    const auto saveRow = list->list.getRowPosition ((int) (save - list->visibleRows.begin()), true);
    // Held before the click, so the dialog's fade waits at its start until it is stepped.
    fades.hold();
    window.click (e.getLocalArea (&list->list, saveRow).getCentre());
    ASSERT_TRUE (pumpUntil ([&]
                            { return openNameDialog (e) != nullptr; }));

    // Becomes null when the host deletes itself, which the stepping loop and the wait for closing
    // depend on.
    juce::Component::SafePointer<zuvrik::ui::ModalTransitionHost> host (
        dynamic_cast<zuvrik::ui::ModalTransitionHost*> (e.newestDialogHost.getComponent()));
    const auto opening = stepThroughFade (window, bright, fades, host);
    auto* dialog = openNameDialog (e);
    ASSERT_NE (dialog, nullptr);
    window.saveSnapshot ("dialog-over-bypass");
    // Both resting values, 0.72 for bypass and 0.55 for the dialog, lie above 0.5, so a lower
    // reading means that one dim left before the other had arrived.
    EXPECT_GT (opening.least, 0.5f) << "the editor lit up while the dialog opened";
    // The two dims must not add up: 0.72 and 0.55 stacked would leave 0.28 * 0.45 of the light, a
    // darkness of about 0.87.
    EXPECT_NEAR (opening.last, 0.55f, 0.03f) << "the dialog's darkness alone";

    // Read for a moment, then answered.
    fades.release();
    dialogTest::settleFades (0);
    fades.hold();
    window.click (dialog->cancelButton);
    // The host may already be gone by the time this looks, so that counts as closing too.
    ASSERT_TRUE (pumpUntil ([&]
                            { return host == nullptr || host->isClosing(); }));
    const auto closing = stepThroughFade (window, bright, fades, host);
    EXPECT_TRUE (e.dialogHosts.empty());
    EXPECT_GT (closing.least, 0.5f) << "the editor lit up while the dialog closed";
    EXPECT_NEAR (closing.last, 0.72f, 0.03f) << "back to the bypass darkness";
    EXPECT_TRUE (e.bypassDimOverlay.isVisible());
}
} // namespace
