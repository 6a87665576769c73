/*
 * Paints the rounded card behind a dialog's content and supplies the defaults: Return confirms and
 * a tick does nothing. It is not opaque, so the parent shows around the corners.
 */
#include "ui/dialogs/ZuvModalContent.h"

#include "ui/look/CardPainter.h"

namespace ZuvDialog
{
ZuvModalContent::ZuvModalContent() { setOpaque (false); }

ZuvModalContent::~ZuvModalContent() = default;

void ZuvModalContent::paint (juce::Graphics& g)
{
    CardStyle style;
    style.cornerRadius = cornerRadius;
    drawCardPanel (g, style, getLocalBounds().toFloat());
}

bool ZuvModalContent::returnKeyConfirms (const juce::KeyPress&) { return true; }

void ZuvModalContent::tick (juce::uint32) {}
} // namespace ZuvDialog
