/*
 * Checks the plug-in's parameter set from the host's side: ids, order, ranges, defaults, groups,
 * and the conversions between normalised positions, real values and text. Tests on the fixture go
 * through a live processor and its value tree, while the filter range and parser tests call the
 * layout's free functions directly. Expected values are written in real units, so the helpers
 * convert to or from the 0 to 1 scale that JUCE uses at the parameter interface. Most tests walk a
 * table of cases and attach the failing case to the message.
 */
#include "core/BrelkTalveAudioProcessor.h"
#include "core/ParameterLayout.h"

#include <gtest/gtest.h>

namespace
{
using namespace talve::params;

// GoogleTest builds a new fixture for each test, so every test starts with a processor at its
// defaults and cannot see values left by another.
struct ParameterFixture : ::testing::Test
{
    BrelkTalveAudioProcessor processor;

    juce::RangedAudioParameter& param (const char* paramId)
    {
        auto* p = processor.apvts.getParameter (paramId);
        EXPECT_NE (p, nullptr) << paramId;
        return *p;
    }

    // Takes the path of text typed into a host: getValueForText yields a normalised position,
    // which is turned back into real units so that tables can state Hz, dB or ms. Range limits and
    // snapping therefore show up in the result.
    float fromText (const char* paramId, const char* text)
    {
        auto& p = param (paramId);
        return p.convertFrom0to1 (p.getValueForText (text));
    }

    // The reverse path: the real value is normalised first because getText expects a 0 to 1
    // position. The 1024 is a maximum text length, large enough that no expected string is cut.
    juce::String toText (const char* paramId, float realValue)
    {
        auto& p = param (paramId);
        return p.getText (p.convertTo0to1 (realValue), 1024);
    }
};

struct ParameterInfo
{
    const char* id;
    const char* name;
    // Real units, not normalised positions.
    float start, end, defaultValue;
    const char* label;
};

TEST_F (ParameterFixture, ExposesFourteenParametersInOrderWithRangesAndDefaults)
{
    // Compared by index, so moving a parameter in the layout fails here even if nothing else about
    // it changes.
    const ParameterInfo expected[] = {
        { id::bypassOn, "Bypass", 0, 1, 0, "" },
        { id::inputGain, "Input", -30, 30, 0, "dB" },
        { id::outputGain, "Output", -30, 30, 0, "dB" },
        { id::talveDrive, "Drive", 0, 10, 5, "" },
        { id::talveSwitch, "Mode", 0, 1, 0, "" },
        { id::talveLevel, "Level", -24, 24, 0, "" },
        { id::limiterButton, "Limiter Mode", 0, 2, 0, "" },
        { id::channelMode, "Channel Mode (ignored in mono)", 0, 1, 0, "" },
        { id::hpfHz, "HPF", 0, 20000, 0, "Hz" },
        { id::lpfHz, "LPF", 10, 20001, 20001, "Hz" },
        { id::filterButton, "Filters Placement", 0, 1, 0, "" },
        { id::wetPolarity, "Phase Flip", 0, 1, 0, "" },
        { id::msDelayForPhase, "Delay (ms)", 0, 6, 0, "ms" },
        { id::globalMix, "Global Mix", 0, 100, 100, "%" },
    };

    const auto& params = processor.getParameters();
    // Must stop the test on a mismatch, since the loop below indexes both lists up to 13.
    ASSERT_EQ (params.size(), 14);

    for (int i = 0; i < 14; ++i)
    {
        // The processor hands out the base parameter type; the id and range are only reachable
        // through the ranged type.
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (p, nullptr);
        const auto& e = expected[i];
        SCOPED_TRACE (e.id);
        EXPECT_EQ (p->getParameterID(), e.id);
        EXPECT_EQ (p->getName (100), e.name);
        EXPECT_EQ (p->getLabel(), e.label);
        EXPECT_FLOAT_EQ (p->getNormalisableRange().start, e.start);
        EXPECT_FLOAT_EQ (p->getNormalisableRange().end, e.end);
        // getDefaultValue is normalised, so Drive's 0.5 has to be converted back before it can
        // equal 5.
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getDefaultValue()), e.defaultValue);
        EXPECT_TRUE (p->isAutomatable());
        EXPECT_FALSE (p->isMetaParameter());
        EXPECT_EQ (p->getVersionHint(), 0);
    }
}

