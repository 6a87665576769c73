#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// A toggle drawn as one picture per state, scaled to cover the button, with an
// optional caption per state.
class ToggleImageButton : public juce::Button
{
public:
    explicit ToggleImageButton (const juce::String& name);

    void paintButton (juce::Graphics& g, bool highlighted, bool down) override;

    // The picture to draw for the current state, or a null image for nothing.
    juce::Image chooseImage() const;
    static juce::AffineTransform coverTransform (int width, int height, int imageWidth, int imageHeight);

    juce::Image onImage;
    juce::Image offImage;
    juce::String onCaption;
    juce::String offCaption;
    bool drawOnlyWhileDown = false;
    bool noFallbackImage = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ToggleImageButton)
};
