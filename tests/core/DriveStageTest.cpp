#include "core/DriveStage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <string>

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
// polynomial, so the shaper stays within tanh(-0.6) and tanh(1) times the trim;
// behind the DC blocker the settled output spans no more than that, give or take
// the blocker's tilt.
TEST (DriveStage, TalveAtZeroDriveStaysWithinTheShaperBounds)
{
    const auto span = (std::tanh (1.0f) - std::tanh (-0.6f)) * 0.5623413f;
    for (float amplitude : { 0.1f, 1.0f, 10.0f, 1000.0f })
    {
        StageRunner r (44100.0, 0, 0);
        const auto out = r.run (44100, [amplitude] (int i)
                                { return amplitude * std::sin (twoPi * 110.0f * (float) i / 44100.0f); });
        const auto [lowest, highest] = std::minmax_element (out.begin() + 35280, out.end()); // once the blocker has settled
        EXPECT_LE (*highest - *lowest, 1.025f * span) << amplitude;                          // the blocker tilts a 110 Hz half wave by about 2 %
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

//==============================================================================
// An independent model of the drive stage in double precision: the filter
// designs from the audio-EQ cookbook, the drive curve, both voicings, the drive
// ramp and the tone filters that follow it once per call.
class ReferenceDriveStage
{
public:
    ReferenceDriveStage (double rate, double startDrive, int voicingToUse)
        : sampleRate (rate), voicing (voicingToUse), rampSteps ((int) std::floor (rate * 0.03)), drive (startDrive), target (startDrive)
    {
        hp15 = highPass (15.0, 1.0);
        peak45 = peak (45.0, 0.1, 5.0);
        peak1k5 = peak (1500.0, 0.707, 2.0);
        setToneFilters (startDrive);
        dcR = std::exp (-2.0 * juce::MathConstants<double>::pi * DriveStage::dcBlockerHz / rate);
        anchor = 1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * DriveStage::slewAnchorHz / rate);
        inputPole = 1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * DriveStage::inputOffsetHz / rate);
        offsetPole = 1.0 - std::exp (-2.0 * juce::MathConstants<double>::pi * DriveStage::slewOffsetHz / rate);
    }

    // One call of the stage: a block of samples with the drive moving to `newTarget`.
    void process (std::vector<double>& block, double newTarget)
    {
        if (! juce::exactlyEqual (newTarget, target))
        {
            target = newTarget;
            countdown = rampSteps;
            step = (target - drive) / rampSteps;
        }

        if (voicing == 1 && std::abs (drive - toneDrive) > 0.01)
            setToneFilters (drive);

        for (auto& x : block)
        {
            if (countdown > 0)
                drive = --countdown == 0 ? target : drive + step;
            x = voicing == 1 ? talvene (x) : talve (x);
        }
    }

private:
    // Transposed direct form II, whose state carries over a change of coefficients.
    struct Section
    {
        double b0 = 1, b1 = 0, b2 = 0, a1 = 0, a2 = 0;
        double s1 = 0, s2 = 0;

        double operator() (double x)
        {
            const auto y = b0 * x + s1;
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;
            return y;
        }

        void set (double nb0, double nb1, double nb2, double na0, double na1, double na2)
        {
            b0 = nb0 / na0;
            b1 = nb1 / na0;
            b2 = nb2 / na0;
            a1 = na1 / na0;
            a2 = na2 / na0;
        }
    };

    double omega (double hz) const { return 2.0 * juce::MathConstants<double>::pi * hz / sampleRate; }

    Section highPass (double hz, double q) const
    {
        const auto w = omega (hz), alpha = std::sin (w) / (2.0 * q), cw = std::cos (w);
        Section s;
        s.set ((1.0 + cw) / 2.0, -(1.0 + cw), (1.0 + cw) / 2.0, 1.0 + alpha, -2.0 * cw, 1.0 - alpha);
        return s;
    }

    Section peak (double hz, double q, double db) const
    {
        const auto a = std::pow (10.0, db / 40.0), w = omega (hz), alpha = std::sin (w) / (2.0 * q), cw = std::cos (w);
        Section s;
        s.set (1.0 + alpha * a, -2.0 * cw, 1.0 - alpha * a, 1.0 + alpha / a, -2.0 * cw, 1.0 - alpha / a);
        return s;
    }

    Section lowShelf (double hz, double q, double db) const
    {
        const auto a = std::pow (10.0, db / 40.0), w = omega (hz), cw = std::cos (w);
        const auto beta = std::sqrt (a) * std::sin (w) / q;
        Section s;
        s.set (a * ((a + 1) - (a - 1) * cw + beta), 2 * a * ((a - 1) - (a + 1) * cw), a * ((a + 1) - (a - 1) * cw - beta),
               (a + 1) + (a - 1) * cw + beta, -2 * ((a - 1) + (a + 1) * cw), (a + 1) + (a - 1) * cw - beta);
        return s;
    }

    // New coefficients, same state: the filters keep running through a change.
    static void assign (Section& s, const Section& design)
    {
        s.b0 = design.b0;
        s.b1 = design.b1;
        s.b2 = design.b2;
        s.a1 = design.a1;
        s.a2 = design.a2;
    }

    void setToneFilters (double d)
    {
        const auto c = juce::jlimit (0.0, 1.0, d / 10.0);
        assign (shelf90, lowShelf (90.0, 0.3, 6.0 * c));
        assign (pre5k, peak (5000.0, 0.707, 3.0 * c + 2.0));
        assign (post5k, peak (5000.0, 0.3, 3.0 * c));
        toneDrive = d;
    }

    struct Shape
    {
        double pregain, slew, saturation, compensation, blend;
    };

    static Shape shapeFor (double d)
    {
        const auto a = juce::jmin (d / 10.0, 1.0) / 0.45;
        const auto k = juce::jmin (a, 1.0), e = juce::jmax (a - 1.0, 0.0);
        const auto boost = 1.0 + 1.1 * e * std::sqrt (e);
        const auto shape = k < 0.5 ? 0.5 * k : 0.25 + 1.5 * (k - 0.5);
        return { (12 * shape + 1) * boost, 0.5 / (20 * shape * boost + 1), (7 * shape + 1) * boost,
                 1.0 / (0.4 * shape * boost + 1), shape };
    }

    double talve (double x)
    {
        const auto v = juce::jlimit (-1.0, 1.0, peak45 (hp15 (x))) * shapeFor (drive).pregain;
        const auto p = v + 0.2 * v * v - 0.6 * v * v * v + 0.4 * std::pow (v, 5.0);
        return block (std::tanh (p) * std::pow (10.0, -5.0 / 20.0));
    }

    double talvene (double x)
    {
        const auto s = shapeFor (drive);
        const auto t = pre5k (peak1k5 (shelf90 (x)));
        const auto centred = t - inputMean[1]; // both means as they stood a sample before
        inputMean[0] += inputPole * (t - inputMean[0]);
        inputMean[1] += inputPole * (inputMean[0] - inputMean[1]);
        const auto limited = centred < slew - s.slew ? slew - s.slew : juce::jmin (centred, slew + s.slew);
        slew = limited + 0.25 * anchor * lag;
        lag += anchor * ((centred - limited) - lag);
        const auto shaped = slew - slowLag[1];
        slowLag[0] += offsetPole * ((slew - centred) - slowLag[0]);
        slowLag[1] += offsetPole * (slowLag[0] - slowLag[1]);
        const auto q = s.saturation * shaped;
        const auto w = shaped > 0 ? std::tanh (q) : std::tanh (0.7 * q);
        const auto z = w * s.compensation * s.blend + t * (1 - s.blend);
        const auto y = post5k (z) * std::pow (10.0, 0.5 / 20.0);
        return block (y);
    }

    double block (double y)
    {
        const auto blocked = y - dcX1 + dcR * dcY1;
        dcX1 = y;
        dcY1 = blocked;
        return blocked;
    }

    double sampleRate;
    int voicing, rampSteps, countdown = 0;
    double drive, target, step = 0, toneDrive = -1000;
    Section hp15, peak45, shelf90, peak1k5, pre5k, post5k;
    double slew = 0, lag = 0, anchor = 0, dcR = 1, dcX1 = 0, dcY1 = 0;
    double inputPole = 0, offsetPole = 0, inputMean[2] {}, slowLag[2] {};
};

