#include "ui/rescale/RescaleEditor.h"

namespace zuvRescale
{
Editor::Editor (juce::AudioProcessor& owner, std::unique_ptr<juce::AudioProcessorEditor> realEditor,
                const juce::String& title, const juce::Font& font, std::unique_ptr<ScreenSource> screen)
    : juce::AudioProcessorEditor (owner),
      surface (
          std::move (realEditor), title, font, [this] (int w, int h)
          { resizeKeepingWindowReachable (w, h); },
          std::move (screen))
{
    addAndMakeVisible (surface);
    surface.setScale (surface.getCurrentPercent(), false);
    startTimer (Surface::tickMs);
}

Editor::~Editor() { stopTimer(); }

void Editor::resizeKeepingWindowReachable (int width, int height)
{
    setSize (width, height);

    // The Standalone's window is ours to move; a plug-in host's window is the host's.
    if (processor.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
        if (auto* window = getTopLevelComponent(); window != this)
            keepWindowOnDisplay (*window);
}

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
