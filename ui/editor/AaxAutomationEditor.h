#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace zuvAaxAutomation
{
// The editor's first base: answers which parameter sits under a component. Under an
// AAX wrapper it will lay a click shield over the editor; elsewhere it answers -1.
class Editor : public juce::AudioProcessorEditor
{
public:
    explicit Editor (juce::AudioProcessor& p);
    ~Editor() override;

    int getControlParameterIndex (juce::Component& c) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};
} // namespace zuvAaxAutomation
