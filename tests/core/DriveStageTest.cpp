#include "core/DriveStage.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace
{
constexpr float twoPi = juce::MathConstants<float>::twoPi;

struct StageRunner
{
    explicit StageRunner (double rate, int drive, int voicing, int channels = 2) : sampleRate (rate), buffer (channels, 64)
    {
        stage.drive = (float) drive;
        stage.voicing = voicing;
        stage.prepare ({ rate, 64, 2 });
        stage.reset();
    }

    // Feeds `total` samples of the generator in 64-sample blocks and collects channel 0.
    std::vector<float> run (int total, const std::function<float (int)>& input)
    {
        std::vector<float> out;
        for (int start = 0; start < total; start += 64)
        {
            const auto length = juce::jmin (64, total - start);
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < length; ++i)
                    buffer.setSample (c, i, input (start + i));

            juce::dsp::AudioBlock<float> block (buffer);
            stage.process (block.getSubBlock (0, (size_t) length));
            for (int i = 0; i < length; ++i)
                out.push_back (buffer.getSample (0, i));
        }
        return out;
    }

    double sampleRate;
    DriveStage stage;
    juce::AudioBuffer<float> buffer;
};

float rms (const std::vector<float>& v, size_t from)
{
    double sum = 0.0;
    for (auto i = from; i < v.size(); ++i)
        sum += (double) v[i] * v[i];
    return (float) std::sqrt (sum / (double) (v.size() - from));
}

float largestStep (const std::vector<float>& v, size_t from, size_t to)
{
    float step = 0.0f;
    for (auto i = from + 1; i < to; ++i)
        step = juce::jmax (step, std::abs (v[i] - v[i - 1]));
    return step;
}

//==============================================================================
TEST (DriveStage, ShapingFollowsTheDriveCurve)
{
    struct Case
    {
        float drive, pregain, slewLimit, saturation, compensation, blend;
    };
    const Case cases[] = {
        { 0.0f, 1.0f, 0.5f, 1.0f, 1.0f, 0.0f },
        { -3.0f, 1.0f, 0.5f, 1.0f, 1.0f, 0.0f },
        { 2.25f, 4.0f, 0.5f / 6.0f, 2.75f, 1.0f / 1.1f, 0.25f },
        { 4.5f, 13.0f, 0.5f / 21.0f, 8.0f, 1.0f / 1.4f, 1.0f },
        { 10.0f, 32.322f, 0.009853f, 19.891f, 0.50137f, 1.0f },
        { 25.0f, 32.322f, 0.009853f, 19.891f, 0.50137f, 1.0f },
    };

    for (const auto& c : cases)
    {
        const auto s = DriveStage::shapingFor (c.drive);
        const auto tolerance = [] (float v) { return 1e-3f * juce::jmax (1.0f, std::abs (v)); };
        EXPECT_NEAR (s.pregain, c.pregain, tolerance (c.pregain)) << "drive " << c.drive;
        EXPECT_NEAR (s.slewLimit, c.slewLimit, 1e-5f) << "drive " << c.drive;
        EXPECT_NEAR (s.saturation, c.saturation, tolerance (c.saturation)) << "drive " << c.drive;
        EXPECT_NEAR (s.compensation, c.compensation, 1e-4f) << "drive " << c.drive;
        EXPECT_NEAR (s.blend, c.blend, 1e-6f) << "drive " << c.drive;
    }
}

// At drive 0 the pre-gain is 1 and the input is limited to -1..1 before the
// polynomial, so the output stays within tanh(-0.6) and tanh(1) times the trim.
TEST (DriveStage, TalveAtZeroDriveStaysWithinTheShaperBounds)
{
    for (float amplitude : { 0.1f, 1.0f, 10.0f, 1000.0f })
    {
        StageRunner r (44100.0, 0, 0);
        const auto out = r.run (8820, [amplitude] (int i) { return amplitude * std::sin (twoPi * 110.0f * (float) i / 44100.0f); });
        for (auto y : out)
        {
            ASSERT_GE (y, std::tanh (-0.6f) * 0.5623413f - 1e-6f) << amplitude;
            ASSERT_LE (y, std::tanh (1.0f) * 0.5623413f + 1e-6f) << amplitude;
        }
    }
}

