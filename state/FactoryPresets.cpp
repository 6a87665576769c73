/*
 * Keeps the preset files on disk in step with the bytes embedded in the binary. A full install
 * reads the old marker, writes the listed presets whose files differ, deletes files that only the
 * old marker names, and writes the new marker last, so a run that fails earlier leaves the old
 * list for the next one. The lighter refresh goes through the embedded resources instead, ignores
 * the marker and deletes nothing.
 */
#include "state/FactoryPresets.h"

#include "state/PresetFileIO.h"

#include "BinaryData.h"

#include <cstring>

namespace talve::presets
{
namespace
{
    bool holdsExactly (const juce::File& file, const ResourceBytes& bytes)
    {
        // Comparing sizes first spares reading a file that cannot match.
        if (! file.existsAsFile() || file.getSize() != bytes.size)
            return false;

        juce::MemoryBlock content;
        // The length is tested again because the file may have changed since the size was taken,
        // and memcmp must not run past the end of what was read.
        return readFileBounded (file, bytes.size, content) && content.getSize() == (size_t) bytes.size &&
               std::memcmp (content.getData(), bytes.data, (size_t) bytes.size) == 0;
    }

    // A marker that cannot be read, or one too large to be ours, lists nothing.
    juce::StringArray readMarker (const juce::File& marker)
    {
        juce::StringArray lines;
        juce::MemoryBlock content;

        // An empty list retires nothing, so a lost marker leaves old presets on disk instead of
        // deleting by guesswork.
        if (marker.existsAsFile() && readFileBounded (marker, maxPresetFileBytes, content))
            lines.addLines (juce::String::createStringFromData (content.getData(), (int) content.getSize()));

        return lines;
    }

    // Writes one shipped preset unless the file on disk already holds its bytes.
    bool installShippedPreset (const juce::File& target, const ResourceBytes& bytes)
    {
        if (holdsExactly (target, bytes))
            return true;

        // Reading the file back makes the write count only when the disk really holds the right
        // bytes.
        return writeFileAtomically (target, bytes.data, (size_t) bytes.size) && holdsExactly (target, bytes);
    }

    // The file a marker line may retire: a regular preset file that really lies inside the
    // factory folder and that this version does not ship. A line such as "./User/Mine.zuv"
    // or "Factory/./Default.zuv", a link, or a path through a linked folder must never cost
    // a user or a shipped preset. Empty when there is nothing to retire.
    juce::File retirableFile (const juce::File& target, const juce::File& factoryFolder,
                              const juce::Array<juce::File>& shipped)
    {
        // These tests take the path as it is written; the ones below repeat them on the resolved
        // paths.
        if (! target.isAChildOf (factoryFolder) || target.isSymbolicLink() || shipped.contains (target))
            return {};

        const auto real = realPathOf (target);
        const auto realFactory = realPathOf (factoryFolder);
        if (real == juce::File() || realFactory == juce::File() || ! real.isAChildOf (realFactory))
            return {};

        // A shipped file can be reached under a second spelling, which the plain comparison above
        // would miss.
        for (const auto& file : shipped)
            if (realPathOf (file) == real)
                return {};

        // The resolved path is returned, so the delete hits the very file that was tested. The
        // extension test minds case: "Old.ZUV" stays on disk.
        return isRegularFile (real) && real.getFileExtension() == ".zuv" ? real : juce::File();
    }

    // False when a file that should go could not be deleted.
    bool retireUnshipped (const juce::StringArray& oldList, const juce::StringArray& newList,
                          const juce::File& presetsRoot, const juce::File& factoryFolder,
                          const juce::Array<juce::File>& shipped)
    {
        bool ok = true;

        for (const auto& line : oldList)
        {
            const auto rel = normaliseRelativePresetPath (line);
            // "Factory/Old.zuv" goes on to the file checks once it is no longer shipped; "Old.zuv"
            // has no folder and is skipped.
            if (! isValidShippedPresetPath (rel) || newList.contains (rel))
                continue;

            const auto target = retirableFile (presetsRoot.getChildFile (rel), factoryFolder, shipped);
            // A failed delete does not end the loop. It makes the caller keep the old marker, so
            // the same file comes up again in the next run.
            if (target != juce::File() && ! target.deleteFile())
                ok = false;
        }

        return ok;
    }

