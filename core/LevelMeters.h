#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

// The input and output meters: peak-hold envelopes with an exponential fall and
// the LED brightness the editor shows. The audio thread updates them at the end of
// every block; their own message-thread timer lets them fall back once audio
// stops, and clears the host-playing flag. The timer runs at 30 Hz only while the
// meters show something.
class LevelMeters : private juce::Timer
{
public:
    // `requestRateCheck` hands a call of updateTimerRate to the message thread.
    LevelMeters (std::atomic<bool>& hostIsPlaying, std::function<void()> requestRateCheck);
    ~LevelMeters() override;

    static double nowSeconds() { return juce::Time::getMillisecondCounterHiRes() * 0.001; }

    static float ledLevelFromEnvelope (float envelope);
    static void updateMeterEnvelope (float& envelope, float& ledLevel, float peak, float coefficient);
    float meterDecayCoefficient (double sampleRate, int numSamples);

    // Silent meters, with both clocks at now.
    void reset();

    // End of a processed block: both meters, the hand-off to the timer, the block's time.
    void finishBlock (const juce::AudioBuffer<float>& buffer, float inputPeak, double sampleRate);
    void updateOutputMeter (const juce::AudioBuffer<float>& buffer, double sampleRate);

    // Message thread only.
    void updateTimerRate();
    int getTimerRateHz() const noexcept { return timerRateHz; }
    void timerCallback() override;
    using juce::Timer::stopTimer;

    std::atomic<float> inputLedLevel { 0.0f }, outputLedLevel { 0.0f };
    std::atomic<float> inputEnvelope { 0.0f }, outputEnvelope { 0.0f };
    std::atomic<double> lastAudioBlockTime { 0.0 }, lastMeterTickTime { 0.0 };
    std::atomic<bool> metersActive { false };

private:
    std::atomic<bool>& hostIsPlaying;
    std::function<void()> requestRateCheck;
    int timerRateHz = 0;

    // Fall coefficient cache.
    double meterCacheSampleRate = 0.0;
    int meterCacheBlockSize = -1;
    float meterCacheCoefficient = 1.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LevelMeters)
};