TEST_F (ParameterFixture, GroupsParametersUnderGeneralPedalAndAdvanced)
{
    // Passing false asks for direct children only, so a group nested inside another would not be
    // counted here.
    const auto& groups = processor.getParameterTree().getSubgroups (false);
    ASSERT_EQ (groups.size(), 3);
    EXPECT_EQ (groups[0]->getID(), "general");
    EXPECT_EQ (groups[0]->getName(), "General");
    EXPECT_EQ (groups[1]->getID(), "talve");
    EXPECT_EQ (groups[1]->getName(), "Pedal");
    EXPECT_EQ (groups[2]->getID(), "advanced");
    EXPECT_EQ (groups[2]->getName(), "Advanced");
    EXPECT_EQ (groups[2]->getParameters (false).size(), 8);
}

TEST_F (ParameterFixture, ChoicesStartAtTheirFirstName)
{
    // Relies on the untouched fixture: the four choices have default 0, which must select the
    // first name in each list.
    EXPECT_EQ (param (id::talveSwitch).getCurrentValueAsText(), "TALVE");
    EXPECT_EQ (param (id::limiterButton).getCurrentValueAsText(), "Off");
    EXPECT_EQ (param (id::channelMode).getCurrentValueAsText(), "Stereo");
    EXPECT_EQ (param (id::filterButton).getCurrentValueAsText(), "Pre Pedal");
}

// An off zone takes 2% of the travel, at the bottom for the high-pass and at the top for the
// low-pass. The remaining 0.98 is split into two halves of 0.49 that meet at the pivot, 200 Hz for
// the high-pass and 2000 Hz for the low-pass. High-pass at 0.265 is halfway through its linear
// part: 10 + 0.5 * 190 = 105 Hz. At 0.755 it is halfway through the logarithmic part: 200 *
// sqrt(100) = 2000 Hz.
TEST (FilterRanges, MapNormalisedPositionsToHertzAndOffValues)
{
    struct Case
    {
        bool highPass;
        float normalised, hertz;
    };
    const Case cases[] = {
        { true, 0.0f, 0.0f },
        { true, 0.0199f, 0.0f },
        { true, 0.02f, 10.0f },
        { true, 0.51f, 200.0f },
        { true, 1.0f, 20000.0f },
        { false, 0.0f, 10.0f },
        { false, 0.49f, 2000.0f },
        { false, 0.98f, 20000.0f },
        { false, 0.9801f, 20001.0f },
        { false, 1.0f, 20001.0f },
        // Linear from 10 Hz to the pivot over the first half of the travel...
        { true, 0.265f, 105.0f },
        { false, 0.245f, 1005.0f },
        // ...then logarithmic from the pivot to 20 kHz.
        { true, 0.6325f, 632.0f },
        { true, 0.755f, 2000.0f },
        { true, 0.8775f, 6325.0f },
        { false, 0.6125f, 3557.0f },
        { false, 0.735f, 6325.0f },
        { false, 0.8575f, 11247.0f },
    };

    const auto hpf = makeHpfRange();
    const auto lpf = makeLpfRange();

    for (const auto& c : cases)
    {
        const auto& range = c.highPass ? hpf : lpf;
        SCOPED_TRACE (juce::String (c.highPass ? "hpf " : "lpf ") + juce::String (c.normalised));
        // Snapping brings the curve to whole hertz before comparing: low-pass at 0.6125 gives 2000
        // * 10^0.25, about 3556.6, which becomes 3557.
        EXPECT_NEAR (range.snapToLegalValue (range.convertFrom0to1 (c.normalised)), c.hertz, 0.01f);
    }

    // The inverse mapping must send the off values to the very ends of the travel and the pivots
    // to the point where both curves meet.
    EXPECT_FLOAT_EQ (hpf.convertTo0to1 (0.0f), 0.0f);
    EXPECT_FLOAT_EQ (lpf.convertTo0to1 (20001.0f), 1.0f);
    EXPECT_NEAR (hpf.convertTo0to1 (200.0f), 0.51f, 1e-6f);
    EXPECT_NEAR (lpf.convertTo0to1 (2000.0f), 0.49f, 1e-6f);
}

