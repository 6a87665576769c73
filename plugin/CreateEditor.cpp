#include "core/BrelkTalveAudioProcessor.h"
#include "ui/editor/BrelkTalveAudioProcessorEditor.h"
#include "ui/look/ZuvFonts.h"
#include "ui/rescale/RescaleEditor.h"

// Lives with the plug-in target rather than in core/, which knows nothing of the UI.
// The host gets the scaling wrapper; it owns the editor and shows it at the remembered size.
juce::AudioProcessorEditor* BrelkTalveAudioProcessor::createEditor()
{
    return new zuvRescale::Editor (*this, std::make_unique<BrelkTalveAudioProcessorEditor> (*this), "TALVE",
                                   juce::Font (zuvFonts::makeMontserrat (18.0f)));
}
