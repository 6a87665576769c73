/*
 * Adds a fading value readout to a rotary or other juce::Slider and takes down an inline editor
 * label without deleting it on the spot. Closing the editor shows the readout at full strength,
 * and the timer then fades it away. The label is handed to an asynchronous update, which removes
 * it once the current call has returned.
 */
#include "ui/look/InteractiveSlider.h"

#include "ui/look/ValueText.h"
#include "ui/look/ZuvFonts.h"

InteractiveSlider::InteractiveSlider()
{
    setTextBoxIsEditable (false);
    setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
}

InteractiveSlider::~InteractiveSlider()
{
    stopTimer();
    // An update still waiting would call back into an object that is being destroyed.
    cancelPendingUpdate();

    for (auto* label : { valueEditorLabel.get(), pendingDeleteLabel.get() })
        if (label != nullptr)
            removeChildComponent (label);

    valueEditorLabel.reset();
    pendingDeleteLabel.reset();
}

void InteractiveSlider::mouseDrag (const juce::MouseEvent& e)
{
    setMouseDragSensitivity (e.mods.isShiftDown() ? dragPixelsFine : dragPixelsNormal);

    if (isEnabled())
        juce::Slider::mouseDrag (e);
}

void InteractiveSlider::mouseDoubleClick (const juce::MouseEvent& e)
{
    // Done before the base class acts on the double click, and for a disabled slider too.
    closeValueEditor();

    if (isEnabled())
        juce::Slider::mouseDoubleClick (e);
}

void InteractiveSlider::closeValueEditor()
{
    if (valueEditorLabel == nullptr && ! valueEditorOpen)
        return;

    if (valueEditorLabel != nullptr)
    {
        valueEditorLabel->setVisible (false);
        // Only hidden and set aside here: the call may come from one of the label's own callbacks,
        // and deleting it at once would destroy it while it still runs.
        pendingDeleteLabel = std::move (valueEditorLabel);
        closingEditor = true;
        triggerAsyncUpdate();
    }

    valueEditorOpen = false;
    readoutFadeStarted = false;
    readoutAlpha = 1.0f;
    // The readout comes back at full strength; without the fade it would stay lit.
    startTimer (zuvAnim::slowTickMs);
    repaint();
}

void InteractiveSlider::handleAsyncUpdate()
{
    if (pendingDeleteLabel != nullptr)
        removeChildComponent (pendingDeleteLabel.get());

    pendingDeleteLabel.reset();
    closingEditor = false;
}

void InteractiveSlider::timerCallback()
{
    const auto now = (juce::int64) clock();

    // The first tick after closing only notes the start time, so the readout stays at full
    // strength for one tick before it fades. Halfway, at 250 of 500 ms, the alpha is 0.5.
    if (! readoutFadeStarted)
    {
        readoutFadeStarted = true;
        readoutFadeStartMs = now;
        startTimer (zuvAnim::slowTickMs);
        return;
    }

    const auto elapsed = (float) (now - readoutFadeStartMs);
    readoutAlpha = juce::jlimit (0.0f, 1.0f, 1.0f - elapsed / readoutFadeMs);

    if (elapsed >= readoutFadeMs)
    {
        stopTimer();
        readoutAlpha = 0.0f;
    }

    repaint();
}

juce::FontOptions InteractiveSlider::getReadoutFont() const
{
    // Read from the component's properties at each paint; an unset or different type gets Jost.
    const auto knobType = getProperties()["knob_type"].toString();

    if (knobType == "black" || knobType == "white")
        return zuvFonts::makeMontserrat (readoutFontHeight);

    return zuvFonts::makeJost (readoutFontHeight);
}

void InteractiveSlider::paint (juce::Graphics& g)
{
    juce::Slider::paint (g);

    if (readoutAlpha > 0.0f && ! valueEditorOpen)
        paintReadout (g);
}

void InteractiveSlider::paintReadout (juce::Graphics& g)
{
    const auto colour = findColour (juce::Slider::textBoxTextColourId);
    // The fade scales the colour's own alpha: 200 at a readoutAlpha of 0.5 gives 100.
    const auto alpha = juce::jmin (255, juce::roundToInt ((float) colour.getAlpha() * readoutAlpha));

    juce::GlyphArrangement glyphs;
    // Laid out at the origin first, as the text's size is known only afterwards; the whole line is
    // then moved so its box is centred on the knob.
    glyphs.addLineOfText (juce::Font (getReadoutFont()), stripNegativeZeroSign (getTextFromValue (getValue())), 0.0f,
                          0.0f);
    const auto bounds = glyphs.getBoundingBox (0, -1, true);
    const auto centre = getLocalBounds().toFloat().getCentre();
    glyphs.moveRangeOfGlyphs (0, -1, centre.x - bounds.getCentreX(), centre.y - bounds.getCentreY());

    g.setColour (colour.withAlpha ((juce::uint8) alpha));
    glyphs.draw (g);
}
