/*
 * Drives a rescaling surface through a rig whose host size, clock and displays are set by hand,
 * and checks which sizes it asks for and what it stores. A new choice made with setScale goes out
 * as a size request and stays pending until two timer ticks have seen the host at that size; with
 * true as second argument it is then written to the settings file. A request the host does not
 * follow is dropped at a deadline. The tests share one settings file on disk, so its folder has to
 * be removed between them.
 */
#include "RescaleTestSupport.h"

using namespace rescaleTest;

namespace
{
// Removes the whole settings folder and not just the file, because one test checks that opening
// creates no folder either. Doing it before as well as after a test keeps leftovers of an
// interrupted run from being read as a stored scale.
class ScaleState : public ::testing::Test
{
protected:
    void SetUp() override { settingsFile().getParentDirectory().deleteRecursively(); }
    void TearDown() override { settingsFile().getParentDirectory().deleteRecursively(); }
};

// Opens a rig and lets the host confirm the start size.
std::unique_ptr<SurfaceRig> openedRig (
    std::optional<std::vector<zuvRescale::ScreenSource::Display>> displays = std::vector<zuvRescale::ScreenSource::Display> {
        displayHolding (200) })
{
    auto rig = std::make_unique<SurfaceRig> (std::move (displays));
    rig->open();
    // One tick sees the start size and the second confirms it. With fewer, the start request would
    // still be pending when the test makes its own choice.
    rig->tick (2);
    return rig;
}
} // namespace

TEST_F (ScaleState, ConfirmsAChoiceOnTheSecondTickAndOnlyThenStoresIt)
{
    auto rig = openedRig();
    ASSERT_EQ (rig->surface->getHostScale(), 100);

    // The true marks a choice to be stored once confirmed. Passing false resizes in the same way
    // but leaves the file alone.
    rig->surface->setScale (150, true);
    EXPECT_EQ (rig->lastRequest(), sizeFor (150));

    rig->tick();
    EXPECT_EQ (rig->surface->getPendingScale(), 150) << "seen once is not yet confirmed";
    EXPECT_FALSE (settingsFile().exists());

    rig->tick();
    EXPECT_EQ (rig->surface->getPendingScale(), 0);
    EXPECT_EQ (rig->surface->getHostScale(), 150);
    EXPECT_EQ (rig->surface->getCurrentPercent(), 150);
    ASSERT_TRUE (settingsFile().existsAsFile());
    EXPECT_EQ (zuvRescale::scaleSetting::read (rig->surface->makeSettingsOptions()), 150);
}

