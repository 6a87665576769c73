#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class BrelkTalveAudioProcessorEditor;

// Turns the editor's keyboard shortcuts into its command messages, while the
// shortcut setting is on, no dialog is open and no text field has the keyboard focus.
class InfoKeyListener : public juce::KeyListener
{
public:
    explicit InfoKeyListener (BrelkTalveAudioProcessorEditor& editor);

    // The command a key stands for, or 0. Letters match in either case and with any
    // modifiers; the arrows only with Shift.
    static int commandForKey (const juce::KeyPress& key);

    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;

private:
    juce::WeakReference<juce::Component> editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InfoKeyListener)
};
