/*
 * Paints an embedded image, stretched to the editor's bounds, over a dark fill.
 */
#include "ui/rescale/StandInEditor.h"

#include "ui/look/ZuvColours.h"

#include "BinaryData.h"

namespace zuvRescale
{
StandInEditor::StandInEditor (juce::AudioProcessor& owner)
    : juce::AudioProcessorEditor (owner),
      background (juce::ImageCache::getFromMemory (BinaryData::BRELK_BG_png, BinaryData::BRELK_BG_pngSize))
{
    // JUCE expects a size before the constructor returns.
    setSize (512, 528);
}

void StandInEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (zuvColours::nearBlack));

    // If decoding failed, the image is invalid and only the fill shows.
    if (background.isValid())
        g.drawImage (background, getLocalBounds().toFloat());
}
} // namespace zuvRescale
