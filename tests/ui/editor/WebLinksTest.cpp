#include "ui/editor/WebLinks.h"
#include "FakeXdgOpen.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <memory>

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