// Both voicings at several drives, reached by a drive move after preparation,
// against the reference: the drive curve, the tone filters following the drive,
// the slew limiter, the softer negative half and the level compensation all show.
TEST (DriveStage, MatchesAReferenceOfItsFormulas)
{
    const double rate = 48000.0;
    auto input = [] (int i)
    {
        const auto t = (double) i / 48000.0;
        const auto twoPiT = juce::MathConstants<double>::twoPi * t;
        return (float) (0.3 * std::sin (110.0 * twoPiT) + 0.15 * std::sin (1000.0 * twoPiT + 0.5) + 0.12 * std::sin (5000.0 * twoPiT + 1.0));
    };

    for (int voicing : { 0, 1 })
        for (float drive : { 0.0f, 1.5f, 3.0f, 4.5f, 7.0f, 10.0f })
        {
            StageRunner r (rate, 2, voicing);
            ReferenceDriveStage reference (rate, 2.0, voicing);
            r.stage.drive = drive;

            const auto out = r.run (9600, input);
            float worst = 0.0f;
            for (int start = 0; start < 9600; start += 64)
            {
                std::vector<double> block (64);
                for (int i = 0; i < 64; ++i)
                    block[(size_t) i] = input (start + i);
                reference.process (block, drive);
                for (int i = 0; i < 64; ++i)
                    worst = juce::jmax (worst, (float) std::abs (out[(size_t) (start + i)] - block[(size_t) i]));
            }
            EXPECT_LT (worst, 2e-4f) << "voicing " << voicing << ", drive " << drive;
        }
}

