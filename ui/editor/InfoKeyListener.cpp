#include "ui/editor/InfoKeyListener.h"

#include "ui/editor/BrelkTalveAudioProcessorEditor.h"

InfoKeyListener::InfoKeyListener (BrelkTalveAudioProcessorEditor& e) : editor (&e) {}

bool InfoKeyListener::keyPressed (const juce::KeyPress&, juce::Component*)
{
    return false;
}
