#pragma once

#include "ui/look/ZuvFonts.h"

namespace ZuvDialog
{
// The dialogs' look: embedded faces, a rounded text field whose white ring shows only
// while it has keyboard focus, and no window frame.
class LookAndFeel : public ZuvGlobalLNF
{
public:
    LookAndFeel();

    void fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    void drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor) override;
    void drawResizableWindowBorder (juce::Graphics&, int, int, const juce::BorderSize<int>&,
                                    juce::ResizableWindow&) override
    {
    }
    void drawDocumentWindowTitleBar (juce::DocumentWindow&, juce::Graphics&, int, int, int, int,
                                     const juce::Image*, bool) override
    {
    }

    static constexpr float fieldCornerSize = 12.0f;
};
} // namespace ZuvDialog
