#include "state/PresetFileIO.h"

#if ! JUCE_WINDOWS
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

namespace talve::presets
{
namespace
{
    constexpr size_t streamBufferBytes = 32768;
} // namespace

bool isRegularFile (const juce::File& file)
{
#if JUCE_WINDOWS
    return file.existsAsFile();
#else
    struct stat info;
    return stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
#endif
}

#if JUCE_WINDOWS
bool readFileBounded (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& out)
{
    out.reset();

    if (! isRegularFile (file) || file.getSize() > maxBytes)
        return false;

    juce::FileInputStream in (file);
    if (! in.openedOk())
        return false;

    // Read one byte more than allowed, in case the file grew since its size was taken.
    const auto read = in.readIntoMemoryBlock (out, (ssize_t) maxBytes + 1);
    if (in.getStatus().failed() || (juce::int64) read > maxBytes)
    {
        out.reset();
        return false;
    }

    return true;
}
#else
namespace
{
    // Closes the descriptor whichever way the read ends.
    struct ScopedDescriptor
    {
        explicit ScopedDescriptor (int d) : fd (d) {}
        ~ScopedDescriptor()
        {
            if (fd >= 0)
                ::close (fd);
        }

        const int fd;

        JUCE_DECLARE_NON_COPYABLE (ScopedDescriptor)
    };

    // Reads until the end of the file or until more than maxBytes arrived.
    bool readAllBounded (int fd, juce::int64 maxBytes, juce::MemoryBlock& out)
    {
        char buffer[4096];
        juce::MemoryOutputStream collected (out, false);

        for (;;)
        {
            const auto got = ::read (fd, buffer, sizeof (buffer));
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                return false;
            if (got == 0)
                return true;

            collected.write (buffer, (size_t) got);
            if ((juce::int64) collected.getDataSize() > maxBytes)
                return false;
        }
    }
} // namespace

bool readFileBounded (const juce::File& file, juce::int64 maxBytes, juce::MemoryBlock& out)
{
    out.reset();

    if (file == juce::File())
        return false;

    // A pipe, a terminal or a device must not hold the caller in open(): open without
    // waiting, then judge what was really opened, so nothing can be swapped in between.
    const ScopedDescriptor descriptor (
        ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (descriptor.fd < 0)
        return false;

    struct stat info;
    if (fstat (descriptor.fd, &info) != 0 || ! S_ISREG (info.st_mode) || (juce::int64) info.st_size > maxBytes)
        return false;

    // The file may have grown since fstat; the read stops one block past the bound.
    juce::MemoryBlock content;
    if (! readAllBounded (descriptor.fd, maxBytes, content))
        return false;

    out = std::move (content);
    return true;
}
#endif

juce::File createTemporarySibling (const juce::File& target)
{
    const auto folder = target.getParentDirectory();
    auto& random = juce::Random::getSystemRandom();

    for (;;)
    {
        auto candidate = folder.getChildFile (".zuv-" + juce::String::toHexString (random.nextInt64()) + ".tmp");
        if (! candidate.exists())
            return candidate;
    }
}

juce::File realPathOf (const juce::File& file)
{
#if JUCE_WINDOWS
    return file;
#else
    std::unique_ptr<char, decltype (&std::free)> resolved (realpath (file.getFullPathName().toRawUTF8(), nullptr),
                                                           &std::free);
    return resolved != nullptr ? juce::File (juce::String (juce::CharPointer_UTF8 (resolved.get()))) : juce::File();
#endif
}

juce::File followLink (const juce::File& file)
{
    if (! file.isSymbolicLink())
        return file;

    const auto real = realPathOf (file);
    return real != juce::File() ? real : file.getLinkedTarget();
}

namespace
{
    // Gives the temporary file the permissions of the file it is about to replace.
    void copyPermissions (const juce::File& from, const juce::File& to)
    {
#if ! JUCE_WINDOWS
        struct stat info;
        if (stat (from.getFullPathName().toRawUTF8(), &info) == 0)
            chmod (to.getFullPathName().toRawUTF8(), info.st_mode & 07777);
#else
        juce::ignoreUnused (from, to);
#endif
    }
} // namespace

WriteOutcome writeThroughTemporary (const juce::File& target, const std::function<bool (juce::OutputStream&)>& write)
{
    const juce::TemporaryFile temporary (target, createTemporarySibling (target));

    {
        juce::FileOutputStream out (temporary.getFile(), streamBufferBytes);
        if (! out.openedOk())
            return WriteOutcome::openFailed;

        const bool wrote = write (out);
        out.flush();

        if (! wrote || out.getStatus().failed())
            return WriteOutcome::writeFailed;
    }

    if (target.existsAsFile())
        copyPermissions (target, temporary.getFile());

    return temporary.overwriteTargetFileWithTemporary() ? WriteOutcome::written : WriteOutcome::replaceFailed;
}

bool writeFileAtomically (const juce::File& target, const void* data, size_t size)
{
    if (data == nullptr || size == 0 || target == juce::File())
        return false;

    const auto parent = target.getParentDirectory();
    if (! parent.isDirectory() && ! parent.createDirectory().wasOk())
        return false;

    if (! parent.hasWriteAccess())
        return false;

    const auto outcome =
        writeThroughTemporary (target, [&] (juce::OutputStream& out)
                               { return out.write (data, size); });

    return outcome == WriteOutcome::written && target.existsAsFile() && target.getSize() == (juce::int64) size;
}

bool isReadOnlyByMode (const juce::File& file)
{
#if JUCE_WINDOWS
    return file.exists() && ! file.hasWriteAccess();
#else
    struct stat info;
    if (stat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return false;

    if (info.st_uid == geteuid())
        return (info.st_mode & S_IWUSR) == 0;

    const auto groupCount = getgroups (0, nullptr);
    std::vector<gid_t> groups ((size_t) juce::jmax (0, groupCount));
    const auto found = getgroups ((int) groups.size(), groups.data());
    const bool inGroup = info.st_gid == getegid()
                         || (found > 0 && std::find (groups.begin(), groups.begin() + found, info.st_gid) != groups.begin() + found);

    return (info.st_mode & (inGroup ? S_IWGRP : S_IWOTH)) == 0;
#endif
}

bool writeFileKeepingLink (const juce::File& file, const void* data, size_t size)
{
    if (file == juce::File())
        return false;

    const auto target = followLink (file);

    // A link's folder is the user's business: never create one for it.
    if (target != file && ! target.getParentDirectory().isDirectory())
        return false;

    // Whatever else sits there (a pipe, a folder, a device) is left alone, and so is a
    // file the user made read-only.
    if (target.exists() && (! isRegularFile (target) || isReadOnlyByMode (target)))
        return false;

    return writeFileAtomically (target, data, size);
}
} // namespace talve::presets