TEST (FilterRanges, SnapLeavesNoValueBetweenOffAndTheFirstFrequency)
{
    struct Case
    {
        bool highPass;
        float value, snapped;
    };
    // Values round to whole hertz, and the off value sits right beside the legal frequencies. For
    // the high-pass, 9.4 rounds to 9, below the 10 Hz minimum, and becomes 0, while 9.5 reaches
    // 10. For the low-pass, 20000.5 rounds up to the off value 20001, but 3 is lifted to 10
    // because its low end has no off position.
    const Case cases[] = {
        { true, 9.4f, 0.0f }, { true, 9.5f, 10.0f }, { true, 25000.0f, 20000.0f }, { true, 199.5f, 200.0f },
        { false, 20000.4f, 20000.0f }, { false, 20000.5f, 20001.0f }, { false, 3.0f, 10.0f },
    };

    const auto hpf = makeHpfRange();
    const auto lpf = makeLpfRange();

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ ((c.highPass ? hpf : lpf).snapToLegalValue (c.value), c.snapped) << c.value;
}

TEST (FilterRanges, RoundTripThroughNormalisedKeepsWholeHertz)
{
    const auto hpf = makeHpfRange();
    const auto lpf = makeLpfRange();

    // Covers the range ends, the high-pass pivot and its neighbour 201, and 1234, which is on the
    // logarithmic part of one range and the linear part of the other.
    for (float hz : { 10.0f, 57.0f, 200.0f, 201.0f, 1234.0f, 19999.0f, 20000.0f })
    {
        // Snapped results are whole numbers, so a tolerance of 0.5 still fails on an error of a
        // single hertz.
        EXPECT_NEAR (hpf.snapToLegalValue (hpf.convertFrom0to1 (hpf.convertTo0to1 (hz))), hz, 0.5f) << hz;
        EXPECT_NEAR (lpf.snapToLegalValue (lpf.convertFrom0to1 (lpf.convertTo0to1 (hz))), hz, 0.5f) << hz;
    }
}

