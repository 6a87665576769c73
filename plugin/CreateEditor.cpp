#include "core/BrelkTalveAudioProcessor.h"
#include "ui/look/ZuvFonts.h"
#include "ui/rescale/RescaleEditor.h"
#include "ui/rescale/StandInEditor.h"

// The host gets the scaling wrapper; it owns the editor and shows it at the remembered size.
juce::AudioProcessorEditor* BrelkTalveAudioProcessor::createEditor()
{
    return new zuvRescale::Editor (*this, std::make_unique<zuvRescale::StandInEditor> (*this), "TALVE",
                                   juce::Font (zuvFonts::makeMontserrat (18.0f)));
}
