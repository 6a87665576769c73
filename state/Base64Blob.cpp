/*
 * Checks base-64 text completely before JUCE decodes it: first the count and its limit, then the
 * characters against that count. The decoder runs last, and its result must have the declared
 * size.
 */
#include "state/Base64Blob.h"

#include "state/XmlGuard.h"

namespace talve::base64
{
namespace
{
// JUCE's own alphabet, in the order of its encoding table.
bool isAlphabetChar (juce::juce_wchar c) noexcept
{
    return c == '.' || c == '+' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// The declared byte count: 1 to 7 decimal digits, nothing else.
bool parseCount (juce::String::CharPointerType& p, size_t& count) noexcept
{
    count = 0;
    int digits = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
    {
        // Refusing an eighth digit keeps count at 9999999 or less, so the sum below cannot
        // overflow.
        if (++digits > 7)
            return false;
        count = count * 10 + (size_t) (*p - '0');
    }
    return digits > 0 && *p == '.';
}
} // namespace

bool decodeBounded (const juce::String& text, juce::MemoryBlock& out, size_t maxBytes)
{
    out.reset();
    if (! talve::xml::isWellFormedUtf8 (text))
        return false;

    auto p = text.getCharPointer();
    size_t count = 0;
    if (! parseCount (p, count) || count < 1 || count > maxBytes)
        return false;

    size_t chars = 0;
    for (auto q = p + 1; ! q.isEmpty(); ++q)
    {
        const auto c = *q;
        if (isAlphabetChar (c))
            ++chars;
        else if (! juce::CharacterFunctions::isWhitespace (c))
            return false;
    }

    // Each character carries 6 bits, and a started group needs a whole one: 4 bytes are 32 bits,
    // and (32 + 5) / 6 gives 6 characters.
    if (chars != (count * 8 + 5) / 6)
        return false;

    // Reserving the buffer can throw; that ends as a refusal too.
    try
    {
        if (out.fromBase64Encoding (text) && out.getSize() == count)
            return true;
    }
    catch (...)
    {
    }

    out.reset();
    return false;
}
} // namespace talve::base64
