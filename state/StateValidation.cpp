/*
 * Decides whether parameter state is acceptable, with one strict number parser behind both entry
 * points. The preset check only answers yes or no and refuses unknown ids, while the tree clean-up
 * drops them and builds a corrected replacement. That replacement is assigned to the caller's tree
 * as the last step, so a refusal part-way changes nothing.
 */
#include "state/StateValidation.h"

#include "state/StateTree.h"

#include <cmath>
#include <map>

namespace talve::state
{
namespace
{
using Ptr = juce::String::CharPointerType;

// Significant digits of an exponent; leading zeros do not count.
constexpr int maxExponentDigits = 4;

bool isDigit (juce::juce_wchar c) noexcept { return c >= '0' && c <= '9'; }

// Advances the caller's pointer and returns how many digits it passed; the terminating zero is no
// digit, so it stops there.
int skipDigits (Ptr& p) noexcept
{
    int n = 0;
    for (; isDigit (*p); ++p)
        ++n;
    return n;
}

bool hasStrictNumberForm (const juce::String& trimmed) noexcept
{
    auto p = trimmed.getCharPointer();

    if (*p == '+' || *p == '-')
        ++p;

    // Digits on both sides of the point are added up, so "5." and ".5" each count one and pass,
    // while "." counts none and fails.
    auto mantissaDigits = skipDigits (p);
    if (*p == '.')
    {
        ++p;
        mantissaDigits += skipDigits (p);
    }

    if (mantissaDigits == 0)
        return false;

    if (*p == 'e' || *p == 'E')
    {
        ++p;
        if (*p == '+' || *p == '-')
            ++p;
        // Tested before the zeros are skipped, so "1e" is refused but "1e0" passes, although no
        // significant digits remain to count.
        if (! isDigit (*p))
            return false;

        // JUCE reads the exponent into an int that overflows on long ones, so
        // 1e4294967296 would read as 1. No double needs more than four digits.
        while (*p == '0')
            ++p;
        // "1e0005" counts one digit and passes; "1e12345" counts five and is refused.
        if (skipDigits (p) > maxExponentDigits)
            return false;
    }

    // Anything left over refuses the text, as in "12Hz".
    return p.isEmpty();
}

juce::RangedAudioParameter* findParameter (juce::AudioProcessorValueTreeState& apvts, const juce::String& paramID)
{
    return paramID.isEmpty() ? nullptr : apvts.getParameter (paramID);
}

// A copy of a parameter child under the canonical type, with its value cleaned.
juce::ValueTree cleanParamChild (const juce::ValueTree& child, const juce::RangedAudioParameter& param, double value)
{
    // Only properties and children are copied over, so the new node keeps the canonical type
    // whatever letter case the original used.
    juce::ValueTree clean (paramType);
    clean.copyPropertiesAndChildrenFrom (child, nullptr);

    const auto& range = param.getNormalisableRange();
    // Clamping happens in double, before narrowing: 1e300 becomes the range's end instead of
    // overflowing a float.
    const auto clamped = (float) juce::jlimit ((double) range.start, (double) range.end, value);
    clean.setProperty ("value", (double) range.snapToLegalValue (clamped), nullptr);
    return clean;
}
} // namespace

bool parseStrictNumber (const juce::String& text, double& out)
{
    const auto trimmed = text.trim();
    if (! hasStrictNumberForm (trimmed))
        return false;

    const auto value = trimmed.getDoubleValue();
    // The form alone does not bound the size: "1e9999" has an allowed exponent but exceeds a
    // double. The output is written only after this test.
    if (! std::isfinite (value))
        return false;

    out = value;
    return true;
}

bool validatePresetXml (const juce::XmlElement& xml, juce::AudioProcessorValueTreeState& apvts)
{
    if (! xml.getTagName().equalsIgnoreCase (parameterTreeType.toString()))
        return false;

    std::map<juce::String, double> seen;

    for (auto* child = xml.getFirstChildElement(); child != nullptr; child = child->getNextElement())
    {
        if (child->isTextElement() || ! isParamTag (child->getTagName()))
            return false;

        if (! child->hasAttribute ("id") || ! child->hasAttribute ("value"))
            return false;

        const auto paramID = child->getStringAttribute ("id");
        double value = 0.0;
        if (findParameter (apvts, paramID) == nullptr || ! parseStrictNumber (child->getStringAttribute ("value"), value))
            return false;

        // A repeated id does not overwrite the stored value, so each repeat is compared with the
        // first. "1" and "1.0" agree because numbers are compared, not text.
        const auto [where, inserted] = seen.emplace (paramID, value);
        if (! inserted && ! juce::exactlyEqual (where->second, value))
            return false;
    }

    return true;
}

bool sanitiseParameterTree (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& apvts,
                            const juce::StringArray& excludedIds)
{
    if (! tree.isValid() || ! tree.getType().toString().equalsIgnoreCase (parameterTreeType.toString()))
        return false;

    juce::ValueTree clean (parameterTreeType);
    clean.copyPropertiesFrom (tree, nullptr);
    juce::StringArray seen;

    for (const auto& child : tree)
    {
        if (! isParamNode (child))
        {
            clean.appendChild (child.createCopy(), nullptr);
            continue;
        }

        const auto paramID = child["id"].toString();
        auto* param = findParameter (apvts, paramID);
        // Skipped before the value is parsed, so a bad number in an unknown, excluded or repeated
        // parameter does not refuse the tree. Of repeated ids the first wins.
        if (param == nullptr || excludedIds.contains (paramID) || seen.contains (paramID))
            continue;

        double value = 0.0;
        // Going through text applies the strict rule to numeric properties as well; a missing
        // value becomes empty text and refuses the whole tree.
        if (! parseStrictNumber (child["value"].toString(), value))
            return false;

        clean.appendChild (cleanParamChild (child, *param, value), nullptr);
        seen.add (paramID);
    }

    for (auto* p : apvts.processor.getParameters())
    {
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
        {
            const auto paramID = ranged->getParameterID();
            if (! excludedIds.contains (paramID) && ! seen.contains (paramID))
                setParamValue (clean, paramID, (double) ranged->convertFrom0to1 (ranged->getDefaultValue()));
        }
    }

    // Points the caller's handle at the new tree; other handles to the old one still see the old
    // content.
    tree = clean;
    return true;
}
} // namespace talve::state
