#pragma once

#include "core/BrelkTalveAudioProcessor.h"
#include "support/MessagePump.h"
#include "ui/editor/BrelkTalveAudioProcessorEditor.h"

#include <gtest/gtest.h>

#include <memory>

namespace editorTest
{
inline void setParameter (BrelkTalveAudioProcessor& p, const char* id, float realValue)
{
    auto* parameter = p.apvts.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (realValue));
}

inline float parameterValue (BrelkTalveAudioProcessor& p, const char* id)
{
    auto* parameter = p.apvts.getParameter (id);
    return parameter->convertFrom0to1 (parameter->getValue());
}

// A processor and its editor; the editor's timer is stopped so a test ticks it by hand.
struct EditorFixture : ::testing::Test
{
    std::unique_ptr<BrelkTalveAudioProcessor> processor = std::make_unique<BrelkTalveAudioProcessor>();
    std::unique_ptr<BrelkTalveAudioProcessorEditor> editor;

    BrelkTalveAudioProcessorEditor& open()
    {
        editor = std::make_unique<BrelkTalveAudioProcessorEditor> (*processor);
        editor->stopTimer();
        return *editor;
    }

    void tick() { editor->timerCallback(); }

    void TearDown() override
    {
        editor.reset();
        pumpMessages (5); // let posted calls of the closed editor run into nothing
    }
};

// Index of a child in its parent's z-order (higher is in front); -1 when not a child.
inline int zIndex (juce::Component& c)
{
    auto* parent = c.getParentComponent();
    return parent != nullptr ? parent->getIndexOfChildComponent (&c) : -1;
}
} // namespace editorTest
