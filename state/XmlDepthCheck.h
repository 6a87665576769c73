#pragma once

#include <juce_core/juce_core.h>

// JUCE's XML parser recurses once per nesting level, expands entities that a
// document type declaration defines, and can be led past a closing quote by a
// malformed character reference; so text from disk is screened before parsing.
namespace talve::xml
{
// Scans without parsing. True when no element nests deeper than maxDepth and the
// text keeps to what our files need: tags with quoted attributes, the five named
// entities and character references, comments, processing instructions and CDATA.
// Anything else (a DOCTYPE, a stray character inside a tag, a bare '&') is refused,
// since the scan could not be sure to follow it the way the parser does.
bool isNestingDepthWithin (const juce::String& text, int maxDepth);
} // namespace talve::xml
