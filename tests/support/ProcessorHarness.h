/*
 * Builds a processor with a mono or stereo layout and runs generated audio through it offline. A
 * test constructs the harness, calls prepare, sets parameters and then calls render, which does
 * not prepare by itself. The processor lives as long as the harness, so its state carries over
 * from one render to the next.
 */
#pragma once

#include "core/BrelkTalveAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <memory>

// Drives a processor the way a host does: prepare, set parameters, render blocks.
struct ProcessorHarness
{
    explicit ProcessorHarness (int channels = 2, double rate = 44100.0, int blockSize = 512)
        : processor (std::make_unique<BrelkTalveAudioProcessor>()), numChannels (channels), sampleRate (rate), maxBlock (blockSize)
    {
        // Any count but 1 selects stereo, while numChannels keeps the argument and sizes the
        // buffers, so pass 1 or 2.
        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        processor->setBusesLayout (layout);
        processor->setRateAndBufferSizeDetails (rate, blockSize);
    }

    void prepare() { processor->prepareToPlay (sampleRate, maxBlock); }

    // Takes the value in the parameter's own units, since the host call wants 0 to 1. The ID must
    // exist: the pointer is used unchecked.
    void setParameter (const char* paramId, float realValue)
    {
        auto* p = processor->apvts.getParameter (paramId);
        p->setValueNotifyingHost (p->convertTo0to1 (realValue));
    }

    // Renders one block in place.
    void process (juce::AudioBuffer<float>& buffer)
    {
        juce::MidiBuffer midi;
        processor->processBlock (buffer, midi);
    }

    // Renders `total` samples of the generator's signal in blocks and returns the output.
    juce::AudioBuffer<float> render (int total, const std::function<float (int channel, int index)>& input, int blockSize = -1)
    {
        if (blockSize <= 0)
            blockSize = maxBlock;

        juce::AudioBuffer<float> out (numChannels, total);
        for (int c = 0; c < numChannels; ++c)
            for (int i = 0; i < total; ++i)
                out.setSample (c, i, input (c, i));

        for (int start = 0; start < total; start += blockSize)
        {
            const auto length = juce::jmin (blockSize, total - start);
            // This buffer refers to out's samples without copying them, so processing writes
            // straight into the result. With 1000 samples and blocks of 512, the second block has
            // 488.
            juce::AudioBuffer<float> block (out.getArrayOfWritePointers(), numChannels, start, length);
            process (block);
        }
        return out;
    }

    std::unique_ptr<BrelkTalveAudioProcessor> processor;
    int numChannels;
    double sampleRate;
    int maxBlock;
};

// The 0.7 radian offset makes the channels differ, so swapped or merged channels show up.
inline float testSignal (int channel, int index)
{
    return 0.5f * std::sin (0.031f * (float) index + 0.7f * (float) channel);
}
