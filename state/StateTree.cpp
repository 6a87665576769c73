/*
 * Edits parameter trees in place through ValueTree handles, passing no undo manager, so none of
 * these changes can be undone. Parameters are children holding an "id" and a "value" in real
 * units, which is why defaults are converted from the normalised 0 to 1 form first. The legacy
 * migration and the clean-up before writing share one value reader, so both agree on which text is
 * a number.
 */
#include "state/StateTree.h"

#include "state/StateValidation.h"

#include <cmath>

namespace talve::state
{
bool isParamTag (const juce::String& tagOrType)
{
    return tagOrType.equalsIgnoreCase (paramType.toString());
}

void stripSlotExcludedState (juce::ValueTree& tree)
{
    tree.removeProperty ("isStateA", nullptr);
    tree.removeProperty ("presetName", nullptr);
    removeParamsById (tree, "bypassOn");
}

void removeParamsById (juce::ValueTree& tree, const juce::String& paramID)
{
    // Counts down because a removal shifts later children forward; counting up would skip the
    // sibling after each removed one. It does not stop at a match, so duplicates go too.
    for (int i = tree.getNumChildren(); --i >= 0;)
    {
        const auto child = tree.getChild (i);
        if (isParamNode (child) && child["id"].toString() == paramID)
            tree.removeChild (i, nullptr);
    }
}

void copyParamById (const juce::ValueTree& source, juce::ValueTree& dest, const juce::String& paramID)
{
    // Source and dest must be different trees: this removal comes before the search, so a shared
    // tree would lose the parameter.
    removeParamsById (dest, paramID);

    for (const auto& child : source)
    {
        if (isParamNode (child) && child["id"].toString() == paramID)
        {
            // A node can have only one parent, so a copy is appended and source stays intact. It
            // lands last in dest.
            dest.appendChild (child.createCopy(), nullptr);
            return;
        }
    }
}

void resetParamValuesToDefaults (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& apvts)
{
    for (auto child : tree)
    {
        if (isParamNode (child))
            if (auto* param = apvts.getParameter (child["id"].toString()))
                child.setProperty ("value", (double) param->convertFrom0to1 (param->getDefaultValue()), nullptr);

        resetParamValuesToDefaults (child, apvts);
    }
}

// Text must pass the strict number rule: JUCE's own reader overflows on long exponents.
static bool readParamValue (const juce::var& value, double& out)
{
    if (value.isString())
        return parseStrictNumber (value.toString(), out);

    // A missing property converts to 0 here and counts as readable.
    out = (double) value;
    return true;
}

namespace
{
void migrateFilterValues (juce::ValueTree node)
{
    double number = 0;
    if (isParamNode (node) && readParamValue (node["value"], number))
    {
        const auto paramID = node["id"].toString();
        // Compared as float: near 20000 neighbouring floats lie about 0.002 apart, so 20000.0005
        // rounds to 20000 and matches.
        const auto value = (float) number;

        if (paramID == "hpfHz" && std::abs (value - 10.0f) <= 0.0001f)
            node.setProperty ("value", 0.0, nullptr);
        else if (paramID == "lpfHz" && std::abs (value - 20000.0f) <= 0.0001f)
            node.setProperty ("value", 20001.0, nullptr);
    }

    for (auto child : node)
        migrateFilterValues (child);
}
} // namespace

void migrateLegacyFilterBoundaryValues (juce::ValueTree& tree)
{
    // The marker keeps this to one run per tree; a second would turn a genuine 10 Hz setting into
    // 0.
    if (! tree.isValid() || tree.hasProperty ("filterOffSentinelsVersion"))
        return;

    migrateFilterValues (tree);
    tree.setProperty ("filterOffSentinelsVersion", 1, nullptr);
}

void replaceNonFiniteValues (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& apvts)
{
    for (auto child : tree)
    {
        // JUCE's parameter tree reads the first child with a parameter's id, whatever its type.
        double value = 0;
        if (! (readParamValue (child["value"], value) && std::isfinite (value)))
            if (auto* param = apvts.getParameter (child["id"].toString()))
                child.setProperty ("value", (double) param->convertFrom0to1 (param->getDefaultValue()), nullptr);
    }
}

juce::ValueTree copyStateForWriting (juce::AudioProcessorValueTreeState& apvts)
{
    // copyState returns a separate copy, so the replacements below leave the live state alone.
    auto state = apvts.copyState();
    if (state.isValid())
        replaceNonFiniteValues (state, apvts);
    return state;
}

void setParamValue (juce::ValueTree& tree, const juce::String& paramID, double value)
{
    auto child = tree.getChildWithProperty ("id", paramID);
    if (! child.isValid())
    {
        child = juce::ValueTree (paramType);
        child.setProperty ("id", paramID, nullptr);
        tree.appendChild (child, nullptr);
    }
    child.setProperty ("value", value, nullptr);
}
} // namespace talve::state