TEST_F (ScaleState, DropsARequestTheHostIgnoresAndAsksForTheShownSizeAgain)
{
    struct Case
    {
        const char* name;
        // The percentage the host reports whatever was asked of it; 0 stands for a size that
        // cannot be read.
        int shownByHost;
        juce::Point<int> askedAgain;
    };
    const Case cases[] = {
        { "host keeps its size", 100, sizeFor (100) },
        { "host shows something else", 75, sizeFor (75) },
        { "host size unreadable: last confirmed", 0, sizeFor (100) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto rig = openedRig();
        rig->hostFollows = false;
        rig->state->forcedHostScale = c.shownByHost;

        rig->surface->setScale (150, true);
        rig->tick (7); // 1400 ms: still waiting
        EXPECT_EQ (rig->surface->getPendingScale(), 150);

        // Takes back the 1400 ms of the seven ticks and adds the timeout, so the clock stands
        // exactly confirmTimeoutMs after the request. The test thus pins the deadline itself and
        // follows the constant if that changes.
        rig->state->now = rig->state->now - 1400 + zuvRescale::Surface::confirmTimeoutMs;
        rig->surface->timerCallback();
        EXPECT_EQ (rig->surface->getPendingScale(), 0);
        EXPECT_EQ (rig->lastRequest(), c.askedAgain);
        // The percentage falls back to 100 even in the case where the host shows 75: what the host
        // shows is asked for again but does not become the choice.
        EXPECT_EQ (rig->surface->getCurrentPercent(), 100);
        EXPECT_FALSE (settingsFile().exists()) << "nothing the host refused is stored";
    }
}

TEST_F (ScaleState, RequestDeadlineSurvivesTheCounterWrapping)
{
    auto rig = openedRig();
    rig->hostFollows = false;
    rig->state->forcedHostScale = 100;
    // 256 ms before the 32-bit counter wraps. The checks below come 100, 1000 and 1500 ms after
    // the request, which puts the clock at 156 before zero, 744 past it and 1244 past it.
    // Comparing clock and deadline as plain numbers would go wrong at the first check, where the
    // deadline has already wrapped to a small value and the clock is still huge.
    rig->state->now = 0xFFFFFF00u;

    rig->surface->setScale (150, true);
    rig->state->now += 100; // the deadline is past zero, the clock not yet
    rig->surface->timerCallback();
    EXPECT_EQ (rig->surface->getPendingScale(), 150);

    rig->state->now += 900; // past zero
    rig->surface->timerCallback();
    EXPECT_EQ (rig->surface->getPendingScale(), 150) << "a wrapped counter must not read as long overdue";

    rig->state->now += 500;
    rig->surface->timerCallback();
    EXPECT_EQ (rig->surface->getPendingScale(), 0);
}

TEST_F (ScaleState, WritesOnlyChoicesFromTheMenu)
{
    // Start, shrink to fit and a timeout all choose sizes the surface picked itself.
    auto rig = openedRig();
    EXPECT_EQ (rig->surface->getCurrentPercent(), 100);
    EXPECT_FALSE (settingsFile().exists());
    EXPECT_FALSE (settingsFile().getParentDirectory().exists()) << "first open creates no folder either";

    // Changes the size without marking it as a choice to store, so that even a confirmed 150
    // leaves no file.
    rig->surface->setScale (150, false);
    rig->tick (2);
    EXPECT_EQ (rig->surface->getHostScale(), 150);

    rig->state->displays = std::vector { displayHolding (100) };
    // Three ticks cover the whole shrink: one to notice the smaller display and ask for 100, two
    // more to confirm it.
    rig->tick (3);
    EXPECT_EQ (rig->surface->getHostScale(), 100);
    EXPECT_FALSE (settingsFile().exists());
}

TEST_F (ScaleState, ShrinksOnceWhenMovedToASmallerDisplayAndNeverGrowsBack)
{
    storeSettingsText (propertiesXml ("150"));
    auto rig = openedRig();
    ASSERT_EQ (rig->surface->getHostScale(), 150);
    // Taken after opening, so the comparison at the end covers just the shrink and the move back.
    const auto storedBytes = readBytes (settingsFile());

    // Moved onto a display that holds 100 % at most.
    rig->state->displays = std::vector { displayHolding (100) };
    rig->tick();
    EXPECT_EQ (rig->lastRequest(), sizeFor (100));
    rig->tick (2);
    EXPECT_EQ (rig->surface->getHostScale(), 100);

    // And back: it stays at 100 %.
    rig->state->displays = std::vector { displayHolding (200) };
    const auto requestsBefore = rig->requests.size();
    // Ten ticks are far more than a request needs to go out, so an unchanged count shows that the
    // surface does not try to grow back to the stored 150.
    rig->tick (10);
    EXPECT_EQ (rig->requests.size(), requestsBefore);
    EXPECT_EQ (readBytes (settingsFile()), storedBytes) << "a shrink is never stored";
}

TEST_F (ScaleState, ShrinksOnlyOnceWhenTheHostKeepsTheTooLargeSize)
{
    storeSettingsText (propertiesXml ("150"));
    auto rig = openedRig();
    rig->hostFollows = false;
    // The host stays at 150 whatever is asked, so the surface goes on seeing a size too large for
    // its display. Without a memory of having tried, it would ask for 100 again after each
    // timeout.
    rig->state->forcedHostScale = 150;
    rig->state->displays = std::vector { displayHolding (100) };

    rig->tick (20); // four seconds: the one shrink request times out, nothing more is asked
    const auto shrinkRequests = std::count (rig->requests.begin(), rig->requests.end(), sizeFor (100));
    EXPECT_EQ (shrinkRequests, 1);
}

TEST_F (ScaleState, PicksTheLargestScaleThatFitsNeverMoreThanAsked)
{
    struct Case
    {
        int asked;
        int displayHolds;
        int requested;
    };
    // A number that is not on offer counts as 100 first and is then fitted to the display: 120 on
    // a display holding 200 gives 100, but on one holding 75 it gives 75. A 0 goes the same way.
    // An offered number is lowered to what fits and not raised, so 75 stays 75 on a large display.
    const Case cases[] = {
        { 200, 150, 150 },
        { 200, 200, 200 },
        { 150, 200, 150 },
        { 100, 75, 75 },
        { 75, 200, 75 },
        { 120, 200, 100 },
        { 0, 200, 100 },
        { 120, 75, 75 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.asked) + " asked on a display holding " + juce::String (c.displayHolds));
        auto rig = openedRig (std::vector { displayHolding (c.displayHolds) });
        rig->surface->setScale (c.asked, true);
        EXPECT_EQ (rig->lastRequest(), sizeFor (c.requested));
    }
}

