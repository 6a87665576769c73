#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class BrelkTalveAudioProcessorEditor;

// Turns the editor's keyboard shortcuts into its command messages.
class InfoKeyListener : public juce::KeyListener
{
public:
    explicit InfoKeyListener (BrelkTalveAudioProcessorEditor& editor);

    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;

private:
    juce::WeakReference<juce::Component> editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoKeyListener)
};
