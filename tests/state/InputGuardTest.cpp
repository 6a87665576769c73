/*
 * Tests the checks that stand between outside text and the recursive XML parser or the base64
 * decoder. The XML guard scans text for encoding, nesting depth and constructs it refuses before
 * anything is parsed, and the decoder compares the declared byte count with a limit and with the
 * text length. Tables of accepted and refused inputs drive most tests.
 */
#include "state/Base64Blob.h"
#include "state/XmlGuard.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Puts all opening strings before all closing ones, so depth 3 gives three nested elements by
// default. Other strings let a test hide markup at each level.
juce::String nested (int depth, const juce::String& open = "<a>", const juce::String& close = "</a>")
{
    return juce::String::repeatedString (open, depth) + juce::String::repeatedString (close, depth);
}

struct GuardCase
{
    const char* name;
    juce::String text;
    bool accepted;
};

TEST (XmlGuard, AcceptsTheShapesTheFormatsUseAndRefusesWhatCouldOverflowTheParser)
{
    // The cases built with nested (20, ...) try to make a simple tag counter miss levels. In the
    // last one, "/>" stands inside a quoted value: a scanner that took it for a self-closing tag
    // would count no depth, while the element really nests 20 deep, which is over the limit.
    const GuardCase cases[] = {
        { "state blob", "<?xml version=\"1.0\"?><R a=\"1\"><STATE_A>12.abc+.</STATE_A><PRESET_META><SLOT_A x='y'/></PRESET_META></R>", true },
        { "entities and comments", "<R a=\"&lt;&amp;&#10;&#x41;\"><!-- <a><a> --><![CDATA[<a><a>]]>t&gt;</R>", true },
        { "exactly at the limit", nested (talve::xml::maxStateDepth), true },
        { "one level deeper", nested (talve::xml::maxStateDepth + 1), false },
        { "50000 levels", nested (50000), false },
        { "self-closed children do not nest", "<R>" + juce::String::repeatedString ("<a/>", 500) + "</R>", true },
        { "a DTD", "<!DOCTYPE R [<!ENTITY e \"&e;\">]><R>&e;</R>", false },
        { "an unknown entity skipping markup", "<R>" + nested (20, "<a>&x", ";</a>") + "</R>", false },
        { "a character reference swallowing a close tag", nested (20, "<a>&#x", "</a>"), false },
        { "a comment hiding a self-close inside a tag", nested (20, "<a <!-- /> -->>", "</a>"), false },
        { "a stray quote in a tag", nested (20, "<a \"", "</a>"), false },
        { "an unterminated comment", "<R><!-- ", false },
        { "a quoted '>' does not end the tag", nested (20, "<a v=\"/>\">", "</a>"), false },
    };

    for (const auto& c : cases)
        EXPECT_EQ (talve::xml::isWithinNestingLimit (c.text), c.accepted) << c.name;
}

TEST (XmlGuard, RefusesMalformedUtf8ThatJuceWouldWalkPastTheEnd)
{
    // Passes the bytes on as UTF-8 unchecked, which is how malformed sequences get into a
    // juce::String.
    const auto raw = [] (const char* bytes) { return juce::String::fromUTF8 (bytes, (int) std::strlen (bytes)); };

    EXPECT_TRUE (talve::xml::isWellFormedUtf8 (raw ("<R a=\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\xb8\"/>")));
    EXPECT_TRUE (talve::xml::isWithinNestingLimit (raw ("<R a=\"\xc3\xa9\"/>")));

    // In order: bytes that can never start a character, a sequence cut off at the end of the text,
    // one cut off by markup, a lone continuation byte, and a five-byte form that UTF-8 does not
    // allow.
    for (auto* bytes : { "<R>\xff\xff\xff</R>", "<R>\xc3", "<R>\xe2\x82</R>", "<R>\x80</R>", "<R>\xf8\x80\x80\x80\x80</R>" })
    {
        EXPECT_FALSE (talve::xml::isWithinNestingLimit (raw (bytes))) << bytes;
        juce::MemoryBlock out;
        EXPECT_FALSE (talve::base64::decodeBounded (juce::String ("1.") + raw (bytes), out, 10)) << bytes;
    }
}

TEST (XmlGuard, ParsesOnlyScreenedText)
{
    EXPECT_NE (talve::xml::parseGuarded ("<R><a/></R>"), nullptr);
    EXPECT_EQ (talve::xml::parseGuarded (nested (50000)), nullptr);

    // 350 KB of well-formed XML nested 50,000 deep: JUCE alone overflows the stack on it.
    const auto deep = nested (50000, "<aaa>", "</aa>");
    juce::MemoryOutputStream framed;
    framed.writeInt (0x21324356);
    framed.writeInt ((int) deep.getNumBytesAsUTF8());
    framed << deep;
    EXPECT_EQ (talve::xml::parseGuardedFromBinary (framed.getData(), framed.getDataSize()), nullptr);
}

struct Base64Case
{
    const char* name;
    juce::String text;
    bool accepted;
};

TEST (Base64Blob, BoundsTheDeclaredCountBeforeDecoding)
{
    // Five bytes are 40 bits, which take seven characters of six bits, so the valid text is "5."
    // plus seven characters.
    juce::MemoryBlock five ("hello", 5);
    const auto valid = five.toBase64Encoding();

    // The count and the number of characters have to match exactly, so one character fewer or more
    // than seven is refused. White space between characters is skipped and not counted.
    const Base64Case cases[] = {
        { "valid", valid, true },
        { "valid with white space", valid.substring (0, 4) + "\n  " + valid.substring (4), true },
        { "negative count", "-1.A", false },
        { "huge count", "2000000000.A", false },
        { "count above the limit", "1048577." + juce::String::repeatedString ("A", 1398103), false },
        { "zero count", "0.", false },
        { "no dot", "5", false },
        { "sign before the count", "+5" + valid.fromFirstOccurrenceOf (".", true, false), false },
        { "too few characters", valid.dropLastCharacters (1), false },
        { "too many characters", valid + "A", false },
        { "a character outside the alphabet", valid.dropLastCharacters (1) + "/", false },
        { "empty", "", false },
    };

    for (const auto& c : cases)
    {
        // Starts with a byte in it, so a refused text has to empty the block, not just leave it
        // alone.
        juce::MemoryBlock out ("x", 1);
        const auto ok = talve::base64::decodeBounded (c.text, out, 1048576);
        EXPECT_EQ (ok, c.accepted) << c.name;
        if (ok)
            EXPECT_EQ (out, five) << c.name;
        else
            EXPECT_TRUE (out.isEmpty()) << c.name;
    }
}

TEST (Base64Blob, RoundTripsBlobsOfEveryLengthRemainder)
{
    // Sizes 1 to 4 cover each remainder of a division by three, where the last characters are only
    // partly used. 1,048,576 is the limit itself and still has to be accepted.
    for (size_t size : { (size_t) 1, (size_t) 2, (size_t) 3, (size_t) 4, (size_t) 1000, (size_t) 1048576 })
    {
        juce::MemoryBlock blob (size, true);
        // As 37 is odd, the pattern runs through all 256 byte values before repeating, so lost or
        // shifted bytes show up.
        for (size_t i = 0; i < size; ++i)
            blob[i] = (char) (i * 37 + 11);

        juce::MemoryBlock out;
        EXPECT_TRUE (talve::base64::decodeBounded (blob.toBase64Encoding(), out, 1048576)) << size;
        EXPECT_EQ (out, blob) << size;
    }
}
} // namespace
