#pragma once

#include <juce_core/juce_core.h>

#include <functional>

// Reading and replacing the small files below the presets folder.
namespace talve::presets
{
// Preset files and the marker are a few hundred bytes; anything bigger is not ours.
inline constexpr juce::int64 maxPresetFileBytes = 1 << 20;

// A plain file: not a folder, pipe or device, which could block or never end when read.
bool isRegularFile (const juce::File& file);

// The whole file when it is a regular file of at most maxBytes; false otherwise.
// Never waits: a pipe, terminal or device (or a link to one) is refused, not opened for good.
bool readFileBounded (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& out);

// A fresh sibling of target for writing it safely. Its name starts with a dot and
// ends in ".tmp", so one left behind by a crash is never taken for a preset, and is
// short whatever target's name, so it fits wherever target's name fits.
juce::File createTemporarySibling (const juce::File& target);

// The file's path with every link resolved; an empty File when it cannot be resolved.
juce::File realPathOf (const juce::File& file);

// The file a symbolic link points to, or file itself when it is not a link.
juce::File followLink (const juce::File& file);

enum class WriteOutcome
{
    written,
    openFailed,
    writeFailed,
    replaceFailed
};

// Streams write's output into a temporary sibling and then renames it over target,
// so readers see either the old or the new file. An existing target keeps its
// permissions. The temporary file is gone on return.
WriteOutcome writeThroughTemporary (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write);

// Writes the bytes to target through a temporary file. True only when target then
// holds exactly size bytes; a failure leaves an existing target as it was.
bool writeFileAtomically (const juce::File& target, const void* data, size_t size);

// True when the file's mode bits, as they apply to this process's user and groups,
// forbid writing it. Unlike access(), root is held to them too.
bool isReadOnlyByMode (const juce::File& file);

// writeFileAtomically for a file that may be a symbolic link: the link stays and the
// file it points to gets the bytes, keeping its permissions. False, and nothing
// touched, when something other than a regular file sits at the path or the file is
// read-only by its mode (a file the user made read-only is never replaced).
bool writeFileKeepingLink (const juce::File& file, const void* data, size_t size);
} // namespace talve::presets
