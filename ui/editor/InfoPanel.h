#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class BrelkTalveAudioProcessorEditor;

// A floating dark-glass card over the editor's main view; its children belong to the editor.
class InfoPanel : public juce::Component
{
public:
    InfoPanel() = default;

    static constexpr float cornerRadius = 12.0f;
    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoPanel)
};

// Closes the information panel when the user clicks anywhere else in the editor;
// registered on the editor for all its nested children.
class ZuvrikPanelOutsideClickListener : public juce::MouseListener
{
public:
    explicit ZuvrikPanelOutsideClickListener (BrelkTalveAudioProcessorEditor& editor);

    // Clicks in the panel work normally, and the hit area toggles the panel itself.
    static bool isOutside (juce::Point<int> point, juce::Rectangle<int> panel, juce::Rectangle<int> hitArea);

    void mouseDown (const juce::MouseEvent& e) override;

private:
    juce::WeakReference<juce::Component> editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZuvrikPanelOutsideClickListener)
};
