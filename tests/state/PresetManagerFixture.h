/*
 * Gives the preset tests a processor, a temporary presets root and a manager connected to both,
 * along with helpers that cut test files out of the embedded default preset. The manager's
 * callbacks write into a shared event list, which tests clear just before the step they want to
 * observe. No manager exists until a test asks for one.
 */
#pragma once

#include "core/BrelkTalveAudioProcessor.h"
#include "state/FactoryPresets.h"
#include "state/PresetManager.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// A processor for its parameters and a preset manager on a presets root of the test's own.
class PresetManagerFixture : public ::testing::Test
{
protected:
    // The order matters: root is built from temp, and the manager, declared last, is destroyed
    // first, while the processor and event list it was given still exist.
    TempFolder temp;
    juce::File root = temp / "Presets";
    BrelkTalveAudioProcessor processor;
    std::vector<std::string> events;
    std::unique_ptr<PresetManager> manager;

    PresetManager& makeManager() { return makeManager (root); }

    PresetManager& makeManager (const juce::File& presetsRoot)
    {
        // The old manager goes before the new one is built; the assignment alone would have both
        // alive for a moment.
        manager.reset();
        manager = std::make_unique<PresetManager> (
            processor.apvts, presetsRoot, &processor.getSlotModel().applyingStateFlag(),
            [this] (int ms)
            { events.push_back ("suppress " + std::to_string (ms)); },
            [this] (const juce::String& key)
            { events.push_back ("loaded " + key.toStdString()); });
        return *manager;
    }

    float value (const char* paramID) const
    {
        auto* p = processor.apvts.getParameter (paramID);
        return p->convertFrom0to1 (p->getValue());
    }

    void setValue (const char* paramID, float realValue)
    {
        auto* p = processor.apvts.getParameter (paramID);
        p->setValueNotifyingHost (p->convertTo0to1 (realValue));
    }
};

inline juce::MemoryBlock embeddedPreset (const char* fileName)
{
    const auto bytes = talve::presets::findResourceByFileName (fileName);
    return bytes.isEmpty() ? juce::MemoryBlock() : juce::MemoryBlock (bytes.data, (size_t) bytes.size);
}

// The default preset's text with one piece replaced.
inline juce::String defaultPresetWith (const juce::String& from = {}, const juce::String& to = {})
{
    const auto bytes = embeddedPreset ("Default.zuv");
    const auto text = juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize());
    // Every occurrence is replaced, and a piece that is not found leaves the text unchanged
    // without any error.
    return from.isEmpty() ? text : text.replace (from, to);
}
