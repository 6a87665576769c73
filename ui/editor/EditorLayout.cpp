/*
 * Places the controls on the fixed 512 x 528 design, paints the background and runs the refresh
 * timer only while the editor is on screen. resized sets pixel positions and then restores the
 * stacking order, which the bounds do not affect. paint draws from a cached copy of the picture,
 * rendered anew when the pixel size it needs changes. Visibility and parent changes both lead to
 * followShowingState, which starts or stops the timer.
 */
#include "ui/editor/BrelkTalveAudioProcessorEditor.h"

void BrelkTalveAudioProcessorEditor::resized()
{
    prevPresetButton.setBounds (134, 15, 34, 34);
    presetNameButton.setBounds (168, 15, 176, 34);
    // The preset bar's three buttons touch; A and B touch; 8 pixels part the groups.
    nextPresetButton.setBounds (presetNameButton.getRight(), 15, 34, 34);
    // Each button is placed from its left neighbour's right edge, so the order of these lines
    // matters: A spans 386 to 420, B 420 to 454 and extrasButton 462 to 496.
    slotAButton.setBounds (nextPresetButton.getRight() + 8, 15, 34, 34);
    slotBButton.setBounds (slotAButton.getRight(), 15, 34, 34);
    extrasButton.setBounds (slotBButton.getRight() + 8, 15, 34, 34);
    driveKnob.setBounds (152, 128, 80, 80);
    levelKnob.setBounds (280, 128, 80, 80);
    ledComponent.setBounds (216, 288, 80, 80);
    modeSwitch.setBounds (232, 200, 48, 48);
    bypassSwitch.setBounds (232, 352, 48, 48);
    inputMeter.setBounds (64, 176, 8, 176);
    outputMeter.setBounds (440, 176, 8, 176);
    inputFader.setBounds (28, 146, 80, 298);
    outputFader.setBounds (404, 146, 80, 298);
    infoPanelHitbox.setBounds (16, 0, 112, 64);
    infoPanel.setBounds (8, 72, 240, 288);
    extrasPanel.setBounds (256, 72, 240, 344);

    manualButton.setBounds (56, 152, 128, 32);
    websiteButton.setBounds (56, 192, 128, 32);
    shortcutsButton.setBounds (56, 232, 128, 32);

    channelModeButton.setBounds (56, 24, 128, 32);
    limiterModeButton.setBounds (56, 64, 128, 32);
    // This button and the delay field share one 128-pixel row: 56 to 116, a gap of 8, then 124 to
    // 184.
    polarityButton.setBounds (56, 104, 60, 32);
    phaseDelayControl.setBounds (124, 104, 60, 32);
    filterPlacementButton.setBounds (56, 144, 128, 32);
    hpfKnob.setBounds (16, 200, 64, 64);
    mixKnob.setBounds (88, 200, 64, 64);
    lpfKnob.setBounds (160, 200, 64, 64);
    // A knob's name and value labels occupy the same rectangle, so showing both at once would
    // overprint them.
    for (auto* label : { &hpfNameLabel, &hpfValueLabel })
        label->setBounds (16, 272, 64, 16);
    for (auto* label : { &mixNameLabel, &mixValueLabel })
        label->setBounds (88, 272, 64, 16);
    for (auto* label : { &lpfNameLabel, &lpfValueLabel })
        label->setBounds (160, 272, 64, 16);
    versionLabel.setBounds (16, 304, 208, 16);

    // The dim layer starts below the header: at full height it covers 64 to 528. The jmax keeps
    // its height from going negative while the editor is shorter than the header.
    bypassDimOverlay.setBounds (0, headerHeight, getWidth(), juce::jmax (0, getHeight() - headerHeight));
    menuClickShield.setBounds (getLocalBounds());

    // The fader's thumb and track draw over its meter bar.
    inputMeter.toBehind (&inputFader);
    outputMeter.toBehind (&outputFader);
    // Also stretches the newest dialog, if there is one, to the editor's new bounds.
    bringOverlaysToFront();
}

void BrelkTalveAudioProcessorEditor::paint (juce::Graphics& g)
{
    if (! backgroundImage.isValid() || g.getClipBounds().isEmpty())
        return;

    // The picture is resampled once per device scale; every later repaint (the meters
    // repaint many times a second) copies pixels instead of resampling 1024 x 1056.
    const auto scale = juce::jmax (0.01f, g.getInternalContext().getPhysicalPixelScaleFactor());
    // The size in device pixels: 1024 x 1056 at a scale of 2, 768 x 792 at 1.5.
    const auto wanted = juce::Rectangle<int> (juce::roundToInt ((float) getWidth() * scale),
                                              juce::roundToInt ((float) getHeight() * scale));
    if (wanted.isEmpty())
        return;
    // An image not yet rendered has empty bounds, so the first paint always renders. Only one size
    // is kept.
    if (backgroundAtSize.getBounds() != wanted)
        backgroundAtSize = renderBackground (wanted.getWidth(), wanted.getHeight());

    // Shrinks the device-sized image back to the editor's units, so one image pixel lands on one
    // device pixel.
    g.drawImageTransformed (backgroundAtSize,
                            juce::AffineTransform::scale ((float) getWidth() / (float) wanted.getWidth(),
                                                          (float) getHeight() / (float) wanted.getHeight()));
}

juce::Image BrelkTalveAudioProcessorEditor::renderBackground (int width, int height) const
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    g.drawImageTransformed (backgroundImage, coverTransform (width, height, backgroundImage.getWidth(),
                                                             backgroundImage.getHeight()));
    return image;
}

juce::AffineTransform BrelkTalveAudioProcessorEditor::coverTransform (int width, int height, int imageWidth,
                                                                      int imageHeight)
{
    // An empty image would divide by zero below, so it gets the identity transform.
    if (imageWidth < 1 || imageHeight < 1)
        return {};

    // Cover: the image fills the area; the longer side overflows, centred.
    const auto s = juce::jmax ((float) width / (float) imageWidth, (float) height / (float) imageHeight);
    // Offsets are zero or negative. A 1000 x 500 image in a 512 x 528 area gets scale 1.056 and
    // width 1056, so x is -272 and y is 0.
    const auto x = ((float) width - (float) imageWidth * s) * 0.5f;
    const auto y = ((float) height - (float) imageHeight * s) * 0.5f;
    return juce::AffineTransform::scale (s).translated (x, y);
}

void BrelkTalveAudioProcessorEditor::mouseDown (const juce::MouseEvent&)
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    // Focus already on the editor or inside it stays put, so a click on the background does not
    // take it from a child.
    if (focused == this || isParentOf (focused))
        return;

    grabKeyboardFocus();
}

void BrelkTalveAudioProcessorEditor::visibilityChanged()
{
    followShowingState();
}

void BrelkTalveAudioProcessorEditor::parentHierarchyChanged()
{
    followShowingState();
}

void BrelkTalveAudioProcessorEditor::followShowingState()
{
    if (editorClosing)
        return;

    // isShowing also depends on the parents and the window, which is why parentHierarchyChanged
    // leads here too.
    if (! isShowing())
    {
        stopTimer();
        return;
    }

    refreshChannelModeButton();
    startTimer (16);
    // Runs one tick at once, so the display is current without waiting for the first 16 ms.
    timerCallback();
}
