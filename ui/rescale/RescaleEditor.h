#pragma once

#include "ui/rescale/RescaleSurface.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace zuvRescale
{
// What the host sees as the plug-in's editor: it owns the Surface, which owns and
// scales the real editor. Only this wrapper's size ever changes.
class Editor : public juce::AudioProcessorEditor, public juce::Timer
{
public:
    Editor (juce::AudioProcessor& owner, std::unique_ptr<juce::AudioProcessorEditor> realEditor,
            const juce::String& title, const juce::Font& font, std::unique_ptr<ScreenSource> screen = {});
    ~Editor() override;

    void resized() override;
    void setControlHighlight (juce::AudioProcessorEditor::ParameterControlHighlightInfo) override;
    int getControlParameterIndex (juce::Component&) override;
    bool supportsHostMIDIControllerPresence (bool hostMIDIControllerIsAvailable) override;
    void timerCallback() override;

    Surface& getSurface() noexcept { return surface; }

private:
    // The size the Surface asks for; under the Standalone its window then stays on its display.
    void resizeKeepingWindowReachable (int width, int height);

    Surface surface;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace zuvRescale