// With drive 0 "TALVENE" blends in no saturation: a sine comes out scaled by the
// tone filters' gains (low shelf and 5 kHz peak at 0 dB) and the +0.5 dB trim.
TEST (DriveStage, TalveneAtZeroDriveIsTheToneShapedCleanSignal)
{
    using Designs = juce::dsp::IIR::ArrayCoefficients<float>;
    using Coefficients = juce::dsp::IIR::Coefficients<float>;
    const double rate = 48000.0;
    const Coefficients shelf (Designs::makeLowShelf (rate, 90.0f, 0.3f, 1.0f));
    const Coefficients peak1k5 (Designs::makePeakFilter (rate, 1500.0f, 0.707f, juce::Decibels::decibelsToGain (2.0f)));
    const Coefficients pre5k (Designs::makePeakFilter (rate, 5000.0f, 0.707f, juce::Decibels::decibelsToGain (2.0f)));
    const Coefficients post5k (Designs::makePeakFilter (rate, 5000.0f, 0.3f, 1.0f));

    for (float hz : { 200.0f, 1000.0f, 1500.0f, 5000.0f })
    {
        StageRunner r (rate, 0, 1);
        const auto out = r.run (24000, [hz] (int i) { return 0.1f * std::sin (twoPi * hz * (float) i / 48000.0f); });

        const auto expected = 0.1 / std::sqrt (2.0) * 1.0592537 * shelf.getMagnitudeForFrequency (hz, rate)
                              * peak1k5.getMagnitudeForFrequency (hz, rate) * pre5k.getMagnitudeForFrequency (hz, rate)
                              * post5k.getMagnitudeForFrequency (hz, rate);
        EXPECT_NEAR (rms (out, 4800), expected, 0.005 * expected) << hz << " Hz";
    }
}

// The 5 kHz bands reach or pass Nyquist at the lowest rates; their designs are
// kept below it so the stage stays stable there.
TEST (DriveStage, StaysStableAtTheLowestRates)
{
    for (double rate : { 8000.0, 10000.0, 11025.0, 22050.0 })
        for (int voicing : { 0, 1 })
            for (int drive : { 0, 10 })
            {
                StageRunner r (rate, drive, voicing);
                std::mt19937 random (3);
                std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
                const auto out = r.run ((int) rate, [&] (int) { return noise (random); });

                float peak = 0.0f;
                for (auto y : out)
                {
                    ASSERT_TRUE (std::isfinite (y)) << rate << " Hz, voicing " << voicing << ", drive " << drive;
                    peak = juce::jmax (peak, std::abs (y));
                }
                EXPECT_LT (peak, 4.0f) << rate << " Hz, voicing " << voicing << ", drive " << drive;
            }
}

// Switching the voicing fades over 0.03 s; switching back halfway reverses the
// fade from where it stands. Neither makes a step larger than the steady signal's.
TEST (DriveStage, VoicingChangesCrossfadeWithoutSteps)
{
    const double rate = 44100.0;
    const int fadeSteps = (int) std::floor (rate * 0.03);
    auto sine = [] (int i) { return 0.3f * std::sin (twoPi * 220.0f * (float) i / 44100.0f); };

    struct Case
    {
        int from, to;
        bool switchBack;
    };
    for (auto c : { Case { 0, 1, false }, Case { 1, 0, false }, Case { 0, 1, true }, Case { 1, 0, true } })
    {
        StageRunner r (rate, 6, c.from);
        auto steadyFrom = r.run (8192, sine);

        StageRunner other (rate, 6, c.to);
        auto steadyTo = other.run (8192, sine);
        const auto allowed = 1.2f * juce::jmax (largestStep (steadyFrom, 4096, 8192), largestStep (steadyTo, 4096, 8192));

        r.stage.voicing = c.to;
        auto first = r.run (fadeSteps / 2, [&] (int i) { return sine (8192 + i); });
        EXPECT_TRUE (r.stage.isCrossfading());

        if (c.switchBack)
            r.stage.voicing = c.from;

        auto rest = r.run (2 * fadeSteps, [&] (int i) { return sine (8192 + fadeSteps / 2 + i); });

        std::vector<float> joined (steadyFrom.end() - 64, steadyFrom.end());
        joined.insert (joined.end(), first.begin(), first.end());
        joined.insert (joined.end(), rest.begin(), rest.end());
        EXPECT_LE (largestStep (joined, 0, joined.size()), allowed) << c.from << " -> " << c.to << (c.switchBack ? " and back" : "");

        EXPECT_FALSE (r.stage.isCrossfading());
        EXPECT_EQ (r.stage.getCurrentVoicing(), c.switchBack ? c.from : c.to);
    }
}

TEST (DriveStage, ProcessesAtMostTheFirstTwoChannels)
{
    DriveStage stage;
    stage.drive = 10.0f;
    stage.prepare ({ 48000.0, 64, 2 });

    juce::AudioBuffer<float> three (3, 64);
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 64; ++i)
            three.setSample (c, i, 0.4f);

    stage.process (juce::dsp::AudioBlock<float> (three));
    EXPECT_NE (three.getSample (0, 10), 0.4f);
    EXPECT_NE (three.getSample (1, 10), 0.4f);
    EXPECT_EQ (three.getSample (2, 10), 0.4f);
}

TEST (DriveStage, UnpreparedStagePassesTheBlockUnchanged)
{
    DriveStage stage;
    stage.drive = 10.0f;
    juce::AudioBuffer<float> buffer (2, 32);
    buffer.clear();
    buffer.setSample (0, 3, 0.7f);
    stage.reset();
    stage.process (juce::dsp::AudioBlock<float> (buffer));
    EXPECT_EQ (buffer.getSample (0, 3), 0.7f);
}
} // namespace
