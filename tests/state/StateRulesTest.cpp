/*
 * Checks the rules for parameter values and state trees that slot and preset handling builds on,
 * mostly through tables of inputs and expected results. Numbers are parsed strictly, rounded and
 * compared in real units; XML is validated before use; value trees are cleaned, migrated, stripped
 * or reset in place. A processor is created where a rule needs the real parameter ranges and
 * defaults, and its live values are not what is being tested.
 */
#include "core/BrelkTalveAudioProcessor.h"
#include "state/ParameterComparison.h"
#include "state/StateTree.h"
#include "state/StateValidation.h"
#include "support/StateBlobs.h"

#include <gtest/gtest.h>

namespace
{
using namespace talve::state;
using stateblobs::paramElement;
using stateblobs::slotXml;

// One value in real units, such as Hz or per cent, and the rounded number that stands for it in
// comparisons.
struct RoundCase
{
    const char* paramID;
    double value, expected;
};

TEST (ComparisonRule, RoundsEachParameterToWhatTheUserCanTellApart)
{
    // A high-pass below 9.5 and a low-pass from 20000.5 up count as off and give -1. Other
    // frequencies, the mix and the switch round to whole numbers, the rest to two decimals. Exact
    // halves go to the even neighbour: 250.5 gives 250, 98.5 gives 98, 99.5 gives 100 and 0.125
    // gives 0.12.
    const RoundCase cases[] = {
        { "hpfHz", 9.4, -1.0 },        { "hpfHz", 0.0, -1.0 },         { "hpfHz", 9.5, 10.0 },
        { "hpfHz", 9.6, 10.0 },        { "hpfHz", 250.5, 250.0 },      { "lpfHz", 20000.4, 20000.0 },
        { "lpfHz", 20000.5, -1.0 },    { "lpfHz", 20001.0, -1.0 },     { "globalMix", 98.5, 98.0 },
        { "globalMix", 99.5, 100.0 },  { "talveSwitch", 0.5, 0.0 },    { "msDelayForPhase", 1.234, 1.23 },
        { "talveDrive", 5.004, 5.0 },  { "talveDrive", 5.006, 5.01 },  { "unknown", 0.125, 0.12 },
    };

    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ (roundForComparison (c.paramID, c.value), c.expected) << c.paramID << " " << c.value;
}

// Two real values of one parameter and whether a user should see them as the same setting.
struct EqualCase
{
    const char* paramID;
    float realA, realB;
    bool equal;
};

TEST (ComparisonRule, ComparesValuesInRealUnits)
{
    BrelkTalveAudioProcessor p;
    const EqualCase cases[] = {
        { "hpfHz", 9.4f, 0.0f, true },          { "hpfHz", 9.6f, 10.0f, true },      { "hpfHz", 10.0f, 12.0f, false },
        { "lpfHz", 20001.0f, 20000.6f, true },   { "lpfHz", 20000.0f, 20001.0f, false },
        { "globalMix", 99.7f, 100.0f, true },    { "globalMix", 50.0f, 52.0f, false },
        { "talveDrive", 5.004f, 5.0f, true },    { "talveDrive", 5.006f, 5.0f, false },
        { "inputGain", -3.001f, -3.0f, true },   { "inputGain", -3.02f, -3.0f, false },
        { "limiterButton", 1.0f, 2.0f, false },  { "wetPolarity", 0.0f, 0.0f, true },
    };

    for (const auto& c : cases)
    {
        auto* param = p.apvts.getParameter (c.paramID);
        // The function takes normalised values, so the real ones are converted first. 9.4 and 0 Hz
        // both count as off and are equal, while 5.006 rounds to 5.01 and differs from 5.
        EXPECT_EQ (parameterValuesEqual (p.apvts, c.paramID, param->convertTo0to1 (c.realA), param->convertTo0to1 (c.realB)),
                   c.equal)
            << c.paramID << " " << c.realA << " vs " << c.realB;
    }

    EXPECT_TRUE (parameterValuesEqual (p.apvts, "noSuchParameter", 0.5f, 0.5000005f));
    // Without a parameter there is no range to convert with, so the raw values are compared under
    // a small tolerance. Rounding to two decimals would have made 0.502 equal to 0.5.
    EXPECT_FALSE (parameterValuesEqual (p.apvts, "noSuchParameter", 0.5f, 0.502f));
}

// A text, whether it parses, and the result, which is only checked when it does.
struct NumberCase
{
    const char* text;
    bool ok;
    double value;
};

TEST (StrictNumber, AcceptsPlainDecimalsOnly)
{
    // Outer spaces, a sign and a bare leading or trailing point are fine as long as a digit is
    // present. Too large a number is refused, but one too small becomes 0, as 1e-9999 does.
    // Leading zeros in an exponent do not count towards its size, so 2.5e0000000000003 is 2500.
    const NumberCase cases[] = {
        { "0.5", true, 0.5 },
        { "-3", true, -3.0 },
        { ".5", true, 0.5 },
        { "5.", true, 5.0 },
        { "1e3", true, 1000.0 },
        { " 7 ", true, 7.0 },
        { "+2.5E-1", true, 0.25 },
        { "", false, 0 },
        { ".", false, 0 },
        { "1e", false, 0 },
        { "1,5", false, 0 },
        { "0x10", false, 0 },
        { "nan", false, 0 },
        { "inf", false, 0 },
        { "1e999", false, 0 },
        { "--3", false, 0 },
        { "e5", false, 0 },
        { "1.2.3", false, 0 },
        // Ten-digit exponents wrapped JUCE's int exponent: they read as 1, 0.5 and 10.
        { "1e4294967296", false, 0 },
        { "5e4294967295", false, 0 },
        { "1e-4294967295", false, 0 },
        { "1e10000", false, 0 },
        { "1e-9999", true, 0.0 },
        { "2.5e0000000000003", true, 2500.0 },
    };

    for (const auto& c : cases)
    {
        // No case expects -99, so a parser that reports success without writing its result is
        // caught.
        double v = -99.0;
        EXPECT_EQ (parseStrictNumber (c.text, v), c.ok) << "'" << c.text << "'";
        if (c.ok)
        {
            EXPECT_DOUBLE_EQ (v, c.value) << c.text;
        }
    }
}

// A named XML text and whether the preset check should accept it.
struct XmlCase
{
    const char* name;
    juce::String xml;
    bool valid;
};

TEST (PresetXmlCheck, AcceptsOnlyKnownParametersWithNumbers)
{
    BrelkTalveAudioProcessor p;
    // Element names match in any letter case. A repeated id passes only when the numbers agree, so
    // "50" and "50.0" are fine but 50 and 60 are not, as it would be unclear which one counts. An
    // empty parameter list is valid.
    const XmlCase cases[] = {
        { "one parameter", slotXml (paramElement ("globalMix", "50")), true },
        { "no parameters", slotXml (""), true },
        { "root in another case", slotXml (paramElement ("globalMix", "50"), true, "talveparamsv1"), true },
        { "param in another case", slotXml (paramElement ("globalMix", "50", "param")), true },
        { "repeated id with the same value", slotXml (paramElement ("globalMix", "50") + paramElement ("globalMix", "50.0")), true },
        { "repeated id with another value", slotXml (paramElement ("globalMix", "50") + paramElement ("globalMix", "60")), false },
        { "unknown id", slotXml (paramElement ("noSuchParameter", "1")), false },
        { "empty id", slotXml (paramElement ("", "1")), false },
        { "value not a number", slotXml (paramElement ("globalMix", "abc")), false },
        { "missing value", slotXml ("<PARAM id=\"globalMix\"/>"), false },
        { "other child element", slotXml ("<OTHER/>"), false },
        { "text", slotXml ("hello"), false },
        { "wrong root", "<Other/>", false },
    };

    for (const auto& c : cases)
    {
        auto xml = juce::parseXML (c.xml);
        // The text must parse here, so that a refusal below comes from the check itself and not
        // from broken XML.
        ASSERT_NE (xml, nullptr) << c.name;
        EXPECT_EQ (validatePresetXml (*xml, p.apvts), c.valid) << c.name;
    }
}

TEST (ParameterTreeCleaning, ClampsSnapsAndCompletesTheParameters)
{
    BrelkTalveAudioProcessor p;
    // The first globalMix wins: 150 is clamped to 100 and the later 10 is dropped. 1.4 snaps to
    // the switch position 1, the excluded bypass and the unknown id are removed, and parameters
    // not given are added with their defaults, such as 20001 for lpfHz.
    auto tree = juce::ValueTree::fromXml (slotXml (paramElement ("globalMix", "150") + paramElement ("talveSwitch", "1.4")
                                                   + paramElement ("bypassOn", "1") + paramElement ("globalMix", "10")
                                                   + paramElement ("noSuchParameter", "3")));
    ASSERT_TRUE (sanitiseParameterTree (tree, p.apvts, { "bypassOn" }));

    EXPECT_DOUBLE_EQ ((double) tree.getChildWithProperty ("id", "globalMix")["value"], 100.0);
    EXPECT_DOUBLE_EQ ((double) tree.getChildWithProperty ("id", "talveSwitch")["value"], 1.0);
    EXPECT_FALSE (tree.getChildWithProperty ("id", "bypassOn").isValid());
    EXPECT_FALSE (tree.getChildWithProperty ("id", "noSuchParameter").isValid());
    EXPECT_EQ (tree.getNumChildren(), 13) << "one child per parameter but the excluded bypass";
    EXPECT_DOUBLE_EQ ((double) tree.getChildWithProperty ("id", "lpfHz")["value"], 20001.0);
}

TEST (ParameterTreeCleaning, RefusesANonNumberAndLeavesTheTreeAsItWas)
{
    BrelkTalveAudioProcessor p;
    // The valid mix comes before the bad drive, so a cleaner that edited while still checking
    // would leave a half-changed tree behind.
    auto tree = juce::ValueTree::fromXml (slotXml (paramElement ("globalMix", "50") + paramElement ("talveDrive", "x")));
    const auto before = tree.createCopy();
    EXPECT_FALSE (sanitiseParameterTree (tree, p.apvts, {}));
    EXPECT_TRUE (tree.isEquivalentTo (before));
}

TEST (ParameterTreeCleaning, KeepsValuesOfParametersWrittenInAnotherLetterCase)
{
    BrelkTalveAudioProcessor p;
    // ValueTree types are compared case-sensitively, so the root and children must be renamed to
    // their exact types. 40 and 7 are not the defaults of 100 and 5, which shows the values were
    // carried over and not filled in again.
    auto tree = juce::ValueTree::fromXml (slotXml (paramElement ("globalMix", "40", "param")
                                                   + paramElement ("talveDrive", "7", "Param"), true, "talveParamsV1"));
    ASSERT_TRUE (sanitiseParameterTree (tree, p.apvts, {}));

    EXPECT_EQ (tree.getType(), parameterTreeType);
    for (const auto& child : tree)
        EXPECT_EQ (child.getType(), paramType);
    EXPECT_DOUBLE_EQ ((double) tree.getChildWithProperty ("id", "globalMix")["value"], 40.0);
    EXPECT_DOUBLE_EQ ((double) tree.getChildWithProperty ("id", "talveDrive")["value"], 7.0);
}

// The two cutoffs as written in a state, whether the version marker is present, and the values
// expected after migration.
struct MigrationCase
{
    const char* name;
    bool withSentinel;
    const char* hpf;
    const char* lpf;
    double expectedHpf, expectedLpf;
};

TEST (FilterMigration, MovesOldFilterOffValuesOnlyInTreesWithoutTheMarker)
{
    // Old states wrote off as 10 and 20000 Hz, now 0 and 20001. A difference of 0.00005 still
    // counts as off, while 0.01 is a real setting and stays. With the marker present, 10 and 20000
    // are genuine cutoffs.
    const MigrationCase cases[] = {
        { "old off values", false, "10", "20000", 0.0, 20001.0 },
        { "within tolerance", false, "10.00005", "19999.99995", 0.0, 20001.0 },
        { "near but not off", false, "10.01", "19999.9", 10.01, 19999.9 },
        { "already current", true, "10", "20000", 10.0, 20000.0 },
    };

    for (const auto& c : cases)
    {
        auto tree = juce::ValueTree::fromXml (slotXml (paramElement ("hpfHz", c.hpf) + paramElement ("lpfHz", c.lpf),
                                                       c.withSentinel));
        migrateLegacyFilterBoundaryValues (tree);
        EXPECT_NEAR ((double) tree.getChildWithProperty ("id", "hpfHz")["value"], c.expectedHpf, 1e-6) << c.name;
        EXPECT_NEAR ((double) tree.getChildWithProperty ("id", "lpfHz")["value"], c.expectedLpf, 1e-6) << c.name;
        // The marker is set even when no value moved. Without it, a user's later choice of exactly
        // 10 Hz would be taken for an old off value at the next migration.
        EXPECT_EQ ((int) tree["filterOffSentinelsVersion"], 1) << c.name;
    }
}

TEST (SlotTreeEdits, StripRemovesOnlyTheRootsBypassAndSlotProperties)
{
    // The nested bypass and the "keep" property are there to catch a strip that goes too far: only
    // direct children of the root and the slot's own properties may go.
    auto tree = juce::ValueTree::fromXml ("<TALVEParamsV1 isStateA=\"1\" presetName=\"x\" keep=\"1\">"
                                          "<PARAM id=\"bypassOn\" value=\"1\"/><PARAM id=\"globalMix\" value=\"5\"/>"
                                          "<GROUP><PARAM id=\"bypassOn\" value=\"1\"/></GROUP></TALVEParamsV1>");
    stripSlotExcludedState (tree);

    EXPECT_FALSE (tree.hasProperty ("isStateA"));
    EXPECT_FALSE (tree.hasProperty ("presetName"));
    EXPECT_TRUE (tree.hasProperty ("keep"));
    EXPECT_FALSE (tree.getChildWithProperty ("id", "bypassOn").isValid());
    EXPECT_TRUE (tree.getChildWithName ("GROUP").getChildWithProperty ("id", "bypassOn").isValid());
}

TEST (SlotTreeEdits, ResetSetsKnownParametersToTheirDefaultsAtAnyDepth)
{
    BrelkTalveAudioProcessor p;
    // Unlike the strip, the reset descends into groups, so the nested drive changes too. The
    // unknown id has no default to take and keeps its 5.
    auto tree = juce::ValueTree::fromXml ("<TALVEParamsV1><PARAM id=\"globalMix\" value=\"5\"/>"
                                          "<PARAM id=\"noSuch\" value=\"5\"/>"
                                          "<GROUP><PARAM id=\"talveDrive\" value=\"9\"/></GROUP></TALVEParamsV1>");
    resetParamValuesToDefaults (tree, p.apvts);

    EXPECT_DOUBLE_EQ ((double) tree.getChildWithProperty ("id", "globalMix")["value"], 100.0);
    EXPECT_DOUBLE_EQ ((double) tree.getChildWithProperty ("id", "noSuch")["value"], 5.0);
    // JUCE gives the default in normalised form, while trees store real units, so it is converted
    // before the comparison.
    auto* drive = p.apvts.getParameter ("talveDrive");
    EXPECT_DOUBLE_EQ ((double) tree.getChildWithName ("GROUP").getChild (0)["value"],
                      (double) drive->convertFrom0to1 (drive->getDefaultValue()));
}
} // namespace
