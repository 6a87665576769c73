#pragma once

#include "ui/look/Animation.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The editor's knobs: no text box, and a fine drag while Shift is held.
class InteractiveSlider : public juce::Slider, public juce::Timer, public juce::AsyncUpdater
{
public:
    InteractiveSlider();
    ~InteractiveSlider() override;

    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    void handleAsyncUpdate() override;
    void timerCallback() override;

    // Closes the inline value editor, if any, and lets the value readout fade out.
    void closeValueEditor();

    juce::FontOptions getReadoutFont() const;

    std::unique_ptr<juce::Label> valueEditorLabel;
    std::unique_ptr<juce::Label> pendingDeleteLabel;
    bool closingEditor = false;
    bool readoutFadeStarted = false;
    juce::int64 readoutFadeStartMs = 0;
    float readoutAlpha = 0.0f;
    bool valueEditorOpen = false;
    int dragPixelsNormal = 500;
    int dragPixelsFine = 4000;
    float readoutFontHeight = 18.0f;

    zuvAnim::Clock clock { &zuvAnim::systemNow };

    static constexpr float readoutFadeMs = 500.0f;

private:
    void paintReadout (juce::Graphics& g);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InteractiveSlider)
};
