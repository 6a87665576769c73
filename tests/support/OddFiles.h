#pragma once

#include <juce_core/juce_core.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

// Things other than a small regular file, put where a small file is read. A read
// must neither wait on them nor take more than its bound from them.
namespace oddFiles
{
enum class Kind
{
    namedPipe,
    linkToPipe,
    folder,
    oversized
};

struct Case
{
    const char* name;
    Kind kind;
};

inline constexpr Case cases[] = { { "named pipe", Kind::namedPipe },
                                  { "link to a named pipe", Kind::linkToPipe },
                                  { "folder", Kind::folder },
                                  { "file over the size bound", Kind::oversized } };

// The pipe a case made at path, if any (a link's pipe lies beside it).
inline juce::File pipeFor (const juce::File& path, Kind kind)
{
    if (kind == Kind::namedPipe)
        return path;
    return kind == Kind::linkToPipe ? path.getSiblingFile (path.getFileName() + ".pipe") : juce::File();
}

// Puts the case's thing at path; an oversized file holds bound + 1 bytes of text.
inline bool make (const juce::File& path, Kind kind, juce::int64 bound)
{
    path.getParentDirectory().createDirectory();
    const auto pipe = pipeFor (path, kind);

    switch (kind)
    {
        case Kind::namedPipe:
            return mkfifo (pipe.getFullPathName().toRawUTF8(), 0600) == 0;
        case Kind::linkToPipe:
            return mkfifo (pipe.getFullPathName().toRawUTF8(), 0600) == 0 && pipe.createSymbolicLink (path, true);
        case Kind::folder:
            return path.createDirectory().wasOk();
        case Kind::oversized:
            return path.replaceWithText (juce::String::repeatedString ("1", (int) bound + 1), false, false, nullptr);
    }
    return false;
}

inline bool isPipe (const juce::File& file)
{
    struct stat info;
    return lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode);
}

// Opens the pipes for writing now and then, after a grace time, and closes them at
// once: a read stuck in open() on one is let go with nothing to read, so a test that
// would hang fails on its clock instead.
class PipeReleaser
{
public:
    explicit PipeReleaser (std::vector<juce::File> pipesToWatch, int graceMs = 3000)
        : pipes (std::move (pipesToWatch)), thread ([this, graceMs]
                                                    { run (graceMs); })
    {
    }

    ~PipeReleaser()
    {
        stop = true;
        thread.join();
    }

private:
    void run (int graceMs)
    {
        for (int waited = 0; ! stop; waited += 50)
        {
            if (waited >= graceMs)
                for (const auto& pipe : pipes)
                    if (const auto fd = ::open (pipe.getFullPathName().toRawUTF8(), O_WRONLY | O_NONBLOCK); fd >= 0)
                        ::close (fd);

            std::this_thread::sleep_for (std::chrono::milliseconds (50));
        }
    }

    std::vector<juce::File> pipes;
    std::atomic<bool> stop { false };
    std::thread thread;
};

// Milliseconds a call takes.
template <typename Call>
double millisecondsFor (Call&& call)
{
    const auto start = juce::Time::getMillisecondCounterHiRes();
    call();
    return juce::Time::getMillisecondCounterHiRes() - start;
}
} // namespace oddFiles
