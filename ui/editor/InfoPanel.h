#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class BrelkTalveAudioProcessorEditor;

// A floating card over the editor's main view; its children belong to the editor.
class InfoPanel : public juce::Component
{
public:
    InfoPanel() = default;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoPanel)
};

// Closes the information panel when the user clicks elsewhere in the editor.
class ZuvrikPanelOutsideClickListener : public juce::MouseListener
{
public:
    explicit ZuvrikPanelOutsideClickListener (BrelkTalveAudioProcessorEditor& editor);

    void mouseDown (const juce::MouseEvent& e) override;

private:
    juce::WeakReference<juce::Component> editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZuvrikPanelOutsideClickListener)
};
