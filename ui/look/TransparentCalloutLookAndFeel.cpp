/*
 * Draws nothing behind a callout and reports a zero border, so the content gets no extra margin.
 */
#include "ui/look/TransparentCalloutLookAndFeel.h"

void TransparentCalloutLookAndFeel::drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics&, const juce::Path&,
                                                              juce::Image&)
{
}

int TransparentCalloutLookAndFeel::getCallOutBoxBorderSize (const juce::CallOutBox&) { return 0; }