//==============================================================================
// Amplitude of the `hz` component of a stage's output for a small sine, measured
// by correlation over whole periods after the filters have settled.
double gainAt (double rate, int voicing, int drive, double hz)
{
    const double level = 0.001;
    StageRunner r (rate, drive, voicing, 1);
    const auto settle = (int) (0.6 * rate);
    const auto periods = std::ceil (0.2 * hz);
    const auto length = (int) std::round (periods * rate / hz);
    auto sine = [&] (int i)
    { return (float) (level * std::sin (juce::MathConstants<double>::twoPi * hz * i / rate)); };

    const auto out = r.run (settle + length, sine);
    double s = 0.0, c = 0.0;
    for (int i = 0; i < length; ++i)
    {
        const auto phase = juce::MathConstants<double>::twoPi * hz * (settle + i) / rate;
        s += out[(size_t) (settle + i)] * std::sin (phase);
        c += out[(size_t) (settle + i)] * std::cos (phase);
    }
    return 2.0 * std::sqrt (s * s + c * c) / length / level;
}

double db (double gain) { return 20.0 * std::log10 (gain); }

// The low-frequency sections hold their design at every rate a host may use:
// the bass at 20 and 45 Hz is what it is at 48 kHz.
TEST (DriveStage, BassResponseHoldsAtEveryRate)
{
    struct Case
    {
        int voicing, drive; // "TALVE" at drive 0 is nearly linear for a small signal
    };
    for (auto c : { Case { 0, 0 }, Case { 1, 10 } })
        for (double hz : { 20.0, 45.0 })
        {
            const auto atDesignRate = db (gainAt (48000.0, c.voicing, c.drive, hz));
            for (double rate : { 44100.0, 88200.0, 96000.0, 176400.0, 192000.0, 352800.0, 384000.0, 705600.0, 768000.0 })
                EXPECT_NEAR (db (gainAt (rate, c.voicing, c.drive, hz)), atDesignRate, 0.05)
                    << "voicing " << c.voicing << " at " << rate << " Hz, measured at " << hz << " Hz";
        }
}

