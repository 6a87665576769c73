#include "ui/editor/WebLinks.h"
#include "FakeXdgOpen.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <thread>

namespace
{
// Children of this process that have ended and were never reaped, read from /proc.
int zombieChildren()
{
    const auto close = [] (DIR* d)
    { closedir (d); };
    std::unique_ptr<DIR, decltype (close)> proc (opendir ("/proc"), close);
    int count = 0;

    while (const auto* entry = proc != nullptr ? readdir (proc.get()) : nullptr)
    {
        if (! juce::String (entry->d_name).containsOnly ("0123456789"))
            continue;

        // The fields after the command's closing bracket: state, then the parent's id.
        const auto stat = juce::File ("/proc").getChildFile (entry->d_name).getChildFile ("stat").loadFileAsString();
        auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", "");
        fields.removeEmptyStrings();
        if (fields.size() > 1 && fields[0] == "Z" && fields[1].getIntValue() == (int) getpid())
            ++count;
    }
    return count;
}

// Pages of the process's memory that writing to takes a fault for, as the audio thread
// would after a fork marked them copy-on-write. Written from a thread of its own.
struct TouchedMemory
{
    static constexpr size_t pages = 16384;
    const size_t pageSize = (size_t) sysconf (_SC_PAGESIZE);
    const size_t bytes = pages * pageSize;
    void* data = mmap (nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);

    TouchedMemory()
    {
        if (data == MAP_FAILED)
            return;
        madvise (data, bytes, MADV_NOHUGEPAGE); // one fault per small page, whatever the system's default
        std::memset (data, 1, bytes);
    }

    ~TouchedMemory()
    {
        if (data != MAP_FAILED)
            munmap (data, bytes);
    }

    long faultsWritingEveryPage()
    {
        long faults = -1;
        std::thread writer ([&]
                            {
                                rusage before {}, after {};
                                getrusage (RUSAGE_THREAD, &before);
                                for (size_t i = 0; i < bytes; i += pageSize)
                                    static_cast<volatile char*> (data)[i] = 2;
                                getrusage (RUSAGE_THREAD, &after);
                                faults = after.ru_minflt - before.ru_minflt; });
        writer.join();
        return faults;
    }
};

TEST (WebLinks, AddressesUseTheConfiguredHost)
{
    EXPECT_EQ (zuvWebLinks::getSiteHost(), "zuvrik.example");
    EXPECT_EQ (zuvWebLinks::manualAddress(), "https://zuvrik.example/manuals/");
    EXPECT_EQ (zuvWebLinks::productAddress(), "https://zuvrik.example/TALVE");
}

TEST (WebLinks, HostRuleMatchesTheBuildCheck)
{
    for (const auto* good : { "zuvrik.example", "a", "localhost:8080", "127.0.0.1", "x-y.example:1" })
        EXPECT_TRUE (zuvWebLinks::isAcceptableHost (good)) << good;

    for (const auto* bad : { "", "-x.example", "x.example-", "x.example:", "x.example:123456", "x.example:8a",
                             "x y", "x.example/$(id)", "`id`", "a\"b", "u@x.example", "x.example;id" })
        EXPECT_FALSE (zuvWebLinks::isAcceptableHost (bad)) << bad;
}

TEST (WebLinks, OpensTheAddressAsOneArgumentToXdgOpen)
{
    FakeXdgOpen fake;
    ASSERT_TRUE (zuvWebLinks::openInBrowser (zuvWebLinks::productAddress()));
    EXPECT_EQ (fake.waitForLines (2), juce::StringArray ({ "1", "https://zuvrik.example/TALVE" }));
}

TEST (WebLinks, LeavesNoFinishedLauncherBehind)
{
    FakeXdgOpen fake;
    ASSERT_TRUE (zuvWebLinks::openInBrowser (zuvWebLinks::manualAddress()));
    ASSERT_EQ (fake.waitForLines (2).size(), 2);

    // The launcher has run and ended; a second later nothing of it waits to be reaped.
    juce::Thread::sleep (1000);
    EXPECT_EQ (zombieChildren(), 0);
}

// Starting the launcher copies nothing of the host: its memory stays as it was for every
// thread, the audio thread included, which a fork would have made copy-on-write.
TEST (WebLinks, LaunchingLeavesTheHostsMemoryAlone)
{
    FakeXdgOpen fake;
    TouchedMemory memory;
    ASSERT_NE (memory.data, MAP_FAILED);
    ASSERT_LT (memory.faultsWritingEveryPage(), (long) TouchedMemory::pages / 100) << "the memory was touched";

    ASSERT_TRUE (zuvWebLinks::openInBrowser (zuvWebLinks::productAddress()));
    ASSERT_EQ (fake.waitForLines (2).size(), 2);

    EXPECT_LT (memory.faultsWritingEveryPage(), (long) TouchedMemory::pages / 100);
}

// A browser that stays open does not hold the caller, and is reaped once it ends.
TEST (WebLinks, ReturnsWhileTheLauncherRunsAndReapsItAfterwards)
{
    FakeXdgOpen fake (2);
    const auto start = juce::Time::getMillisecondCounterHiRes();
    ASSERT_TRUE (zuvWebLinks::openInBrowser (zuvWebLinks::manualAddress()));
    EXPECT_LT (juce::Time::getMillisecondCounterHiRes() - start, 1000.0);

    ASSERT_EQ (fake.waitForLines (2).size(), 2);
    juce::Thread::sleep (3000);
    EXPECT_EQ (zombieChildren(), 0);
}

TEST (WebLinks, RefusesAddressesOutsideTheRule)
{
    FakeXdgOpen fake;
    for (const auto* address : { "http://zuvrik.example/TALVE", "https://zuvrik.example/$(touch x)",
                                 "https://zuvrik.example/a'b", "https://zuvrik.example/`id`", "https://-x/TALVE",
                                 "file:///etc/passwd", "https://zuvrik.example/a b" })
        EXPECT_FALSE (zuvWebLinks::openInBrowser (address)) << address;

    juce::Thread::sleep (200);
    EXPECT_FALSE (fake.record.existsAsFile());
}
} // namespace
