#include "state/XmlGuard.h"

namespace talve::xml
{
namespace
{
using Ptr = juce::String::CharPointerType;

bool startsWith (Ptr p, const char* text) noexcept
{
    for (; *text != 0; ++text, ++p)
        if (*p != (juce::juce_wchar) (unsigned char) *text)
            return false;
    return true;
}

bool isIdentifierChar (juce::juce_wchar c) noexcept
{
    return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
}

// Moves p past the first occurrence of terminator; false when there is none.
bool skipPast (Ptr& p, const char* terminator) noexcept
{
    for (; ! p.isEmpty(); ++p)
    {
        if (startsWith (p, terminator))
        {
            p += (int) std::strlen (terminator);
            return true;
        }
    }
    return false;
}

// Entities the parser reads without skipping over markup: the five named ones,
// "&#digits;" (at most 12) and "&#xhex;" (at most 8). p stands on the '&'.
bool skipEntity (Ptr& p) noexcept
{
    ++p;
    for (auto* named : { "amp;", "quot;", "apos;", "lt;", "gt;" })
    {
        if (p.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (named), (int) std::strlen (named)) == 0)
        {
            p += (int) std::strlen (named);
            return true;
        }
    }

    if (*p != '#')
        return false;

    ++p;
    const bool hex = *p == 'x' || *p == 'X';
    if (hex)
        ++p;

    int digits = 0;
    for (; *p != ';'; ++p, ++digits)
    {
        const auto ok = hex ? juce::CharacterFunctions::getHexDigitValue (*p) >= 0 : (*p >= '0' && *p <= '9');
        if (! ok || digits >= (hex ? 8 : 12))
            return false;
    }

    ++p;
    return digits > 0;
}

// Whitespace, comments and processing instructions, as the parser skips them between
// tokens. Inside the root the parser can spin for ever on a processing instruction
// followed by text, so there they refuse the text.
bool skipSpace (Ptr& p, bool instructionsAllowed) noexcept
{
    for (;;)
    {
        p.incrementToEndOfWhitespace();

        if (startsWith (p, "<!--"))
        {
            p += 4;
            if (! skipPast (p, "-->"))
                return false;
        }
        else if (startsWith (p, "<?"))
        {
            p += 2;
            if (! instructionsAllowed || ! skipPast (p, "?>"))
                return false;
        }
        else
        {
            return true;
        }
    }
}

bool skipQuoted (Ptr& p) noexcept
{
    const auto quote = p.getAndAdvance();
    while (*p != quote)
    {
        if (p.isEmpty())
            return false;
        if (*p == '&')
        {
            if (! skipEntity (p))
                return false;
        }
        else
        {
            ++p;
        }
    }
    ++p;
    return true;
}

enum class TagEnd
{
    open,
    selfClosed,
    invalid
};

// Running totals of the scan. Every element and attribute name goes into JUCE's global
// string pool, whose sorted insert makes many distinct names quadratic to parse.
struct Counts
{
    int elements = 0, attributes = 0;
};

// p stands just after the '<' of a start tag: name, then name="value" pairs. Nothing
// inside the root may be a processing instruction, the root's own tag included.
TagEnd scanStartTag (Ptr& p, Counts& counts) noexcept
{
    if (! isIdentifierChar (*p) || ++counts.elements > maxStateElements)
        return TagEnd::invalid;

    while (isIdentifierChar (*p))
        ++p;

    for (;;)
    {
        if (! skipSpace (p, false))
            return TagEnd::invalid;

        if (*p == '/' && p[1] == '>')
        {
            p += 2;
            return TagEnd::selfClosed;
        }

        if (*p == '>')
        {
            ++p;
            return TagEnd::open;
        }

        if (! isIdentifierChar (*p) || ++counts.attributes > maxStateAttributes)
            return TagEnd::invalid;

        while (isIdentifierChar (*p))
            ++p;

        if (! skipSpace (p, false) || *p != '=')
            return TagEnd::invalid;
        ++p;

        if (! skipSpace (p, false) || (*p != '"' && *p != '\'') || ! skipQuoted (p))
            return TagEnd::invalid;
    }
}
} // namespace

bool isWellFormedUtf8 (const juce::String& text)
{
    const auto* bytes = reinterpret_cast<const juce::uint8*> (text.toRawUTF8());

    for (size_t i = 0; bytes[i] != 0;)
    {
        const auto lead = bytes[i++];
        if (lead < 0x80)
            continue;

        const int extra = lead >= 0xc2 && lead <= 0xdf ? 1 : lead >= 0xe0 && lead <= 0xef ? 2 : lead >= 0xf0 && lead <= 0xf4 ? 3 : -1;
        if (extra < 0)
            return false;

        for (int k = 0; k < extra; ++k, ++i)
            if ((bytes[i] & 0xc0) != 0x80)
                return false;
    }
    return true;
}

bool isWithinNestingLimit (const juce::String& text, int maxDepth)
{
    if (! isWellFormedUtf8 (text))
        return false;

    auto p = text.getCharPointer();
    int depth = 0;
    Counts counts;

    while (! p.isEmpty())
    {
        if (*p == '&')
        {
            if (! skipEntity (p))
                return false;
            continue;
        }

        if (*p != '<')
        {
            ++p;
            continue;
        }

        if (startsWith (p, "<!--") || startsWith (p, "<?"))
        {
            if (! skipSpace (p, counts.elements == 0))
                return false;
        }
        else if (startsWith (p, "<![CDATA["))
        {
            p += 9;
            if (! skipPast (p, "]]>"))
                return false;
        }
        else if (p[1] == '!')
        {
            return false; // DTDs and other declarations
        }
        else if (p[1] == '/')
        {
            if (! skipPast (p, ">"))
                return false;
            depth = juce::jmax (0, depth - 1);
        }
        else
        {
            ++p;
            const auto end = scanStartTag (p, counts);
            if (end == TagEnd::invalid)
                return false;
            if (end == TagEnd::open && ++depth > maxDepth)
                return false;
        }
    }

    return true;
}

std::unique_ptr<juce::XmlElement> parseGuarded (const juce::String& text, int maxDepth)
{
    if (! isWithinNestingLimit (text, maxDepth))
        return {};

    return juce::parseXML (text);
}

std::unique_ptr<juce::XmlElement> parseGuardedFromBinary (const void* data, size_t sizeInBytes, int maxDepth)
{
    constexpr juce::uint32 magicXmlNumber = 0x21324356;

    if (data == nullptr || sizeInBytes <= 8 || sizeInBytes > (size_t) std::numeric_limits<int>::max()
        || juce::ByteOrder::littleEndianInt (data) != magicXmlNumber)
        return {};

    const auto stringLength = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (stringLength <= 0)
        return {};

    const auto length = juce::jmin ((size_t) stringLength, sizeInBytes - 8);
    return parseGuarded (juce::String::fromUTF8 (static_cast<const char*> (data) + 8, (int) length), maxDepth);
}
} // namespace talve::xml
