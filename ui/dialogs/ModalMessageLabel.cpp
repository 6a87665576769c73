/*
 * Lays out a label's text itself and draws it at an offset taken from the scroll bar. resized() is
 * the one place that rebuilds the layout and the scroll range, so changes of text or colour call
 * it as well; painting and scrolling only read what it left.
 */
#include "ui/dialogs/ModalMessageLabel.h"

#include <cmath>

namespace zuvrik::ui
{
ModalMessageLabel::ModalMessageLabel()
    : juce::Label ({}, {})
{
    setMinimumHorizontalScale (1.0f);
    setEditable (false);

    scrollBar.setAutoHide (true);
    scrollBar.setColour (juce::ScrollBar::thumbColourId, juce::Colour (0x80FFFFFF));
    scrollBar.setColour (juce::ScrollBar::trackColourId, juce::Colour (0x00000000));
    scrollBar.setSingleStepSize (20.0);
    scrollBar.addListener (this);
    addChildComponent (scrollBar);
}

ModalMessageLabel::~ModalMessageLabel() { scrollBar.removeListener (this); }

juce::AttributedString ModalMessageLabel::buildAttributedText() const
{
    juce::AttributedString text;
    text.append (getText(), getFont(), findColour (juce::Label::textColourId));
    text.setJustification (juce::Justification::centred);
    text.setLineSpacing (0.0f);
    return text;
}

int ModalMessageLabel::getTextHeightForWidth (int width) const
{
    juce::TextLayout measured;
    // Measured at the same reduced width that resized() uses, so the height fits the later line
    // breaks; the inset also leaves room for the scroll bar.
    measured.createLayout (buildAttributedText(), (float) textWidthFor (width));
    return (int) std::ceil (measured.getHeight()) + heightPadding;
}

void ModalMessageLabel::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    layout.createLayout (buildAttributedText(), (float) textWidthFor (w));
    const auto needed = layout.getHeight() + (float) heightPadding;

    scrollBar.setBounds (w - scrollBarWidth, 0, scrollBarWidth, h);
    // Text 150 high needs 154 with the padding: in a label 100 high the range is 0 to 154 and the
    // start can reach 54. Shorter text gets a range equal to the view, so nothing scrolls.
    scrollBar.setRangeLimits (0.0, juce::jmax ((double) needed, (double) h));
    scrollBar.setCurrentRange (scrollBar.getCurrentRangeStart(), (double) h);
    scrollBar.setVisible (needed > (float) h);
}

void ModalMessageLabel::paint (juce::Graphics& g)
{
    const auto w = getWidth();
    const auto h = getHeight();
    const auto layoutH = layout.getHeight();

    g.reduceClipRegion (0, 0, juce::jmax (0, w - textInset), h);

    // When scrolled, the text moves up by the bar's position; otherwise it is centred, so 40 of
    // text in 100 starts at 30.
    const auto y = scrollBar.isVisible() ? -(float) scrollBar.getCurrentRangeStart()
                                         : juce::jmax (0.0f, ((float) h - layoutH) / 2.0f);
    layout.draw (g, { 0.0f, y, (float) textWidthFor (w), layoutH });
}

void ModalMessageLabel::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    // The wheel stays with the message; nothing behind the dialog scrolls.
    if (! scrollBar.isVisible())
        return;

    const auto step = wheel.isSmooth ? smoothWheelStep : wheelStep;
    // A positive deltaY means scrolling up, hence the minus; the bar keeps the start within its
    // limits.
    scrollBar.setCurrentRangeStart (scrollBar.getCurrentRangeStart() - wheel.deltaY * step);
}

void ModalMessageLabel::textWasChanged()
{
    scrollBar.setCurrentRangeStart (0.0);
    // The bounds have not changed, so JUCE would not call this by itself and the old layout would
    // stay.
    resized();
    repaint();
}

void ModalMessageLabel::colourChanged()
{
    // The colour is stored in the laid-out text, so a repaint alone would still show the old one.
    resized();
    repaint();
}

void ModalMessageLabel::scrollBarMoved (juce::ScrollBar*, double) { repaint(); }
} // namespace zuvrik::ui
