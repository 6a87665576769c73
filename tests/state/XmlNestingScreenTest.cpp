/*
 * Checks the screen that reads XML text ahead of JUCE's parser, so that endless or very costly
 * documents are turned away first. Tables pair a text with the verdict expected from
 * isWithinNestingLimit, which gets an explicit depth in the nesting tests and uses its default
 * depth elsewhere. Two tests also go through parseGuarded, where a refused text comes back as
 * nullptr. Small helpers build the texts that are too large to write out.
 */
#include "state/XmlGuard.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
// Opens `depth` elements and then closes them all, so nested (3) is a root with two levels inside
// it, which the screen counts as 3.
juce::String nested (int depth)
{
    return juce::String::repeatedString ("<a>", depth) + juce::String::repeatedString ("</a>", depth);
}

struct GuardCase
{
    const char* name;
    juce::String text;
    bool accepted;
};

TEST (XmlNestingScreen, MeasuresNestingTheWayTheParserReadsIt)
{
    struct Case
    {
        const char* name;
        juce::String text;
        int maxDepth;
        bool accepted;
    };

    // The declaration and blank lines come before the root and both PARAM tags close themselves,
    // so only the root counts: the text passes a limit of 1 and fails a limit of 0.
    const juce::String preset = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                                "<TALVEParamsV1 filterOffSentinelsVersion=\"1\">\r\n"
                                "  <PARAM id=\"bypassOn\" value=\"0.0\"/>\r\n"
                                "  <PARAM id=\"globalMix\" value=\"100.0\"/>\r\n"
                                "</TALVEParamsV1>\r\n";

    // The refused rows with a limit of 8 open at most three levels, so their content fails them,
    // not their depth. The sibling row would reach 3 against its limit of 2 if a closing tag did
    // not take its level off again.
    const Case cases[] = {
        { "preset within one level (empty children nest no further)", preset, 1, true },
        { "preset within no level", preset, 0, false },
        { "three levels within three", nested (3), 3, true },
        { "four levels within three", nested (4), 3, false },
        { "closing siblings do not add up", "<a><b></b><b></b><b/></a>", 2, true },
        { "an empty element nests no further", "<a><b><c/></b></a>", 2, true },
        { "an open element does", "<a><b><c></c></b></a>", 2, false },
        { "markup inside quoted values", "<a v=\"/>\" w='<b><c>'><b/></a>", 2, true },
        { "a quoted '>' does not end the tag", "<a v=\"><b>\"><c/></a>", 2, true },
        { "markup inside comments", "<a><!-- <b><c><d> --></a>", 1, true },
        { "markup inside CDATA", "<a><![CDATA[<b><c><d>]]></a>", 1, true },
        { "markup inside processing instructions", "<?x <b><c>?><a/>", 1, true },
        { "named and numeric entities", "<a v=\"&amp;&LT;&#60;&#x3C;\">&quot;&apos;&gt;</a>", 1, true },
        { "a document type declaration", "<! DOCTYPE a [<! ENTITY e \"<a>&e;</a>\">]><a>&e;</a>", 8, false },
        { "an entity the parser would look up", "<a>&e;</a>", 8, false },
        { "a bare ampersand", "<a>fish & chips</a>", 8, false },
        { "a reference that runs into the closing quote", "<a v=\"&#x\"><b><c>", 8, false },
        { "a stray quote inside a tag", "<a \"x\"><b><c></c></b></a>", 8, false },
        { "an attribute without a value", "<a b><c/></a>", 8, false },
        { "a tag without a name", "< ><a/>", 8, false },
        { "empty text", "", 1, true },
    };

    for (const auto& c : cases)
        EXPECT_EQ (talve::xml::isWithinNestingLimit (c.text, c.maxDepth), c.accepted) << c.name;
}

// JUCE's parser never finishes when text follows a processing instruction inside an
// element; every document these inputs come from would hang a host.
TEST (XmlNestingScreen, RefusesProcessingInstructionsOnceTheRootHasBegun)
{
    // Position decides these rows: a declaration ahead of the root passes, while an instruction
    // after the root's start fails even when no text follows it or the root has already closed.
    const GuardCase cases[] = {
        { "declaration before the root", "<?xml version=\"1.0\"?>\n<R><a/></R>", true },
        { "instruction followed by text in the root", "<R><?x?>a</R>", false },
        { "instruction after a comment, then text", "<R><!-- c --><?x?> a</R>", false },
        { "instruction followed by an element", "<R><?x?><a/></R>", false },
        { "instruction inside a start tag", "<R <?x?> a=\"1\"/>", false },
        { "instruction in a nested element", "<R><a><?x y?>text</a></R>", false },
        { "instruction after the root", "<R/><?x?>", false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (talve::xml::isWithinNestingLimit (c.text), c.accepted) << c.name;

    // The whole parse returns at once: this would spin for ever without the screen.
    EXPECT_EQ (talve::xml::parseGuarded ("<TALVEParamsV1><?x?>a</TALVEParamsV1>"), nullptr);
}

// Each new element or attribute name is inserted into a sorted global pool, so a few
// hundred thousand distinct names take seconds to parse.
TEST (XmlNestingScreen, RefusesMoreElementsOrAttributesThanTheFormatsHold)
{
    // Puts n differently named attributes on a single element. The text grows in a std::string,
    // which knows its length, so 250000 appends stay cheap.
    const auto attributes = [] (int n)
    {
        std::string text ("<R");
        for (int i = 0; i < n; ++i)
            text += " a" + std::to_string (i) + "=\"1\"";
        return juce::String (text + "/>");
    };
    // The root counts too: n children make n + 1 elements, so the rows below pass maxStateElements
    // - 1 to land exactly on the limit.
    const auto elements = [] (int n)
    {
        std::string text ("<R>");
        for (int i = 0; i < n; ++i)
            text += "<e" + std::to_string (i) + "/>";
        return juce::String (text + "</R>");
    };

    // The last row holds 600 attributes in 300 tags, yet no tag has more than two.
    const GuardCase cases[] = {
        { "attributes at the limit", attributes (talve::xml::maxStateAttributes), true },
        { "one attribute more", attributes (talve::xml::maxStateAttributes + 1), false },
        { "elements at the limit", elements (talve::xml::maxStateElements - 1), true },
        { "one element more", elements (talve::xml::maxStateElements), false },
        { "many attributes spread over elements", juce::String::repeatedString ("<a x='1' y='2'/>", 300), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (talve::xml::isWithinNestingLimit (c.text), c.accepted) << c.name;

    EXPECT_EQ (talve::xml::parseGuarded (attributes (250000)), nullptr);
}

TEST (XmlNestingScreen, RefusesVeryDeepNestingWithoutRecursing)
{
    // A walk that called itself once per level would need 200000 nested calls here and could
    // exhaust the stack. The second check keeps the bound inclusive: 8 levels pass a limit of 8.
    EXPECT_FALSE (talve::xml::isWithinNestingLimit (nested (200000), 8));
    EXPECT_TRUE (talve::xml::isWithinNestingLimit (nested (8), 8));
}
} // namespace