// "TALVE" at drive 0 and a small signal is its two filters and the trim; the DC
// blocker behind the shaper takes no more than 0.05 dB off the bass.
TEST (DriveStage, TalveBassMatchesItsFilterDesigns)
{
    using Coefficients = juce::dsp::IIR::Coefficients<double>;
    const double rate = 48000.0;
    const Coefficients hp15 (juce::dsp::IIR::ArrayCoefficients<double>::makeHighPass (rate, 15.0, 1.0));
    const Coefficients peak45 (juce::dsp::IIR::ArrayCoefficients<double>::makePeakFilter (rate, 45.0, 0.1, std::pow (10.0, 5.0 / 20.0)));

    for (double hz : { 20.0, 30.0, 45.0, 100.0 })
    {
        const auto design = hp15.getMagnitudeForFrequency (hz, rate) * peak45.getMagnitudeForFrequency (hz, rate) * 0.5623413;
        EXPECT_NEAR (db (gainAt (rate, 0, 0, hz)), db (design), 0.05) << hz << " Hz";
    }
}

// The shaper's even-order term makes DC; none of it reaches the output.
TEST (DriveStage, LeavesNoDcInTheOutput)
{
    for (int voicing : { 0, 1 })
        for (int drive : { 2, 5, 10 })
        {
            const double rate = 48000.0;
            StageRunner r (rate, drive, voicing);
            const auto out = r.run ((int) rate * 2, [] (int i)
                                    { return 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * 200.0 * i / 48000.0); });

            double sum = 0.0;
            float peak = 0.0f;
            const auto from = (size_t) rate; // a whole number of periods from here on
            for (auto i = from; i < out.size(); ++i)
            {
                sum += out[i];
                peak = juce::jmax (peak, std::abs (out[i]));
            }
            const auto mean = sum / (double) (out.size() - from);
            EXPECT_LT (db (std::abs (mean) / peak), -60.0) << "voicing " << voicing << ", drive " << drive;
        }
}

// After a burst of noise, silence in gives silence out at every rate.
TEST (DriveStage, SilenceAfterABurstDecaysToSilenceAtEveryRate)
{
    for (double rate : { 44100.0, 192000.0, 352800.0, 384000.0, 705600.0, 768000.0 })
        for (int voicing : { 0, 1 })
        {
            StageRunner r (rate, 5, voicing);
            std::mt19937 random (11);
            std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
            const auto burst = (int) (0.05 * rate);
            const auto out = r.run ((int) (1.5 * rate), [&] (int i)
                                    { return i < burst ? noise (random) : 0.0f; });

            float tail = 0.0f;
            for (auto i = out.size() - (size_t) (0.1 * rate); i < out.size(); ++i)
            {
                ASSERT_TRUE (std::isfinite (out[i])) << rate << " Hz, voicing " << voicing;
                tail = juce::jmax (tail, std::abs (out[i]));
            }
            EXPECT_LT (tail, 1e-4f) << rate << " Hz, voicing " << voicing;
        }
}

//==============================================================================
namespace
{
// A square of amplitude 0.5 (-6 dBFS): naive (jumping between two values) or with
// every odd harmonic below Nyquist, tabulated over one period.
struct Square
{
    Square (double rateToUse, double hzToUse, bool bandLimited) : rate (rateToUse), hz (hzToUse)
    {
        if (! bandLimited)
            return;

        period.resize (4096);
        const auto harmonics = (int) (0.5 * rate / hz);
        for (size_t p = 0; p < period.size(); ++p)
        {
            const auto phase = juce::MathConstants<double>::twoPi * (double) p / (double) period.size();
            double sum = 0.0;
            for (int k = 1; k <= harmonics; k += 2)
                sum += std::sin (k * phase) / k;
            period[p] = (float) (2.0 / juce::MathConstants<double>::pi * sum);
        }
    }

