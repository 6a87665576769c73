/*
 * Tells the host that no component maps to a parameter, by returning -1.
 */
#include "ui/editor/AaxAutomationEditor.h"

namespace zuvAaxAutomation
{
Editor::Editor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) {}

Editor::~Editor() = default;

int Editor::getControlParameterIndex (juce::Component&)
{
    return -1;
}
} // namespace zuvAaxAutomation