TEST_F (ScaleState, FitsAgainstTheDisplayItOverlapsMost)
{
    // A large display on the left, a small one on the right.
    std::vector<zuvRescale::ScreenSource::Display> displays { display (0, 0, 2000, 1400), display (2000, 0, 700, 700) };
    auto rig = openedRig (displays);

    // 200 % is 1024 x 1056; with the margins it needs 1056 x 1128, which the 2000 x 1400 display
    // holds.
    EXPECT_TRUE (rig->surface->fitsOnScreen (200));

    // At 100 % the view is 512 wide and reaches from 1900 to 2412, so 100 pixels lie on the large
    // display and 412 on the small one. The 700 x 700 display then decides: 150 % needs 768 + 32 =
    // 800 in width, 100 % needs 544 x 600.
    rig->state->origin = { 1900.0f, 0.0f }; // mostly on the small one
    EXPECT_FALSE (rig->surface->fitsOnScreen (150));
    EXPECT_TRUE (rig->surface->fitsOnScreen (100));

    // Margins of 32 x 72 pixels: 512 + 32 wide and 528 + 72 high hold 100 % exactly.
    rig->state->displays = std::vector { display (0, 0, 544, 600) };
    rig->state->origin = {};
    EXPECT_TRUE (rig->surface->fitsOnScreen (100));
    rig->state->displays = std::vector { display (0, 0, 543, 600) };
    EXPECT_FALSE (rig->surface->fitsOnScreen (100));
    rig->state->displays = std::vector { display (0, 0, 544, 599) };
    EXPECT_FALSE (rig->surface->fitsOnScreen (100));

    // Scaling added by the system counts against the display.
    rig->state->displays = std::vector { displayHolding (150) };
    EXPECT_TRUE (rig->surface->fitsOnScreen (150));
    // With a factor of 2, 75 % takes the room of 150 % and just fits, while 150 % would take that
    // of 300 %.
    rig->state->extraScale = 2.0f;
    EXPECT_FALSE (rig->surface->fitsOnScreen (150));
    EXPECT_TRUE (rig->surface->fitsOnScreen (75));

    // Nothing known about the screen: everything fits.
    rig->state->displays = std::vector<zuvRescale::ScreenSource::Display> {};
    EXPECT_TRUE (rig->surface->fitsOnScreen (200));
    // A hidden view without any known display must not be refused a size either.
    rig->state->shown = false;
    EXPECT_TRUE (rig->surface->fitsOnScreen (200));
}