    float operator() (int i) const
    {
        const auto phase = std::fmod (hz * i / rate, 1.0);
        return period.empty() ? (phase < 0.5 ? 0.5f : -0.5f) : period[(size_t) (phase * (double) period.size())];
    }

    double rate, hz;
    std::vector<float> period;
};

constexpr double noteSeconds = 0.5;

// "TALVENE" at drive 10: the level in dB over the second half of a note.
double lateLevelDb (double rate, const std::function<float (int)>& input)
{
    const auto length = (int) (noteSeconds * rate);
    StageRunner r (rate, 10, 1);
    return db (rms (r.run (length, input), (size_t) length / 2));
}
} // namespace

// A flat-topped wave that outruns the slew limiter must not leave it swinging on
// one side of zero, where the shaper saturates and the DC blocker removes what is
// left: every note of a naive square sounds about as loud as its neighbours and
// as the band-limited square of the same pitch.
TEST (DriveStage, TalveneKeepsNaiveSquaresAtFullLevel)
{
    constexpr int notes = 19; // 100 Hz to 988 Hz
    for (double rate : { 22050.0, 44100.0, 48000.0 })
    {
        std::vector<double> naive;
        for (int k = 0; k < notes; ++k)
        {
            const auto hz = 100.0 * std::pow (9.88, k / (notes - 1.0));
            naive.push_back (lateLevelDb (rate, Square (rate, hz, false)));
            const auto bandLimited = lateLevelDb (rate, Square (rate, hz, true));

            EXPECT_NEAR (naive.back(), bandLimited, 3.0) << rate << " Hz, note " << hz << " Hz against the band-limited square";
            if (k > 0)
            {
                EXPECT_NEAR (naive[(size_t) k], naive[(size_t) k - 1], 3.0) << rate << " Hz, note " << hz << " Hz against the note below";
            }
        }
    }
}

// A one-sample glitch in a steady square must not change its waveform for good:
// 0.1 s in, it has gone from the output by the last half second of a 1 s note.
TEST (DriveStage, TalveneForgetsAOneSampleGlitch)
{
    const double rate = 44100.0;
    const auto length = (int) rate;
    const auto glitchAt = length / 10;
    const auto from = (size_t) length / 2;

    for (double hz : { 405.4, 988.0 })
    {
        const Square square (rate, hz, false);
        StageRunner clean (rate, 10, 1), glitched (rate, 10, 1);
        const auto a = clean.run (length, square);
        const auto b = glitched.run (length, [&] (int i)
                                     { return i == glitchAt ? 1.0f : square (i); });

        std::vector<float> difference;
        for (size_t i = 0; i < a.size(); ++i)
            difference.push_back (b[i] - a[i]);
        EXPECT_LT (db (rms (difference, from) / rms (a, from)), -40.0) << hz << " Hz";
    }
}

//==============================================================================
namespace
{
// "TALVENE" at a drive, channel 0 of `seconds` of the input.
std::vector<float> renderTalvene (double rate, int drive, double seconds, const std::function<float (int)>& input)
{
    StageRunner r (rate, drive, 1);
    return r.run ((int) (seconds * rate), input);
}

// The level in dB from `from` seconds to the end.
double levelDb (const std::vector<float>& out, double rate, double from)
{
    return db (rms (out, (size_t) (from * rate)));
}

// The spread in dB of the levels of 10 ms windows from `from` seconds on.
double windowSwingDb (const std::vector<float>& out, double rate, double from)
{
    const auto window = (size_t) (0.01 * rate);
    double lowest = 1000.0, highest = -1000.0;
    for (auto start = (size_t) (from * rate); start + window <= out.size(); start += window)
    {
        double sum = 0.0;
        for (auto i = start; i < start + window; ++i)
            sum += (double) out[i] * out[i];
        const auto level = 10.0 * std::log10 (sum / (double) window + 1e-30);
        lowest = juce::jmin (lowest, level);
        highest = juce::jmax (highest, level);
    }
    return highest - lowest;
}
} // namespace

