#include "state/XmlDepthCheck.h"

#include <cstring>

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

    // Moves p past the first occurrence of terminator, or to the end of the text
    // (where the parser stops too).
    void skipPast (Ptr& p, const char* terminator) noexcept
    {
        const auto length = (int) std::strlen (terminator);

        for (; ! p.isEmpty(); ++p)
        {
            if (startsWith (p, terminator))
            {
                p += length;
                return;
            }
        }
    }

    bool isSpace (juce::juce_wchar c) noexcept { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    // Plain ASCII name characters, all of which the parser takes as name characters too.
    bool isNameChar (juce::juce_wchar c) noexcept
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == ':' || c == '.';
    }

    void skipSpace (Ptr& p) noexcept
    {
        while (isSpace (*p))
            ++p;
    }

    int skipName (Ptr& p) noexcept
    {
        int n = 0;
        for (; isNameChar (*p); ++p)
            ++n;
        return n;
    }

    // p stands on '&'. Accepts "&amp;", "&quot;", "&apos;", "&lt;", "&gt;" (any case, as
    // the parser reads them), "&#digits;" and "&#xhex;" of sensible length.
    bool skipEntity (Ptr& p) noexcept
    {
        ++p;

        for (auto* named : { "amp;", "quot;", "apos;", "lt;", "gt;" })
        {
            const auto length = (int) std::strlen (named);
            if (p.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (named), length) == 0)
            {
                p += length;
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
        for (; *p != ';'; ++p)
        {
            const bool isDigit = hex ? juce::CharacterFunctions::getHexDigitValue (*p) >= 0 : (*p >= '0' && *p <= '9');
            if (! isDigit || ++digits > 8)
                return false;
        }

        ++p;
        return digits > 0;
    }

    // p stands on the opening quote.
    bool skipQuotedValue (Ptr& p) noexcept
    {
        const auto quote = p.getAndAdvance();

        while (! p.isEmpty())
        {
            if (*p == quote)
            {
                ++p;
                return true;
            }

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

        return false;
    }

    enum class Tag
    {
        opens,
        closesItself,
        refused
    };

    // p stands just after the '<' of a start tag: a name, then attributes of the form
    // name="value", then '>' or "/>", with white space between.
    Tag skipStartTag (Ptr& p) noexcept
    {
        skipSpace (p);
        if (skipName (p) == 0)
            return Tag::refused;

        for (;;)
        {
            skipSpace (p);

            if (*p == '>')
            {
                ++p;
                return Tag::opens;
            }

            if (startsWith (p, "/>"))
            {
                p += 2;
                return Tag::closesItself;
            }

            if (skipName (p) == 0)
                return Tag::refused;

            skipSpace (p);
            if (*p != '=')
                return Tag::refused;

            ++p;
            skipSpace (p);
            if ((*p != '"' && *p != '\'') || ! skipQuotedValue (p))
                return Tag::refused;
        }
    }
} // namespace

bool isNestingDepthWithin (const juce::String& text, int maxDepth)
{
    auto p = text.getCharPointer();
    int depth = 0;

    while (! p.isEmpty())
    {
        if (*p == '&')
        {
            if (! skipEntity (p))
                return false;
        }
        else if (*p != '<')
        {
            ++p;
        }
        else if (startsWith (p, "<!--"))
        {
            skipPast (p, "-->");
        }
        else if (startsWith (p, "<![CDATA["))
        {
            skipPast (p, "]]>");
        }
        else if (startsWith (p, "<!"))
        {
            return false;
        }
        else if (startsWith (p, "<?"))
        {
            skipPast (p, "?>");
        }
        else if (startsWith (p, "</"))
        {
            skipPast (p, ">");
            depth = juce::jmax (0, depth - 1);
        }
        else
        {
            ++p;
            // An empty element is one level deeper than its parent, though it opens nothing.
            const auto tag = skipStartTag (p);
            if (tag == Tag::refused || depth + 1 > maxDepth)
                return false;
            if (tag == Tag::opens)
                ++depth;
        }
    }

    return true;
}
} // namespace talve::xml