TEST_F (ScaleState, JudgesSizesAgainstTheMainDisplayBeforeItIsOnOne)
{
    auto mainHolding100 = displayHolding (100, 3000);
    mainHolding100.isMain = true;

    struct Case
    {
        const char* name;
        std::vector<zuvRescale::ScreenSource::Display> displays;
        int requested;
    };
    const Case cases[] = {
        { "one small display", { displayHolding (100) }, 100 },
        { "the main one is the small one", { displayHolding (200), mainHolding100 }, 100 },
        { "no main marked: the first", { displayHolding (150), displayHolding (200, 3000) }, 150 },
        { "the main one holds it", { displayHolding (200) }, 200 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        storeSettingsText (propertiesXml ("200"));
        const auto bytes = readBytes (settingsFile());

        // As the wrapper asks for its first size: before the host has put it on a display.
        SurfaceRig rig (c.displays);
        rig.state->shown = false;
        rig.open();
        EXPECT_EQ (rig.lastRequest(), sizeFor (c.requested));
        // The percentage goes on reporting the stored choice of 200 although a smaller size may
        // have been requested, so a limited display does not pass for a new choice.
        EXPECT_EQ (rig.surface->getCurrentPercent(), 200);

        rig.state->shown = true;
        rig.tick (3);
        EXPECT_EQ (rig.surface->getHostScale(), c.requested);
        // Had the first request ignored the main display, the ticks would have added a shrink and
        // the count would be 2.
        EXPECT_EQ (rig.requests.size(), 1u) << "a size that fits needs no shrink afterwards";
        EXPECT_EQ (readBytes (settingsFile()), bytes) << "the stored choice stays as it was";
    }
}

TEST_F (ScaleState, DoesNothingAboutScalesWhileHidden)
{
    auto rig = openedRig();
    rig->hostFollows = false;
    rig->state->forcedHostScale = 100;
    rig->surface->setScale (150, true);
    rig->state->shown = false;

    // Twenty ticks are four seconds, well past the deadline, yet the request is still pending:
    // hidden ticks neither confirm nor expire it. The two requests counted are the start size and
    // the 150.
    rig->tick (20);
    EXPECT_EQ (rig->surface->getPendingScale(), 150);
    EXPECT_EQ (rig->requests.size(), 2u);
}

TEST_F (ScaleState, AcceptsOnlyTheExactStoredTexts)
{
    struct Case
    {
        const char* name;
        juce::String fileText;
        int opensAt;
        juce::MemoryBlock fileBytes {}; // written instead of the text when set
    };

    // JUCE's binary properties magic, then bytes that are no properties at all.
    const unsigned char binaryJunk[] = { 'P', 'R', 'O', 'P', 0x05, 0x00, 0x00, 0x00, 'p', 'e', 'r', 0xff, 0x00,
                                         0xfe, 0x01, '1', '5', '0', 0x00, 0x80, 0x00, 0x00, 0x9a, 0xc3 };
    // Each text that is not exactly an offered number opens at 100. A lenient number parser would
    // let several through: 150abc, 0150 and 150.9 could all be read as 150, and 4294967446 is 2 to
    // the 32nd plus 150, so it becomes 150 when cut to 32 bits.
    const Case cases[] = {
        { "150", propertiesXml ("150"), 150 },
        { "75", propertiesXml ("75"), 75 },
        { "200", propertiesXml ("200"), 200 },
        { "120", propertiesXml ("120"), 100 },
        { "abc", propertiesXml ("abc"), 100 },
        { "150abc", propertiesXml ("150abc"), 100 },
        { "leading space", propertiesXml (" 150"), 100 },
        { "leading zero", propertiesXml ("0150"), 100 },
        { "fraction", propertiesXml ("150.9"), 100 },
        { "wraps to 150 as a 32-bit number", propertiesXml ("4294967446"), 100 },
        { "not XML", "percent=150\n", 100 },
        { "binary garbage", juce::String::fromUTF8 ("\x01\x02\xff\xfe"), 100 },
        { "no key", "<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"scale\" val=\"150\"/></PROPERTIES>\n", 100 },
        { "key in other case", "<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"Percent\" val=\"150\"/></PROPERTIES>\n", 100 },
        { "binary properties magic then junk", {}, 100, juce::MemoryBlock (binaryJunk, sizeof (binaryJunk)) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        if (c.fileBytes.isEmpty())
            storeSettingsText (c.fileText);
        else
            settingsFile().replaceWithData (c.fileBytes.getData(), c.fileBytes.getSize());
        // An old, fixed modification time gives away a rewrite that happens to produce the same
        // bytes.
        settingsFile().setLastModificationTime (juce::Time (2020, 0, 1, 12, 0));
        const auto bytes = readBytes (settingsFile());

        auto rig = openedRig();
        EXPECT_EQ (rig->surface->getCurrentPercent(), c.opensAt);
        EXPECT_EQ (rig->requests.front(), sizeFor (c.opensAt));
        EXPECT_EQ (rig->surface->getHostScale(), c.opensAt);

        // Destroyed before the file is compared, so that a save made on closing would be caught
        // too.
        rig.reset();
        EXPECT_EQ (readBytes (settingsFile()), bytes) << "opening never rewrites the file";
        EXPECT_EQ (settingsFile().getLastModificationTime(), juce::Time (2020, 0, 1, 12, 0));
    }
}

TEST_F (ScaleState, ChoosingTheCurrentSizeLeavesTheFileUntouched)
{
    storeSettingsText (propertiesXml ("150"));
    const juce::Time stamp (2021, 5, 3, 9, 30);
    settingsFile().setLastModificationTime (stamp);
    const auto bytes = readBytes (settingsFile());

    auto rig = openedRig();
    // Stored and shown size are both 150 already, so this choice changes nothing and must not lead
    // to a write, even though it is marked for storing.
    rig->surface->setScale (150, true);
    rig->tick (3);
    EXPECT_EQ (rig->surface->getHostScale(), 150);
    rig.reset();

    EXPECT_EQ (readBytes (settingsFile()), bytes);
    EXPECT_EQ (settingsFile().getLastModificationTime(), stamp);
}

TEST_F (ScaleState, RescalesWhenTheRealEditorChangesSize)
{
    auto rig = openedRig();
    rig->surface->setScale (150, false);
    rig->tick (2);

    // The content's own size is in unscaled units: 400 x 300 at 150 % makes the surface ask for
    // 600 x 450. The transform stays at 1.5, as the scale itself has not changed.
    rig->editor->setSize (400, 300);
    EXPECT_EQ (rig->lastRequest(), juce::Point<int> (600, 450));
    EXPECT_EQ (rig->editor->getTransform(), juce::AffineTransform::scale (1.5f));
}