// A synth pulse sits off zero by its mean (a 10 % pulse between -0.5 and +0.5 has a
// mean of -0.4). That offset must not park the slew limiter and the shaper on one
// side, where the pulse is flattened away: every pulse sounds as loud as the same
// pulse with its mean taken off.
TEST (DriveStage, TalvenePlaysPulsesWithAnOffsetAsWithout)
{
    struct Levels
    {
        float high, low;
    };
    const Levels offsets[] = { { 0.5f, -0.5f }, { 1.0f, 0.0f }, { 0.0f, -1.0f } };
    const double hz = 82.4, seconds = 2.0, from = 1.5;

    for (double rate : { 44100.0, 48000.0 })
        for (float width : { 0.05f, 0.1f, 0.25f, 0.5f })
            for (int drive : { 5, 8, 10 })
            {
                auto pulse = [&] (float high, float low)
                {
                    return [=] (int i) { return std::fmod (hz * i / rate, 1.0) < width ? high : low; };
                };
                const auto centred = levelDb (renderTalvene (rate, drive, seconds, pulse (1.0f - width, -width)), rate, from);

                for (const auto& o : offsets)
                {
                    const auto level = levelDb (renderTalvene (rate, drive, seconds, pulse (o.high, o.low)), rate, from);
                    EXPECT_NEAR (level, centred, 1.0) << rate << " Hz, width " << width << ", drive " << drive << ", pulse "
                                                      << o.low << " to " << o.high;
                }
            }
}

// Steady naive squares at high drive: each keeps a steady level (about 1 dB between
// 10 ms windows at most) near its level at drive 5, whether its edges fall on whole samples (phase from the sample count) or
// wander by a sample now and then (phase from single-precision time, as a naive
// oscillator computes it).
TEST (DriveStage, TalveneHoldsSteadyNaiveSquaresSteady)
{
    struct Note
    {
        double hz;
        float amplitude;
        double rate;
        bool wandering;
    };
    const Note notes[] = {
        { 1500.0, 0.2f, 44100.0, false }, { 1000.0, 0.3f, 48000.0, false }, { 1500.0, 0.2f, 48000.0, false },
        { 988.0, 0.3f, 44100.0, false },  { 2000.0, 0.2f, 44100.0, false }, { 440.0, 0.5f, 44100.0, false },
        { 1000.0, 0.3f, 48000.0, true },  { 1500.0, 0.2f, 48000.0, true },  { 1500.0, 0.2f, 44100.0, true },
        { 1500.0, 0.5f, 44100.0, true },  { 700.0, 0.2f, 44100.0, true },   { 988.0, 0.3f, 44100.0, true },
    };
    const double seconds = 3.0, from = 1.0;

    for (const auto& n : notes)
    {
        const auto square = [n] (int i)
        {
            if (n.wandering)
            {
                const auto t = (float) i / (float) n.rate;
                return std::sin (juce::MathConstants<float>::twoPi * (float) n.hz * t) >= 0.0f ? n.amplitude : -n.amplitude;
            }
            return std::fmod (n.hz * i / n.rate, 1.0) < 0.5 ? n.amplitude : -n.amplitude;
        };
        const auto atFive = levelDb (renderTalvene (n.rate, 5, seconds, square), n.rate, from);

        for (int drive : { 8, 10 })
        {
            const auto out = renderTalvene (n.rate, drive, seconds, square);
            const auto what = std::to_string (n.hz) + " Hz at " + std::to_string (n.amplitude) + ", " + std::to_string (n.rate)
                              + (n.wandering ? " Hz, wandering edges" : " Hz, whole-sample edges") + ", drive " + std::to_string (drive);
            EXPECT_GT (levelDb (out, n.rate, from), atFive - 3.0) << what;
            EXPECT_LT (windowSwingDb (out, n.rate, from), 1.25) << what; // "TALVE" holds 0.0 dB here
        }
    }
}
