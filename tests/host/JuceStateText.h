#pragma once

#include <cstdint>
#include <string>

// JUCE's state framing (a tagged, length-prefixed XML text) and its base-64 text form,
// written without JUCE: the host tests load the plug-in, which brings its own copy.
namespace juceStateText
{
inline const std::string& alphabet()
{
    static const std::string chars = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
    return chars;
}

// "byte count" "." then six bits per character, taken from the lowest bits up.
inline std::string encode (const std::string& bytes)
{
    std::string text = std::to_string (bytes.size()) + ".";
    const auto bits = bytes.size() * 8;
    for (size_t start = 0; start < bits; start += 6)
    {
        unsigned value = 0;
        for (size_t b = 0; b < 6 && start + b < bits; ++b)
            value |= (((unsigned char) bytes[(start + b) / 8] >> ((start + b) % 8)) & 1u) << b;
        text += alphabet()[value];
    }
    return text;
}

inline std::string decode (const std::string& text)
{
    const auto dot = text.find ('.');
    if (dot == std::string::npos)
        return {};

    std::string bytes (std::stoul (text.substr (0, dot)), '\0');
    size_t bit = 0;
    for (auto c : text.substr (dot + 1))
    {
        const auto value = alphabet().find (c);
        if (value == std::string::npos)
            continue;
        for (size_t b = 0; b < 6 && (bit + b) / 8 < bytes.size(); ++b)
            if ((value >> b) & 1u)
                bytes[(bit + b) / 8] = (char) (bytes[(bit + b) / 8] | (1 << ((bit + b) % 8)));
        bit += 6;
    }
    return bytes;
}

inline std::string wrapXml (const std::string& xml)
{
    std::string bytes;
    for (const uint32_t word : { 0x21324356u, (uint32_t) xml.size() })
        for (int i = 0; i < 4; ++i)
            bytes += (char) ((word >> (8 * i)) & 0xffu);
    return bytes + xml + '\0';
}

inline std::string unwrapXml (const std::string& bytes)
{
    return bytes.size() > 9 ? std::string (bytes.c_str() + 8) : std::string();
}
} // namespace juceStateText
