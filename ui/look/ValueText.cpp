/*
 * Drops a leading minus only if no nonzero digit follows in the number: "-0.00 dB" loses it,
 * "-0.5" and "-.0" keep it.
 */
#include "ui/look/ValueText.h"

juce::String stripNegativeZeroSign (const juce::String& text)
{
    if (! text.startsWithChar ('-'))
        return text;

    bool zeroSeen = false;

    for (int i = 1; i < text.length(); ++i)
    {
        const auto c = text[i];

        if (c == '0')
            zeroSeen = true;
        else if (c >= '1' && c <= '9')
            return text;
        else if (c != '.' && c != ',')
            break;
    }

    if (zeroSeen && text[1] == '0')
        return text.substring (1);

    return text;
}
