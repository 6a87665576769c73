#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// JUCE's XML parser recurses once per nesting level and expands DTD entities
// without limit, so text from outside is screened before it is parsed.
namespace talve::xml
{
// Deep enough for every document the plug-in reads (state blobs, slot states, preset files).
inline constexpr int maxStateDepth = 8;

// Far more than any of those documents holds (a preset has fifteen elements and
// twenty-nine attributes), far fewer than it takes to stall the parser.
inline constexpr int maxStateElements = 512;
inline constexpr int maxStateAttributes = 512;

// True when the string's bytes are well-formed UTF-8. JUCE walks UTF-8 by its lead
// bytes alone, so a malformed sequence can step over the terminating zero; every
// text from outside is checked with this before anything walks it.
bool isWellFormedUtf8 (const juce::String& text);

// Cheap scan without parsing. True when no element nests deeper than maxDepth, the
// text holds at most maxStateElements elements and maxStateAttributes attributes, is
// well-formed UTF-8 and uses nothing our formats never need: no DTD or other "<!"
// declarations (comments and CDATA are fine), no processing instruction once the root
// has begun, no entity but the five named ones and character references. Anything the
// scan cannot follow exactly as the parser would is refused.
bool isWithinNestingLimit (const juce::String& text, int maxDepth = maxStateDepth);

// parseXML after the screen above; null when the screen or the parser refuses the text.
std::unique_ptr<juce::XmlElement> parseGuarded (const juce::String& text, int maxDepth = maxStateDepth);

// The same framing as juce::AudioProcessor::getXmlFromBinary, with the screen before parsing.
std::unique_ptr<juce::XmlElement> parseGuardedFromBinary (const void* data, size_t sizeInBytes,
                                                          int maxDepth = maxStateDepth);
} // namespace talve::xml
