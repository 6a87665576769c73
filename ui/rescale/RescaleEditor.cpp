#include "ui/rescale/RescaleEditor.h"

namespace zuvRescale
{
Editor::Editor (juce::AudioProcessor& owner, std::unique_ptr<juce::AudioProcessorEditor> realEditor,
                const juce::String& title, const juce::Font& font, std::unique_ptr<ScreenSource> screen)
    : juce::AudioProcessorEditor (owner),
      surface (
          std::move (realEditor), title, font, [this] (int w, int h)
          { setSize (w, h); },
          std::move (screen))
{
    addAndMakeVisible (surface);
    surface.setScale (surface.getCurrentPercent(), false);
    startTimer (Surface::tickMs);
}

Editor::~Editor() { stopTimer(); }

void Editor::resized() { surface.setBounds (getLocalBounds()); }

void Editor::setControlHighlight (juce::AudioProcessorEditor::ParameterControlHighlightInfo info)
{
    surface.getContent()->setControlHighlight (info);
}

int Editor::getControlParameterIndex (juce::Component& component)
{
    return surface.getContent()->getControlParameterIndex (component);
}

bool Editor::supportsHostMIDIControllerPresence (bool hostMIDIControllerIsAvailable)
{
    return surface.getContent()->supportsHostMIDIControllerPresence (hostMIDIControllerIsAvailable);
}

// The plug-in client sets the host context on this wrapper; the real editor wants it too.
void Editor::timerCallback() { surface.getContent()->setHostContext (getHostContext()); }
} // namespace zuvRescale
