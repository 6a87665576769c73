#pragma once

#include "ui/dialogs/TextInputContent.h"

namespace ZuvDialog
{
// Asks for a preset name: a short message, the name field and SAVE / CANCEL.
class PresetNameContent : public TextInputContent
{
public:
    PresetNameContent (const juce::String& title, const juce::String& message, const juce::String& initialText);

    void resized() override;

    static constexpr int width = 480;
    static constexpr int height = 192;
};
} // namespace ZuvDialog
