#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cmath>
#include <vector>

namespace talve::dsp
{
// juce::dsp::DelayLine with linear interpolation for two channels, inline: the same
// buffer length, positions and interpolation arithmetic, so its output is bit for
// bit JUCE's. The positions wrap with a compare instead of an integer division.
template <typename SampleType>
class DelayLinePair
{
public:
    // Allocates; call from the constructor or prepare, never on the audio thread.
    explicit DelayLinePair (int maximumDelayInSamples = 0)
        : totalSize (juce::jmax (4, maximumDelayInSamples + 2))
    {
        for (auto& b : buffer)
            b.assign ((size_t) totalSize, SampleType());
    }

    int getMaximumDelayInSamples() const noexcept { return totalSize - 2; }

    void reset() noexcept
    {
        writePos = {};
        readPos = {};
        for (auto& b : buffer)
            std::fill (b.begin(), b.end(), SampleType());
    }

    void setDelay (SampleType newDelayInSamples) noexcept
    {
        delay = juce::jlimit ((SampleType) 0, (SampleType) getMaximumDelayInSamples(), newDelayInSamples);
        delayInt = static_cast<int> (std::floor (delay));
        delayFrac = delay - (SampleType) delayInt;
    }

    SampleType getDelay() const noexcept { return delay; }

    void pushSample (int channel, SampleType x) noexcept
    {
        auto& w = writePos[(size_t) channel];
        buffer[(size_t) channel][(size_t) w] = x;
        w = w == 0 ? totalSize - 1 : w - 1;
    }

    SampleType popSample (int channel) noexcept
    {
        auto& r = readPos[(size_t) channel];
        const auto* data = buffer[(size_t) channel].data();

        auto index1 = r + delayInt;
        auto index2 = index1 + 1;
        if (index2 >= totalSize)
        {
            // Both are below twice the size, so one subtraction is the remainder.
            index1 = index1 >= totalSize ? index1 - totalSize : index1;
            index2 -= totalSize;
        }

        const auto value1 = data[index1];
        const auto value2 = data[index2];
        r = r == 0 ? totalSize - 1 : r - 1;
        return value1 + delayFrac * (value2 - value1);
    }

    // Delays both channels in place at the present delay.
    void processPair (SampleType* left, SampleType* right, int numSamples) noexcept
    {
        // Each channel's write and read positions move together, one step per sample.
        // When the block cannot overwrite what it reads (delay + block shorter than the
        // line), it is written in whole first and read back in runs without a wrap.
        const auto inStep = writePos[0] == readPos[0] && writePos[1] == readPos[1];
        if (inStep && numSamples >= 0 && delayInt + 1 + numSamples < totalSize)
        {
            delayBlock (0, left, numSamples);
            delayBlock (1, right, numSamples);
            return;
        }

        for (int i = 0; i < numSamples; ++i)
        {
            pushSample (0, left[i]);
            left[i] = popSample (0);
            pushSample (1, right[i]);
            right[i] = popSample (1);
        }
    }

private:
    // pushSample then popSample for every sample of one channel, as one block: the
    // sample pushed at position p is read back from p + delayInt and p + delayInt + 1.
    void delayBlock (int channel, SampleType* samples, int numSamples) noexcept
    {
        auto* data = buffer[(size_t) channel].data();
        const auto start = writePos[(size_t) channel];

        // Positions fall by one per sample and wrap from 0 to totalSize - 1.
        for (int i = 0; i < numSamples;)
        {
            const auto pos = wrapped (start - i);
            const auto run = juce::jmin (numSamples - i, pos + 1);
            for (int k = 0; k < run; ++k)
                data[pos - k] = samples[i + k];
            i += run;
        }

        for (int i = 0; i < numSamples;)
        {
            const auto pos = wrapped (start + delayInt - i);
            if (pos == totalSize - 1)
            {
                samples[i] = interpolate (data[pos], data[0]);
                ++i;
                continue;
            }

            const auto run = juce::jmin (numSamples - i, pos + 1);
            const auto* base = data + pos;
            for (int k = 0; k < run; ++k)
                samples[i + k] = interpolate (base[-k], base[1 - k]);
            i += run;
        }

        const auto end = wrapped (start - numSamples);
        writePos[(size_t) channel] = end;
        readPos[(size_t) channel] = end;
    }

    int wrapped (int pos) const noexcept
    {
        pos %= totalSize;
        return pos < 0 ? pos + totalSize : pos;
    }

    SampleType interpolate (SampleType value1, SampleType value2) const noexcept { return value1 + delayFrac * (value2 - value1); }

    int totalSize;
    std::array<std::vector<SampleType>, 2> buffer;
    std::array<int, 2> writePos {}, readPos {};
    SampleType delay {}, delayFrac {};
    int delayInt = 0;
};
} // namespace talve::dsp