    juce::String fileNameOfResource (int index)
    {
        // A name without a slash comes back whole.
        return juce::String (juce::CharPointer_UTF8 (BinaryData::originalFilenames[index]))
            .fromLastOccurrenceOf ("/", false, false);
    }
} // namespace

const std::vector<ShippedPreset>& shippedPresets()
{
    static const std::vector<ShippedPreset> presets {
        { "808 On Fire.zuv", "Factory/808 On Fire.zuv" },
        { "Bass Madness.zuv", "Factory/Bass Madness.zuv" },
        { "Classic Pedal Saturation.zuv", "Factory/Classic Pedal Saturation.zuv" },
        { "Crunchy Drum Rooms.zuv", "Factory/Crunchy Drum Rooms.zuv" },
        { "Default.zuv", "Factory/Default.zuv" },
        { "Grindy Pedal.zuv", "Factory/Grindy Pedal.zuv" },
        { "Kick Slammer.zuv", "Factory/Kick Slammer.zuv" },
        { "Natural Crunch.zuv", "Factory/Natural Crunch.zuv" },
        { "Slight Push.zuv", "Factory/Slight Push.zuv" },
        { "Spitty Pedal.zuv", "Factory/Spitty Pedal.zuv" },
    };
    return presets;
}

ResourceBytes findResourceByFileName (const juce::String& fileName)
{
    ResourceBytes bytes;
    // JUCE's generated lookup goes by C++ identifier, which cannot hold the spaces and dots of a
    // name such as "Slight Push.zuv". Such names are found by the scan below.
    bytes.data = BinaryData::getNamedResource (fileName.toRawUTF8(), bytes.size);
    if (! bytes.isEmpty())
        return bytes;

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        if (fileName.equalsIgnoreCase (juce::String (juce::CharPointer_UTF8 (BinaryData::originalFilenames[i]))))
        {
            // The two generated lists share one index, so the match on the original name at i
            // gives the identifier at i.
            bytes.data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], bytes.size);
            return bytes;
        }
    }

    return {};
}

juce::String normaliseRelativePresetPath (juce::String path)
{
    path = path.trim().replaceCharacter ('\\', '/');

    while (path.startsWithChar ('/'))
        path = path.substring (1);

    // One pass is not enough for longer runs: it turns "a///b" into "a//b", and the next one gives
    // "a/b".
    while (path.contains ("//"))
        path = path.replace ("//", "/");

    return path;
}

bool isValidShippedPresetPath (const juce::String& path)
{
    const auto p = normaliseRelativePresetPath (path);
    // The rules see the normalised path, so "\User\Mine.zuv" is refused as "User/Mine.zuv". Two
    // dots are refused anywhere, even inside a file name.
    return p.containsChar ('/') && ! p.endsWithChar ('/') && ! p.contains ("..") && ! p.containsChar (':') &&
           ! p.startsWithIgnoreCase ("User/");
}

juce::String formatMarker (juce::StringArray relativePaths)
{
    relativePaths.sortNatural();
    auto text = relativePaths.joinIntoString ("\n");
    // An empty list gives empty text, not a blank line.
    if (text.isNotEmpty())
        text << "\n";
    return text;
}

bool refreshDefaultPresets (const juce::File& factoryFolder)
{
    if (! factoryFolder.isDirectory() && ! factoryFolder.createDirectory().wasOk())
        return false;

    bool defaultRefreshed = false;

    for (int i = 0; i < BinaryData::namedResourceListSize; ++i)
    {
        const auto fileName = fileNameOfResource (i);
        if (! fileName.endsWithIgnoreCase (".zuv"))
            continue;

        const auto target = factoryFolder.getChildFile (fileName);
        const bool isDefault = fileName.equalsIgnoreCase ("Default.zuv");
        // An existing preset other than Default.zuv is kept even when its bytes differ;
        // installFactoryPresets would overwrite it.
        if (! isDefault && target.existsAsFile())
            continue;

        ResourceBytes bytes;
        bytes.data = BinaryData::getNamedResource (BinaryData::namedResourceList[i], bytes.size);
        // For a file that does not exist yet, write access to the folder decides.
        if (bytes.isEmpty() || ! (target.exists() ? target : factoryFolder).hasWriteAccess())
            continue;

        // Only Default.zuv sets the result; a failed write of another preset does not show in it.
        if (writeFileAtomically (target, bytes.data, (size_t) bytes.size) && isDefault && target.existsAsFile() &&
            target.getSize() > 0)
            defaultRefreshed = true;
    }

    return defaultRefreshed;
}

bool installFactoryPresets (const juce::File& presetsRoot, const juce::File& factoryFolder)
{
    if (! presetsRoot.isDirectory() && ! presetsRoot.createDirectory().wasOk())
        return false;

    if (! presetsRoot.hasWriteAccess())
        return false;

    const auto marker = presetsRoot.getChildFile (markerFileName);
    const auto oldList = readMarker (marker);

    juce::StringArray newList;
    juce::Array<juce::File> shipped;
    bool failed = false;

    for (const auto& preset : shippedPresets())
    {
        const auto rel = normaliseRelativePresetPath (preset.relativePath);
        if (! isValidShippedPresetPath (rel))
        {
            // A bad entry fails the run but not the loop, so the remaining presets are still
            // installed.
            failed = true;
            continue;
        }
        newList.addIfNotAlreadyThere (rel);

        const auto bytes = findResourceByFileName (preset.fileName);
        const auto target = presetsRoot.getChildFile (rel);
        if (bytes.isEmpty() || ! target.isAChildOf (presetsRoot))
        {
            failed = true;
            continue;
        }

        shipped.add (target);
        // The install call stands first on purpose: with `failed` on the left, || would skip every
        // preset after the first failure.
        failed = ! installShippedPreset (target, bytes) || failed;
    }

    // Nothing is deleted until all shipped presets are in place, because || skips the retirement
    // after a failure.
    if (failed || ! retireUnshipped (oldList, newList, presetsRoot, factoryFolder, shipped))
        return false;

    const auto text = formatMarker (newList);
    return writeFileAtomically (marker, text.toRawUTF8(), text.getNumBytesAsUTF8());
}
} // namespace talve::presets
