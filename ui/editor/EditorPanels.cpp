// The information and extras panels and the small knobs' label swap.

#include "ui/editor/BrelkTalveAudioProcessorEditor.h"

namespace
{
constexpr int panelFadeMs = 200;

// A panel reopened while its fade-out still runs would stay hidden when that fade
// ends: stop the fade-out and fade in from nothing. A panel at rest opens as
// fadeIn makes it (at once the first time, its alpha still being 1).
void openPanel (juce::ComponentAnimator& animator, juce::Component& panel)
{
    if (! panel.isVisible() && animator.isAnimating (&panel))
    {
        animator.cancelAnimation (&panel, false);
        panel.setAlpha (0.0f);
    }

    panel.toFront (false);
    panel.setVisible (true);
    animator.fadeIn (&panel, panelFadeMs);
}

void closePanel (juce::ComponentAnimator& animator, juce::Component& panel)
{
    animator.fadeOut (&panel, panelFadeMs);
    panel.setVisible (false);
}
} // namespace

void BrelkTalveAudioProcessorEditor::toggleInfoPanel()
{
    if (infoPanel.isVisible())
        closePanel (panelAnimator, infoPanel);
    else
        openPanel (panelAnimator, infoPanel);

    bringOverlaysToFront();
}

void BrelkTalveAudioProcessorEditor::setExtrasPanelOpen (bool open)
{
    const juce::String text (open ? "-" : "+");
    if (extrasButton.getButtonText() != text)
    {
        extrasButton.setButtonText (text);
        extrasButton.repaint();
    }

    if (! open)
    {
        closePanel (panelAnimator, extrasPanel);
        return;
    }

    refreshLimiterButton();
    refreshFilterAndPolarityButtons();
    openPanel (panelAnimator, extrasPanel);
    bringOverlaysToFront();
}
