#pragma once

#include <juce_core/juce_core.h>

// The manual and the product page on the maker's web site. The host is a build
// setting (checked when the build is configured); the paths are fixed.
namespace zuvWebLinks
{
juce::String getSiteHost();

// Letters, digits, dots and hyphens, starting and ending with a letter or digit,
// with an optional port: nothing a launcher could read as an option or a command.
bool isAcceptableHost (const juce::String& host);

juce::String manualAddress();  // https://<host>/manuals/
juce::String productAddress(); // https://<host>/TALVE

// Opens an https address in the default browser. On Linux xdg-open is spawned
// (never forked) from an argument list, so no shell ever reads the address, and a
// thread of its own reaps it when it ends. Call it on the message thread. False when
// the address is refused or the launcher could not be started.
bool openInBrowser (const juce::String& address);
} // namespace zuvWebLinks