TEST_F (ParameterFixture, ShowsValuesAsText)
{
    struct Case
    {
        const char* id;
        float value;
        const char* text;
    };
    // A tiny negative gain must not print as "-0.00". Mix percentages round halves to the even
    // number: 2.5 shows "2%", 1.5 also shows "2%", and 99.5 shows "100%".
    const Case cases[] = {
        { id::hpfHz, 0.0f, "Off" }, { id::hpfHz, 250.0f, "250 Hz" }, { id::hpfHz, 20000.0f, "20000 Hz" },
        { id::lpfHz, 20001.0f, "Off" }, { id::lpfHz, 250.0f, "250 Hz" }, { id::lpfHz, 10.0f, "10 Hz" },
        { id::inputGain, -0.001f, "0.00 dB" }, { id::inputGain, 30.0f, "30.00 dB" }, { id::outputGain, -3.5f, "-3.50 dB" },
        { id::msDelayForPhase, 0.0f, "0.00 ms" }, { id::msDelayForPhase, 1.25f, "1.25 ms" },
        { id::globalMix, 99.5f, "100%" }, { id::globalMix, 2.5f, "2%" }, { id::globalMix, 1.5f, "2%" },
        { id::globalMix, 100.0f, "100%" },
        { id::bypassOn, 1.0f, "On" }, { id::wetPolarity, 0.0f, "Off" },
        { id::talveDrive, 5.0f, "5.00" }, { id::talveLevel, -1.5f, "-1.50" },
        { id::talveSwitch, 1.0f, "TALVENE" }, { id::limiterButton, 2.0f, "Aggro" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (toText (c.id, c.value), c.text) << c.id << " " << c.value;
}

TEST_F (ParameterFixture, ReadsTypedText)
{
    struct Case
    {
        const char* id;
        const char* text;
        float value;
    };
    // Text that is not a plain number reads as 0, and the range is applied afterwards. "Hz" is not
    // among the accepted units, so "200 Hz" becomes 0, which is off for the high-pass but rises to
    // 10 for the low-pass. Likewise a typed 50 dB stops at 30. Switches ignore case and outer
    // spaces but match whole words, so "01" and "yes" are off.
    const Case cases[] = {
        { id::hpfHz, "off", 0.0f }, { id::hpfHz, " OFF ", 0.0f }, { id::hpfHz, "200 Hz", 0.0f }, { id::hpfHz, "200", 200.0f },
        { id::hpfHz, "5", 0.0f }, { id::hpfHz, "30000", 20000.0f },
        { id::lpfHz, "Off", 20001.0f }, { id::lpfHz, "200 Hz", 10.0f }, { id::lpfHz, "20000.6", 20001.0f },
        { id::inputGain, "-3.5 dB", -3.5f }, { id::inputGain, "-3.5db", -3.5f }, { id::inputGain, " -3.5 ", -3.5f },
        { id::inputGain, "+6", 6.0f }, { id::inputGain, "50", 30.0f }, { id::inputGain, "abc", 0.0f },
        { id::inputGain, "1e3", 0.0f }, { id::inputGain, "1,5", 0.0f }, { id::inputGain, "--3", 0.0f },
        { id::inputGain, "", 0.0f }, { id::inputGain, "1.2.3", 0.0f }, { id::inputGain, "-", 0.0f },
        { id::msDelayForPhase, "2.5ms", 2.5f }, { id::msDelayForPhase, "2.5 ms", 2.5f },
        { id::msDelayForPhase, "2.5 sec", 2.5f }, { id::msDelayForPhase, "2.5s", 2.5f },
        { id::globalMix, "150", 100.0f }, { id::globalMix, "-5", 0.0f }, { id::globalMix, "50%", 50.0f },
        { id::globalMix, "2x", 2.0f },
        { id::bypassOn, "On", 1.0f }, { id::bypassOn, " TRUE ", 1.0f }, { id::bypassOn, "1", 1.0f },
        { id::bypassOn, "yes", 0.0f }, { id::bypassOn, "0", 0.0f }, { id::bypassOn, "01", 0.0f },
        { id::bypassOn, "off", 0.0f },
        { id::talveSwitch, "TALVENE", 1.0f }, { id::talveDrive, "7.25", 7.25f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (fromText (c.id, c.text), c.value, 1e-4f) << c.id << " '" << c.text << "'";
}

TEST (ParameterText, ParsesOnlyPlainNumbersAfterOneUnit)
{
    struct Case
    {
        const char* text;
        float value;
    };
    // One trailing unit is removed and the rest must be a plain decimal, so "3 dB dB" still holds
    // a unit and gives 0. Exponents are refused, and a digit string too large for a float gives 0
    // instead of infinity.
    const Case cases[] = {
        { "12", 12.0f }, { "-0.5", -0.5f }, { ".5", 0.5f }, { "5.", 5.0f }, { "3 %", 3.0f },
        { "3 dB dB", 0.0f }, { "2 X", 2.0f }, { "1e40", 0.0f },
        { "99999999999999999999999999999999999999999999", 0.0f }, { "+", 0.0f }, { "4-", 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (parseParameterText (c.text), c.value) << "'" << c.text << "'";
}
} // namespace
