#include "ui/editor/PresetNameOrder.h"

namespace
{
using juce::juce_wchar;
using CharPointer = juce::String::CharPointerType;

// Upper case sits on the even code point and lower case on the odd one, except in the
// runs from U+0139 to U+0148 and from U+0179 to U+017E, which are the other way round.
juce_wchar foldLatinExtendedA (juce_wchar c)
{
    if (c == 0x130)
        return 'i';
    if (c == 0x178)
        return 0xFF;
    if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F)
        return c; // no case partner

    const bool oddIsUpper = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
    const bool isUpper = oddIsUpper ? (c & 1) != 0 : (c & 1) == 0;
    return isUpper ? c + 1 : c;
}

// Lower case from a fixed table, not from the C library's towlower.
juce_wchar foldCase (juce_wchar c)
{
    if (c >= 'A' && c <= 'Z')
        return c + 32;
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7)
        return c + 32;
    if (c >= 0x100 && c <= 0x17F)
        return foldLatinExtendedA (c);
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2)
        return c + 32;
    if (c >= 0x400 && c <= 0x40F)
        return c + 80;
    if (c >= 0x410 && c <= 0x42F)
        return c + 32;
    return c;
}

// In the order they sort: the end of a name, white space, punctuation, letters and digits.
enum class CharKind
{
    end,
    space,
    symbol,
    word
};

bool isDigit (juce_wchar c) { return c >= '0' && c <= '9'; }

CharKind kindOf (juce_wchar c)
{
    if (c == 0)
        return CharKind::end;
    if (c == ' ' || (c >= 9 && c <= 13) || c == 0xA0)
        return CharKind::space;
    if (isDigit (c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return CharKind::word;
    if (c < 0xC0 || c == 0xD7 || c == 0xF7)
        return CharKind::symbol;
    return CharKind::word; // letters of every other script
}

void skipSpaces (CharPointer& p)
{
    while (kindOf (*p) == CharKind::space)
        ++p;
}

int digitRunLength (CharPointer p)
{
    int length = 0;
    for (; isDigit (*p); ++p)
        ++length;
    return length;
}

// Compares the digit runs at p and q as numbers and moves both past their runs.
int compareNumbers (CharPointer& p, CharPointer& q)
{
    while (*p == '0')
        ++p;
    while (*q == '0')
        ++q;

    const auto lengthP = digitRunLength (p), lengthQ = digitRunLength (q);
    if (lengthP != lengthQ)
        return lengthP < lengthQ ? -1 : 1;

    for (int i = 0; i < lengthP; ++i, ++p, ++q)
        if (*p != *q)
            return *p < *q ? -1 : 1;

    return 0;
}
} // namespace

int comparePresetNames (const juce::String& a, const juce::String& b)
{
    auto p = a.getCharPointer(), q = b.getCharPointer();
    skipSpaces (p);
    skipSpaces (q);

    for (;;)
    {
        if (isDigit (*p) && isDigit (*q))
        {
            if (const auto byNumber = compareNumbers (p, q); byNumber != 0)
                return byNumber;
            continue;
        }

        const auto c1 = foldCase (*p), c2 = foldCase (*q);
        const auto k1 = kindOf (c1), k2 = kindOf (c2);

        if (k1 != k2)
            return k1 < k2 ? -1 : 1;
        if (k1 == CharKind::end)
            return 0;

        if (k1 == CharKind::space)
        {
            skipSpaces (p);
            skipSpaces (q);
            continue;
        }

        if (c1 != c2)
            return c1 < c2 ? -1 : 1;

        ++p;
        ++q;
    }
}
