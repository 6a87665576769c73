#include "Lv2Host.h"
#include "JuceStateText.h"
#include "support/Watchdog.h"

#include <gtest/gtest.h>
#include <lv2/midi/midi.h>
#include <lv2/patch/patch.h>
#include <lv2/time/time.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <tuple>

namespace
{
const std::string pluginUri = "urn:zuvrik:talve";

std::string param (const char* id) { return pluginUri + ":" + id; }

std::vector<std::vector<float>> sineStereo (int length)
{
    std::vector<std::vector<float>> audio (2, std::vector<float> ((size_t) length));
    for (int i = 0; i < length; ++i)
    {
        audio[0][(size_t) i] = 0.4f * std::sin (0.05f * (float) i);
        audio[1][(size_t) i] = 0.3f * std::sin (0.031f * (float) i + 1.0f);
    }
    return audio;
}

float peak (const std::vector<std::vector<float>>& audio, int from)
{
    float p = 0;
    for (auto& channel : audio)
        for (size_t i = (size_t) from; i < channel.size(); ++i)
            p = std::max (p, std::abs (channel[i]));
    return p;
}

// A host with the plug-in instantiated and activated, as a host does on load.
std::unique_ptr<Lv2Host> startedHost (double rate = 48000.0, int maxBlock = 256)
{
    auto host = std::make_unique<Lv2Host> (TALVE_LV2_BUNDLE, pluginUri);
    if (! host->isLoaded() || ! host->instantiate (rate, maxBlock))
        return nullptr;
    host->activate();
    return host;
}

// A started instance with a setting of its own, so that a restore that changes anything shows.
std::unique_ptr<Lv2Host> hostWithASetting()
{
    auto host = startedHost();
    if (host != nullptr)
    {
        host->setParameter (param ("talveDrive"), 7.5f);
        auto audio = sineStereo (512);
        host->process (audio, 256);
    }
    return host;
}

// The state a host would save now, as text; empty when there is none.
std::string savedStateText (Lv2Host& host)
{
    auto* state = host.saveState();
    auto text = state != nullptr ? host.stateText (state) : std::string();
    lilv_state_free (state);
    return text;
}

struct Lv2PluginTest : ::testing::Test
{
    Lv2Host host { TALVE_LV2_BUNDLE, pluginUri };

    void start (double rate = 48000.0, int maxBlock = 512)
    {
        ASSERT_TRUE (host.isLoaded());
        ASSERT_TRUE (host.instantiate (rate, maxBlock));
        host.activate();
    }
};

TEST_F (Lv2PluginTest, PublishesTheFourteenParameters)
{
    ASSERT_TRUE (host.isLoaded());

    struct Expected
    {
        const char* label;
        float minimum, maximum, defaultValue;
    };
    const std::map<std::string, Expected> expected {
        { "bypassOn", { "Bypass", 0, 1, 0 } },
        { "inputGain", { "Input", -30, 30, 0 } },
        { "outputGain", { "Output", -30, 30, 0 } },
        { "talveDrive", { "Drive", 0, 10, 5 } },
        { "talveSwitch", { "Mode", 0, 1, 0 } },
        { "talveLevel", { "Level", -24, 24, 0 } },
        { "limiterButton", { "Limiter Mode", 0, 2, 0 } },
        { "channelMode", { "Channel Mode (ignored in mono)", 0, 1, 0 } },
        { "hpfHz", { "HPF", 0, 20000, 0 } },
        { "lpfHz", { "LPF", 10, 20001, 20001 } },
        { "filterButton", { "Filters Placement", 0, 1, 0 } },
        { "wetPolarity", { "Phase Flip", 0, 1, 0 } },
        { "msDelayForPhase", { "Delay (ms)", 0, 6, 0 } },
        { "globalMix", { "Global Mix", 0, 100, 100 } },
    };

    const auto published = host.parameters();
    ASSERT_EQ (published.size(), expected.size());

    for (const auto& p : published)
    {
        const auto id = p.uri.substr (pluginUri.size() + 1);
        const auto found = expected.find (id);
        ASSERT_NE (found, expected.end()) << p.uri;
        EXPECT_EQ (p.label, found->second.label) << id;
        EXPECT_FLOAT_EQ (p.minimum, found->second.minimum) << id;
        EXPECT_FLOAT_EQ (p.maximum, found->second.maximum) << id;
        EXPECT_FLOAT_EQ (p.defaultValue, found->second.defaultValue) << id;
    }
}

// An empty link in the bundle's data is a relative IRI: hosts showed the data file
// itself as the maker's homepage and e-mail.
TEST_F (Lv2PluginTest, NamesTheMakersWebSiteAndNoLinkToItsOwnDataFile)
{
    ASSERT_TRUE (host.isLoaded());
    EXPECT_EQ (host.authorHomepage(), "https://" TALVE_WEBSITE_HOST);
    EXPECT_EQ (host.authorEmail(), ""); // no address is configured
}

TEST_F (Lv2PluginTest, MixZeroOrBypassGiveTheInputExactly)
{
    for (auto [id, value] : { std::pair { "globalMix", 0.0f }, std::pair { "bypassOn", 1.0f } })
    {
        auto host = startedHost();
        ASSERT_NE (host, nullptr);
        auto& fresh = *host;
        fresh.setParameter (param ("talveDrive"), 10.0f);
        fresh.setParameter (param (id), value);

        auto warmUp = sineStereo (4800);
        fresh.process (warmUp, 256);

        const auto input = sineStereo (2048);
        auto audio = input;
        fresh.process (audio, 256);
        EXPECT_EQ (audio, input) << id;
    }
}

TEST_F (Lv2PluginTest, OutputGainSetThroughPatchMessagesScalesTheOutput)
{
    start();
    auto reference = sineStereo (9600);
    host.process (reference, 480);

    host.setParameter (param ("outputGain"), 12.0f);
    auto louder = sineStereo (9600);
    host.process (louder, 480);

    EXPECT_NEAR (peak (louder, 4800) / peak (reference, 4800), std::pow (10.0f, 12.0f / 20.0f), 0.05f);
}

TEST_F (Lv2PluginTest, StaysFiniteWithHostileSettingsAndVaryingBlocks)
{
    start (44100.0, 1024);
    host.setParameter (param ("inputGain"), 30.0f);
    host.setParameter (param ("talveDrive"), 10.0f);
    host.setParameter (param ("talveSwitch"), 1.0f);
    host.setParameter (param ("hpfHz"), 20000.0f);
    host.setParameter (param ("lpfHz"), 10.0f);
    host.setParameter (param ("limiterButton"), 2.0f);

    std::mt19937 random (3);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);
    std::vector<std::vector<float>> audio (2, std::vector<float> (8192));
    for (auto& channel : audio)
        for (auto& s : channel)
            s = noise (random);

    for (int blockLength : { 1, 17, 1024 })
    {
        auto copy = audio;
        host.process (copy, blockLength);
        for (auto& channel : copy)
            for (auto s : channel)
                ASSERT_TRUE (std::isfinite (s)) << "block length " << blockLength;
    }
}
// A host saves the plug-in's state with its project; a new instance restores it
// and must sound the same and save the same state again.
TEST (Lv2PluginState, ANewInstanceRestoresTheSavedStateAndSoundsTheSame)
{
    auto originalHost = startedHost(), restoredHost = startedHost(), againHost = startedHost();
    ASSERT_TRUE (originalHost && restoredHost && againHost);
    auto& original = *originalHost;
    auto& restored = *restoredHost;
    auto& again = *againHost;

    original.setParameter (param ("talveDrive"), 7.5f);
    original.setParameter (param ("talveSwitch"), 1.0f);
    original.setParameter (param ("hpfHz"), 200.0f);
    original.setParameter (param ("limiterButton"), 1.0f);
    original.setParameter (param ("globalMix"), 60.0f);
    auto originalAudio = sineStereo (4800);
    original.process (originalAudio, 256);

    auto* saved = original.saveState();
    ASSERT_NE (saved, nullptr);

    restored.restoreState (saved);
    auto restoredAudio = sineStereo (4800);
    restored.process (restoredAudio, 256);

    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < originalAudio[c].size(); ++i)
            ASSERT_NEAR (restoredAudio[c][i], originalAudio[c][i], 1e-6f) << "channel " << c << " sample " << i;

    // A slot saved without a baseline comes back with its own values as its
    // baseline, so the state is stable from the first restore on.
    auto* resaved = restored.saveState();
    ASSERT_NE (resaved, nullptr);

    again.restoreState (resaved);
    auto* savedAgain = again.saveState();
    ASSERT_NE (savedAgain, nullptr);
    // Each host maps URIs on its own, so the states are compared as text.
    EXPECT_EQ (restored.stateText (resaved), again.stateText (savedAgain));

    lilv_state_free (savedAgain);
    lilv_state_free (resaved);
    lilv_state_free (saved);
}
// JUCE's LV2 client prepares the plug-in when the host instantiates it, before the
// host restores the project's state: the restored limiter must still hold its bound
// from the first sample ("Safe" with the chain at its hottest).
TEST (Lv2PluginState, ARestoredLimiterHoldsItsBoundFromTheFirstSample)
{
    auto savingHost = startedHost(), restoredHost = startedHost();
    ASSERT_TRUE (savingHost && restoredHost);

    savingHost->setParameter (param ("limiterButton"), 1.0f);
    savingHost->setParameter (param ("outputGain"), 30.0f);
    savingHost->setParameter (param ("inputGain"), 30.0f);
    savingHost->setParameter (param ("talveLevel"), 24.0f);
    auto warmUp = sineStereo (256);
    savingHost->process (warmUp, 256);
    auto* saved = savingHost->saveState();
    ASSERT_NE (saved, nullptr);

    restoredHost->restoreState (saved);
    auto audio = sineStereo (4800);
    restoredHost->process (audio, 256);
    lilv_state_free (saved);

    EXPECT_LE (peak (audio, 0), 0.99965465f);
    EXPECT_GT (peak (audio, 2400), 0.9f);
}

//==============================================================================
// A host applies a saved state while audio plays when the user picks a host preset,
// undoes or compares states: between two run() calls, on the signal that was playing.
constexpr double liveRate = 48000.0;
constexpr int liveBlock = 256;
constexpr int oneSecond = 48000;

using Settings = std::vector<std::pair<const char*, float>>;

// A saved state with the instance that saved it: lilv frees a state's nodes in the
// world of the host that made it.
struct SavedState
{
    std::unique_ptr<Lv2Host> host;
    LilvState* state = nullptr;

    ~SavedState() { lilv_state_free (state); }
    const LilvState* get() const { return state; }
};

// 110 and 331 Hz together at about -10 dBFS, from frame `start` on.
std::vector<std::vector<float>> twoSines (int start, int length)
{
    std::vector<std::vector<float>> audio (2, std::vector<float> ((size_t) length));
    for (int i = 0; i < length; ++i)
        for (size_t c = 0; c < 2; ++c)
        {
            const auto t = (double) (start + i) / liveRate;
            audio[c][(size_t) i] = (float) (0.16 * std::sin (2.0 * M_PI * 110.0 * t + 0.4 * (double) c)
                                            + 0.16 * std::sin (2.0 * M_PI * 331.0 * t));
        }
    return audio;
}

// The state a host saves from an instance with these settings; null when there is none.
std::unique_ptr<SavedState> savedStateWith (const Settings& settings)
{
    auto saved = std::make_unique<SavedState>();
    saved->host = startedHost (liveRate, liveBlock);
    if (saved->host == nullptr)
        return nullptr;
    for (const auto& [id, value] : settings)
        saved->host->setParameter (param (id), value);
    auto audio = twoSines (0, liveBlock);
    saved->host->process (audio, liveBlock);
    saved->state = saved->host->saveState();
    return saved->state != nullptr ? std::move (saved) : nullptr;
}

// An instance with the state restored before any audio, as when a project is reopened.
std::unique_ptr<Lv2Host> reopenedWith (const LilvState* state)
{
    auto host = startedHost (liveRate, liveBlock);
    if (host != nullptr)
        host->restoreState (state);
    return host;
}

// Plays the sines for `total` frames in blocks, calling `change` between the two
// run() calls at frame `changeAt`.
std::vector<std::vector<float>> playAcross (Lv2Host& host, int changeAt, int total, const std::function<void (Lv2Host&)>& change)
{
    auto played = twoSines (0, changeAt);
    auto rest = twoSines (changeAt, total - changeAt);
    host.process (played, liveBlock);
    change (host);
    host.process (rest, liveBlock);
    for (size_t c = 0; c < 2; ++c)
        played[c].insert (played[c].end(), rest[c].begin(), rest[c].end());
    return played;
}

std::vector<std::vector<float>> playSteady (const LilvState* state, int total)
{
    auto host = reopenedWith (state);
    return host != nullptr ? playAcross (*host, 0, total, [] (Lv2Host&) {}) : std::vector<std::vector<float>> {};
}

// Largest sample-to-sample step (order 1) or second difference (order 2) over [from, to).
float largestDifference (const std::vector<std::vector<float>>& audio, int order, int from, int to)
{
    float largest = 0.0f;
    for (const auto& channel : audio)
        for (auto i = (size_t) from; i < (size_t) to; ++i)
        {
            const auto d = order == 1 ? channel[i] - channel[i - 1] : channel[i] - 2.0f * channel[i - 1] + channel[i - 2];
            largest = std::max (largest, std::abs (d));
        }
    return largest;
}

float decibels (float gain) { return 20.0f * std::log10 (gain); }

// Whichever way the host goes, the output between two states never goes above the
// louder of their own steady levels: a hot limited state and a quiet unlimited one
// cross without the hot gains being heard unlimited.
TEST (Lv2LiveRestore, StaysWithinTheLouderStatesOwnLevel)
{
    struct Pair
    {
        const char* name;
        Settings a, b;
    };
    const Pair pairs[] = {
        { "drive 5, output +24 dB, Safe / output 0 dB, Off",
          { { "talveDrive", 5.0f }, { "outputGain", 24.0f }, { "limiterButton", 1.0f } },
          { { "talveDrive", 5.0f }, { "outputGain", 0.0f }, { "limiterButton", 0.0f } } },
        { "TALVENE drive 8, output +6, Safe, mix 70 / TALVE drive 3, output 0, Off",
          { { "talveSwitch", 1.0f }, { "talveDrive", 8.0f }, { "outputGain", 6.0f }, { "limiterButton", 1.0f }, { "globalMix", 70.0f } },
          { { "talveSwitch", 0.0f }, { "talveDrive", 3.0f }, { "outputGain", 0.0f }, { "limiterButton", 0.0f }, { "globalMix", 100.0f } } },
    };

    for (const auto& pair : pairs)
    {
        const auto a = savedStateWith (pair.a), b = savedStateWith (pair.b);
        ASSERT_TRUE (a && b);

        for (const auto& [from, to, direction] : { std::tuple { a->get(), b->get(), "A to B" }, std::tuple { b->get(), a->get(), "B to A" } })
        {
            const auto own = std::max (peak (playSteady (from, oneSecond), oneSecond / 2), peak (playSteady (to, oneSecond), oneSecond / 2));

            auto host = reopenedWith (from);
            ASSERT_NE (host, nullptr);
            const auto audio = playAcross (*host, oneSecond, oneSecond * 3 / 2, [to] (Lv2Host& h)
                                           { h.restoreState (to); });

            EXPECT_LE (decibels (peak (audio, oneSecond)), decibels (own) + 0.3f) << pair.name << ", " << direction;
        }
    }
}

// One setting changed by a restore sounds like the same change as automation at the
// same frame: around the change no step or second difference more than twice that.
TEST (Lv2LiveRestore, ChangesASettingWithoutAClickBeyondTheSameAutomation)
{
    struct Change
    {
        const char* id;
        float value;
    };
    const Change changes[] = {
        { "globalMix", 0.0f },
        { "bypassOn", 1.0f },
        { "msDelayForPhase", 6.0f },
        { "talveSwitch", 1.0f },
        { "hpfHz", 400.0f },
        { "filterButton", 1.0f },
    };
    const Settings start { { "talveSwitch", 0.0f }, { "talveDrive", 2.0f } };
    const auto a = savedStateWith (start);
    ASSERT_TRUE (a);

    for (const auto& change : changes)
    {
        auto changed = start;
        changed.emplace_back (change.id, change.value);
        const auto b = savedStateWith (changed);
        auto restoring = reopenedWith (a->get()), automated = reopenedWith (a->get());
        ASSERT_TRUE (b && restoring && automated);

        const auto total = oneSecond + oneSecond / 4;
        const auto restored = playAcross (*restoring, oneSecond, total, [&] (Lv2Host& h)
                                          { h.restoreState (b->get()); });
        const auto automation = playAcross (*automated, oneSecond, total, [&] (Lv2Host& h)
                                            { h.setParameter (param (change.id), change.value); });

        const int from = oneSecond - liveBlock, to = oneSecond + oneSecond / 10;
        for (int order : { 1, 2 })
            EXPECT_LE (largestDifference (restored, order, from, to), 2.0f * largestDifference (automation, order, from, to))
                << change.id << " to " << change.value << ", difference of order " << order;
    }
}

// Restoring the state that is already active changes the output by nothing, even
// while ramps that began just before still move.
TEST (Lv2LiveRestore, RestoringTheActiveStateChangesNothing)
{
    const auto state = savedStateWith ({ { "talveSwitch", 1.0f }, { "talveDrive", 6.0f }, { "hpfHz", 120.0f }, { "limiterButton", 1.0f }, { "msDelayForPhase", 2.0f }, { "globalMix", 80.0f } });
    ASSERT_TRUE (state);
    auto restoring = reopenedWith (state->get()), untouched = reopenedWith (state->get());
    ASSERT_TRUE (restoring && untouched);

    auto moveSettings = [] (Lv2Host& h)
    {
        h.setParameter (param ("talveDrive"), 8.0f);
        h.setParameter (param ("globalMix"), 60.0f);
        h.setParameter (param ("outputGain"), -6.0f);
        h.setParameter (param ("lpfHz"), 5000.0f);
    };
    const auto moved = oneSecond / 2, restoredAt = moved + liveBlock, total = oneSecond;

    auto playMovingThen = [&] (Lv2Host& h, const std::function<void (Lv2Host&)>& atRestore)
    {
        auto head = playAcross (h, moved, restoredAt, moveSettings);
        auto rest = twoSines (restoredAt, total - restoredAt);
        atRestore (h);
        h.process (rest, liveBlock);
        for (size_t c = 0; c < 2; ++c)
            head[c].insert (head[c].end(), rest[c].begin(), rest[c].end());
        return head;
    };

    const auto expected = playMovingThen (*untouched, [] (Lv2Host&) {});
    const auto actual = playMovingThen (*restoring, [] (Lv2Host& h)
                                        {
                                            auto* active = h.saveState();
                                            h.restoreState (active);
                                            lilv_state_free (active); });

    for (size_t c = 0; c < 2; ++c)
        for (size_t i = 0; i < expected[c].size(); ++i)
            ASSERT_EQ (actual[c][i], expected[c][i]) << "channel " << c << " sample " << i;
}

// A project or shared preset whose state string declares an impossible size must not
// take the host down: the plug-in keeps the state it had.
TEST (Lv2PluginState, IgnoresAStateStringWithAnImpossibleSize)
{
    auto hostPtr = hostWithASetting();
    ASSERT_NE (hostPtr, nullptr);
    auto& host = *hostPtr;
    const auto text = savedStateText (host);
    ASSERT_FALSE (text.empty());

    // The state string is the one quoted literal of the saved state: "count.characters".
    const auto open = text.find ('"', text.find ("StateString"));
    const auto close = text.find ('"', open + 1);
    ASSERT_NE (open, std::string::npos);
    ASSERT_NE (close, std::string::npos);
    const auto original = text.substr (open + 1, close - open - 1);
    ASSERT_TRUE (original.size() > 2 && std::isdigit ((unsigned char) original[0]) && original.find ('.') != std::string::npos)
        << text;

    for (const char* forged : { "-1.A", "2000000000.A", "99999999999999999999.A", "12.AB", ".A" })
    {
        auto* crafted = host.stateFromText (text.substr (0, open + 1) + forged + text.substr (close));
        ASSERT_NE (crafted, nullptr) << forged;
        host.restoreState (crafted);
        lilv_state_free (crafted);
        EXPECT_EQ (savedStateText (host), text) << forged;
    }
}

// The plug-in reads at most 4 MiB of state. A longer string is refused before it is
// decoded: a 100 MB one once held the host's restore thread for seconds. Decoding always
// answers success, so a refusal shows that no decode happened.
TEST (Lv2PluginState, RefusesStateStringsBeyondTheStateLimitBeforeDecodingThem)
{
    auto hostPtr = hostWithASetting();
    ASSERT_NE (hostPtr, nullptr);
    auto& host = *hostPtr;
    const auto text = savedStateText (host);
    ASSERT_FALSE (text.empty());

    constexpr size_t limit = 4 * 1024 * 1024;
    const auto encoded = [] (size_t count, size_t characters)
    { return std::to_string (count) + "." + std::string (characters, 'A'); };
    const auto charactersFor = [] (size_t bytes)
    { return (bytes * 8 + 5) / 6; };

    struct Case
    {
        const char* name;
        std::string value;
        LV2_State_Status status;
    };
    const Case cases[] = {
        { "100 MB declaring its full size", encoded (75'000'000, 100'000'000), LV2_STATE_ERR_UNKNOWN },
        { "one byte over the limit", encoded (limit + 1, charactersFor (limit + 1)), LV2_STATE_ERR_UNKNOWN },
        { "a small count before too many characters", encoded (3, charactersFor (limit) + 10), LV2_STATE_ERR_UNKNOWN },
        { "the limit itself", encoded (limit, charactersFor (limit)), LV2_STATE_SUCCESS },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (host.restoreStringProperty (pluginUri + ":StateString", c.value), c.status) << c.name;
        EXPECT_EQ (savedStateText (host), text) << c.name;
    }
}

// Renders 9600 samples of the sine with the given settings in a fresh instance.
std::vector<std::vector<float>> renderWith (const std::vector<std::pair<const char*, float>>& settings)
{
    auto host = startedHost (48000.0, 480);
    if (host == nullptr)
        return {};
    for (const auto& [id, value] : settings)
        host->setParameter (param (id), value);
    auto audio = sineStereo (9600);
    host->process (audio, 480);
    return audio;
}

TEST (Lv2PluginChain, LimiterPolarityAndDelayWorkEndToEnd)
{
    const int settled = 4800; // well past every 0.03 s ramp

    for (float mode : { 1.0f, 2.0f })
    {
        const auto limited = renderWith ({ { "inputGain", 30.0f }, { "outputGain", 30.0f }, { "limiterButton", mode } });
        ASSERT_FALSE (limited.empty());
        EXPECT_LE (peak (limited, settled), 0.99965465f) << "limiter mode " << mode;
        EXPECT_GT (peak (limited, settled), 0.5f) << "limiter mode " << mode;
    }

    const auto upright = renderWith ({});
    const auto flipped = renderWith ({ { "wetPolarity", 1.0f } });
    const auto delayed = renderWith ({ { "msDelayForPhase", 1.0f } }); // 48 samples at 48 kHz
    ASSERT_FALSE (upright.empty() || flipped.empty() || delayed.empty());

    for (size_t c = 0; c < 2; ++c)
        for (size_t i = settled; i < upright[c].size(); ++i)
        {
            ASSERT_NEAR (flipped[c][i], -upright[c][i], 1e-6f) << "channel " << c << " sample " << i;
            ASSERT_NEAR (delayed[c][i], upright[c][i - 48], 1e-5f) << "channel " << c << " sample " << i;
        }
}

// The plug-in's own state string inside a saved LV2 state: the one quoted literal after "StateString".
std::string stateStringIn (const std::string& stateText, size_t* open = nullptr, size_t* close = nullptr)
{
    const auto first = stateText.find ('"', stateText.find ("StateString"));
    const auto last = stateText.find ('"', first + 1);
    if (open != nullptr)
        *open = first;
    if (close != nullptr)
        *close = last;
    return first == std::string::npos || last == std::string::npos ? std::string() : stateText.substr (first + 1, last - first - 1);
}

std::string savedHostXml (Lv2Host& host)
{
    auto* state = host.saveState();
    const auto text = state != nullptr ? host.stateText (state) : std::string();
    lilv_state_free (state);
    return juceStateText::unwrapXml (juceStateText::decode (stateStringIn (text)));
}

std::string slotText (const char* mix)
{
    return juceStateText::encode (juceStateText::wrapXml (
        std::string ("<TALVEParamsV1 filterOffSentinelsVersion=\"1\"><PARAM id=\"globalMix\" value=\"") + mix
        + "\"/></TALVEParamsV1>"));
}

bool hasAttribute (const std::string& xml, const std::string& nameAndValue)
{
    return xml.find (" " + nameAndValue) != std::string::npos;
}

//==============================================================================
// A level setting automated with a new value every block, as a DAW's automation lane
// sends it, and the limiter switched from "Safe" to "Off" part way: the limiter lets
// go within 0.1 s of the switch (its hold of at most 0.06 s, then its 0.023 s fade),
// after which the output is that of an instance that had it off all along.
TEST (Lv2PluginChain, LimiterLetsGoOfALevelAutomatedEveryBlockSoonAfterOff)
{
    struct Lane
    {
        const char* id;
        float centre, depth;
        Settings settings;
    };
    const Lane lanes[] = {
        { "outputGain", 9.0f, 3.0f, {} },
        { "talveDrive", 5.0f, 3.0f, { { "outputGain", 12.0f } } },
        { "hpfHz", 150.0f, 100.0f, { { "outputGain", 12.0f } } },
    };
    constexpr double switchSeconds = 1.0, letGoSeconds = 0.1, totalSeconds = 1.4;

    for (const auto& lane : lanes)
        for (double rate : { 44100.0, 96000.0 })
            for (int block : { 64, 512, 4096 })
            {
                const auto switchAt = (int) (switchSeconds * rate) / block * block;
                const auto total = (int) (totalSeconds * rate);

                // The lane moves at 0.5 Hz and is at its steepest at the switch.
                auto play = [&] (bool limitedUntilTheSwitch)
                {
                    auto host = startedHost (rate, block);
                    std::vector<std::vector<float>> out (2, std::vector<float> ((size_t) total));
                    if (host == nullptr)
                        return out;

                    for (const auto& [id, value] : lane.settings)
                        host->setParameter (param (id), value);
                    host->setParameter (param ("limiterButton"), limitedUntilTheSwitch ? 1.0f : 0.0f);

                    for (int start = 0; start < total; start += block)
                    {
                        const auto length = std::min (block, total - start);
                        const auto t = (double) start / rate;
                        host->setParameter (param (lane.id), lane.centre + lane.depth * (float) std::sin (M_PI * t));
                        if (start == switchAt)
                            host->setParameter (param ("limiterButton"), 0.0f);

                        std::vector<std::vector<float>> audio (2, std::vector<float> ((size_t) length));
                        for (int i = 0; i < length; ++i)
                            audio[0][(size_t) i] = audio[1][(size_t) i] = 0.5f * (float) std::sin (2.0 * M_PI * 220.0 * (start + i) / rate);
                        host->process (audio, block);
                        for (size_t c = 0; c < 2; ++c)
                            std::copy (audio[c].begin(), audio[c].end(), out[c].begin() + start);
                    }
                    return out;
                };

                const auto switched = play (true), open = play (false);
                const auto letGoAt = switchAt + (int) (letGoSeconds * rate);
                const auto where = std::string (lane.id) + " at " + std::to_string ((int) rate) + " Hz, blocks of " + std::to_string (block);

                float limitedPeak = 0.0f, largestDifference = 0.0f;
                for (size_t c = 0; c < 2; ++c)
                {
                    for (int i = switchAt / 2; i < switchAt; ++i)
                        limitedPeak = std::max (limitedPeak, std::abs (switched[c][(size_t) i]));
                    for (int i = letGoAt; i < total; ++i)
                        largestDifference = std::max (largestDifference, std::abs (switched[c][(size_t) i] - open[c][(size_t) i]));
                }
                EXPECT_LE (limitedPeak, 0.99965465f) << where;
                EXPECT_GT (peak (open, letGoAt), 1.2f) << where;
                EXPECT_LE (largestDifference, 1.0e-4f) << where;
            }
}

// A project saved with A active and only the waiting B changed: each slot's changed
// flag must come back under its own name, save after save.
TEST (Lv2PluginState, TheWaitingSlotKeepsItsChangedFlagThroughSaveAndRestore)
{
    auto firstHost = startedHost(), secondHost = startedHost();
    ASSERT_TRUE (firstHost && secondHost);

    const std::string project = "<TALVEStateV1 isStateA=\"1\" slotPresetA=\"User/A\" slotPresetB=\"User/B\" slotDirtyA=\"0\" slotDirtyB=\"1\" "
                                "slotHasBaselineA=\"0\" slotHasBaselineB=\"1\" slotBaselineB01=\"0,0,0,0,0,0,0,0,0,0,0,0,0\"><STATE_A>"
                                + slotText ("50") + "</STATE_A><STATE_B>" + slotText ("20") + "</STATE_B></TALVEStateV1>";

    auto* fresh = firstHost->saveState();
    ASSERT_NE (fresh, nullptr);
    const auto freshText = firstHost->stateText (fresh);
    lilv_state_free (fresh);
    size_t open = 0, close = 0;
    ASSERT_FALSE (stateStringIn (freshText, &open, &close).empty()) << freshText;

    auto* crafted = firstHost->stateFromText (freshText.substr (0, open + 1)
                                              + juceStateText::encode (juceStateText::wrapXml (project))
                                              + freshText.substr (close));
    ASSERT_NE (crafted, nullptr);
    firstHost->restoreState (crafted);
    lilv_state_free (crafted);

    const auto saved = savedHostXml (*firstHost);
    EXPECT_TRUE (hasAttribute (saved, "isStateA=\"1\"")) << saved;
    EXPECT_TRUE (hasAttribute (saved, "slotDirtyA=\"0\"")) << saved;
    EXPECT_TRUE (hasAttribute (saved, "slotDirtyB=\"1\"")) << saved;
    EXPECT_TRUE (hasAttribute (saved, "slotPresetB=\"User/B\"")) << saved;

    // A second instance restores what the first saved, and saves the same flags again.
    auto* state = firstHost->saveState();
    ASSERT_NE (state, nullptr);
    secondHost->restoreState (state);
    lilv_state_free (state);
    const auto resaved = savedHostXml (*secondHost);
    EXPECT_TRUE (hasAttribute (resaved, "slotDirtyA=\"0\"")) << resaved;
    EXPECT_TRUE (hasAttribute (resaved, "slotDirtyB=\"1\"")) << resaved;
}

//==============================================================================
// A host keeps its own guess for a parameter it has not seen change (generic sliders at
// 0 where the mix is 100 %): the plug-in tells it every value when it starts, after each
// restore and when asked.
using Values = std::map<std::string, float>;

// What the plug-in wrote in one block of silence, with what the host queued for it.
Lv2Host::Output outputOfOneBlock (Lv2Host& host)
{
    for (int c = 0; c < 2; ++c)
        std::fill_n (host.inputChannel (c), liveBlock, 0.0f);
    host.writePendingMessages();
    host.run (liveBlock);
    return host.output();
}

// The values among the messages, by parameter ID.
Values valuesIn (const std::vector<Lv2Host::OutputMessage>& messages)
{
    Values values;
    for (const auto& message : messages)
        if (message.type == LV2_PATCH__Set && message.property.rfind (pluginUri + ":", 0) == 0)
            values[message.property.substr (pluginUri.size() + 1)] = message.value;
    return values;
}

// The values the plug-in sent in one block of silence, by parameter ID.
Values valuesSentInOneBlock (Lv2Host& host)
{
    return valuesIn (outputOfOneBlock (host).messages);
}

void expectValues (const Values& actual, const Values& expected, const char* when)
{
    ASSERT_EQ (actual.size(), expected.size()) << when;
    for (const auto& [id, value] : expected)
    {
        const auto found = actual.find (id);
        ASSERT_NE (found, actual.end()) << id << ", " << when;
        EXPECT_NEAR (found->second, value, 0.001f * std::max (1.0f, std::abs (value))) << id << ", " << when;
    }
}

Values defaultValues (Lv2Host& host)
{
    Values values;
    for (const auto& p : host.parameters())
        values[p.uri.substr (pluginUri.size() + 1)] = p.defaultValue;
    return values;
}

TEST (Lv2PluginParameters, TellsTheHostEveryValueAtStartAfterARestoreAndWhenAsked)
{
    auto hostPtr = startedHost (liveRate, liveBlock);
    ASSERT_NE (hostPtr, nullptr);
    auto& host = *hostPtr;

    auto expected = defaultValues (host);
    ASSERT_EQ (expected.size(), 14u);

    expectValues (valuesSentInOneBlock (host), expected, "after instantiate");
    EXPECT_TRUE (valuesSentInOneBlock (host).empty()) << "nothing changed since";

    const Settings settings { { "talveDrive", 7.5f }, { "globalMix", 40.0f }, { "lpfHz", 5000.0f } };
    const auto saved = savedStateWith (settings);
    ASSERT_TRUE (saved);
    for (const auto& [id, value] : settings)
        expected[id] = value;
    host.restoreState (saved->get());
    expectValues (valuesSentInOneBlock (host), expected, "after a restore");

    host.requestParameter();
    expectValues (valuesSentInOneBlock (host), expected, "asked for all");
    host.requestParameter (param ("globalMix"));
    expectValues (valuesSentInOneBlock (host), { { "globalMix", 40.0f } }, "asked for the mix");

    // Requests it cannot answer are ignored.
    const auto getWith = [&host] (LV2_URID key, std::function<void (LV2_Atom_Forge&)> value)
    {
        return [&host, key, value] (LV2_Atom_Forge& forge)
        {
            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_object (&forge, &object, 0, host.map (LV2_PATCH__Get));
            lv2_atom_forge_key (&forge, key);
            value (forge);
            lv2_atom_forge_pop (&forge, &object);
        };
    };
    const auto urid = [&host] (const std::string& uri)
    { return [id = host.map (uri)] (LV2_Atom_Forge& forge)
      { lv2_atom_forge_urid (&forge, id); }; };

    const std::pair<const char*, std::function<void (LV2_Atom_Forge&)>> unanswerable[] = {
        { "an unknown property", getWith (host.map (LV2_PATCH__property), urid (param ("noSuchParameter"))) },
        { "a property that is a number", getWith (host.map (LV2_PATCH__property), [] (LV2_Atom_Forge& forge)
                                                  { lv2_atom_forge_int (&forge, 3); }) },
        { "another plug-in's subject", getWith (host.map (LV2_PATCH__subject), urid ("urn:example:other")) },
    };
    for (const auto& [name, write] : unanswerable)
    {
        host.queueEvent (write);
        EXPECT_TRUE (valuesSentInOneBlock (host).empty()) << name;
    }
}

// A host may send a value that is no number, or an infinity, for any parameter. It is
// ignored: every parameter keeps its value, and the state saved after it brings every value
// back in a fresh instance. A NaN used to stay in the parameter, the state saved after it
// held "nan", and the next load refused the whole slot, the user's settings with it.
TEST (Lv2PluginParameters, IgnoresValuesThatAreNoFiniteNumberAndTheStateSavedAfterRestoresEveryValue)
{
    const Settings settings { { "outputGain", 12.0f }, { "talveDrive", 8.0f }, { "talveSwitch", 1.0f }, { "limiterButton", 2.0f }, { "hpfHz", 120.0f }, { "lpfHz", 5000.0f }, { "wetPolarity", 1.0f }, { "msDelayForPhase", 2.5f }, { "globalMix", 40.0f } };

    for (const auto bad : { std::nanf (""), INFINITY, -INFINITY })
    {
        const auto name = "a value of " + std::to_string (bad);
        auto hostPtr = startedHost (liveRate, liveBlock), freshPtr = startedHost (liveRate, liveBlock);
        ASSERT_TRUE (hostPtr && freshPtr);
        auto& host = *hostPtr;

        auto expected = defaultValues (host);
        for (const auto& [id, value] : settings)
        {
            host.setParameter (param (id), value);
            expected[id] = value;
        }
        valuesSentInOneBlock (host);

        for (const auto& [id, value] : expected)
            host.setParameter (pluginUri + ":" + id, bad);
        valuesSentInOneBlock (host);
        host.requestParameter();
        expectValues (valuesSentInOneBlock (host), expected, (name + ", asked after it").c_str());

        auto* saved = host.saveState();
        ASSERT_NE (saved, nullptr);
        freshPtr->restoreState (saved);
        lilv_state_free (saved);
        expectValues (valuesSentInOneBlock (*freshPtr), expected, (name + ", restored in a fresh instance").c_str());
    }
}

//==============================================================================
// TALVE takes no MIDI and makes none. MIDI a host sends on the atom input is not read and
// none comes out, wherever its frames lie and however many there are: such events were
// copied into the block's MIDI buffer, growing it on the audio thread, and written back to
// the output at the frames the host gave.
TEST (Lv2PluginMidi, NoMidiSentToThePluginComesOut)
{
    struct Case
    {
        const char* name;
        std::vector<int64_t> frames;
    };
    const Case cases[] = {
        { "a note at the block's start", { 0 } },
        { "notes before, at and far past the block's end", { -5, liveBlock - 1, liveBlock, 1000000000 } },
        { "10 000 notes in one block", std::vector<int64_t> (10000, 7) },
    };

    auto hostPtr = startedHost (liveRate, liveBlock);
    ASSERT_NE (hostPtr, nullptr);
    auto& host = *hostPtr;
    valuesSentInOneBlock (host); // the values sent at start

    const auto midiType = host.map (LV2_MIDI__MidiEvent);
    for (const auto& c : cases)
    {
        for (const auto frames : c.frames)
            host.queueEvent ([midiType] (LV2_Atom_Forge& forge)
                             {
                                 const uint8_t noteOn[] { 0x90, 0x40, 0x7f };
                                 lv2_atom_forge_atom (&forge, sizeof (noteOn), midiType);
                                 lv2_atom_forge_write (&forge, noteOn, sizeof (noteOn)); },
                             frames);

        const auto output = outputOfOneBlock (host);
        EXPECT_EQ (output.fault, "") << c.name;
        EXPECT_TRUE (output.messages.empty()) << c.name << ": " << output.messages.size() << " events, the first a "
                                              << output.messages.front().type << " at frame "
                                              << output.messages.front().frames;
    }
}

//==============================================================================
// Whatever atoms a host sends, run() returns and reads nothing outside their declared
// sizes. The library's object walk steps in 32 bits, so a property sized near 2^32 sent
// it round the same property for ever; an object or event cut short had what lay after
// it read as its own.
struct OddAtom
{
    const char* name;
    std::function<void (Lv2Host&, LV2_Atom_Forge&)> write;
};

void writeProperty (Lv2Host& host, LV2_Atom_Forge& forge, const char* key, float value)
{
    lv2_atom_forge_key (&forge, host.map (key));
    lv2_atom_forge_float (&forge, value);
}

// An object of the given type whose last property declares `size` bytes and holds none.
// A patch:Set in it would move the drive to 7.5, were it read.
OddAtom withHugeProperty (const char* name, const char* type, uint32_t size)
{
    return { name, [type, size] (Lv2Host& host, LV2_Atom_Forge& forge)
             {
                 LV2_Atom_Forge_Frame frame;
                 lv2_atom_forge_object (&forge, &frame, 0, host.map (type));
                 if (std::string (type) == LV2_PATCH__Set)
                 {
                     lv2_atom_forge_key (&forge, host.map (LV2_PATCH__property));
                     lv2_atom_forge_urid (&forge, host.map (param ("talveDrive")));
                     writeProperty (host, forge, LV2_PATCH__value, 7.5f);
                 }
                 if (std::string (type) == LV2_TIME__Position)
                     writeProperty (host, forge, LV2_TIME__beatsPerMinute, 120.0f);
                 const LV2_Atom_Property_Body huge { host.map ("urn:talve:test#odd"), 0, { size, host.map (LV2_ATOM__Int) } };
                 lv2_atom_forge_raw (&forge, &huge, sizeof (huge));
                 lv2_atom_forge_pop (&forge, &frame);
             } };
}

// Ends the sequence being written `bytes` earlier, leaving what was written there after it.
void cutSequence (LV2_Atom_Forge& forge, uint32_t bytes)
{
    lv2_atom_forge_deref (&forge, forge.stack->ref)->size -= bytes;
}

const OddAtom oddAtoms[] = {
    withHugeProperty ("GetWithAPropertySized0xFFFFFFF0", LV2_PATCH__Get, 0xFFFFFFF0u),
    withHugeProperty ("GetWithAPropertySized0xFFFFFFE9", LV2_PATCH__Get, 0xFFFFFFE9u),
    withHugeProperty ("SetWithAPropertySized0xFFFFFFF0", LV2_PATCH__Set, 0xFFFFFFF0u),
    withHugeProperty ("SetWithAPropertySized0xFFFFFFE9", LV2_PATCH__Set, 0xFFFFFFE9u),
    withHugeProperty ("PositionWithAPropertySized0xFFFFFFF0", LV2_TIME__Position, 0xFFFFFFF0u),
    // An object of size 0, last, with a patch:Get's id and type after the sequence.
    { "EmptyObjectAsTheLastEvent", [] (Lv2Host& host, LV2_Atom_Forge& forge)
      {
          lv2_atom_forge_atom (&forge, 0, host.map (LV2_ATOM__Object));
          const LV2_Atom_Object_Body get { 0, host.map (LV2_PATCH__Get) };
          lv2_atom_forge_raw (&forge, &get, sizeof (get));
          cutSequence (forge, sizeof (get));
      } },
    // A patch:Set of the drive whose value's body lies past its object and its sequence.
    { "SetWhoseValueRunsPastItsObject", [] (Lv2Host& host, LV2_Atom_Forge& forge)
      {
          LV2_Atom_Forge_Frame frame;
          auto* object = lv2_atom_forge_deref (&forge, lv2_atom_forge_object (&forge, &frame, 0, host.map (LV2_PATCH__Set)));
          lv2_atom_forge_key (&forge, host.map (LV2_PATCH__property));
          lv2_atom_forge_urid (&forge, host.map (param ("talveDrive")));
          writeProperty (host, forge, LV2_PATCH__value, 7.5f);
          lv2_atom_forge_pop (&forge, &frame);
          object->size -= sizeof (float);
          cutSequence (forge, 8); // the value's body and its padding
      } },
    // A patch:Get of the drive whose event claims more than is left of the sequence.
    { "GetThatRunsPastItsSequence", [] (Lv2Host& host, LV2_Atom_Forge& forge)
      {
          LV2_Atom_Forge_Frame frame;
          lv2_atom_forge_object (&forge, &frame, 0, host.map (LV2_PATCH__Get));
          lv2_atom_forge_key (&forge, host.map (LV2_PATCH__property));
          lv2_atom_forge_urid (&forge, host.map (param ("talveDrive")));
          lv2_atom_forge_pop (&forge, &frame);
          cutSequence (forge, 24); // the whole property
      } },
};

void PrintTo (const OddAtom& atom, std::ostream* os) { *os << atom.name; }

struct Lv2OddAtoms : ::testing::TestWithParam<OddAtom>
{
};

TEST_P (Lv2OddAtoms, AreIgnoredAndTheNextGetIsAnswered)
{
    auto host = startedHost (liveRate, liveBlock);
    ASSERT_NE (host, nullptr);
    const auto defaults = defaultValues (*host);
    valuesSentInOneBlock (*host); // the values sent at start

    const Watchdog watchdog (std::chrono::seconds (20), std::string ("run() after ") + GetParam().name);
    const auto& write = GetParam().write;
    host->queueEvent ([&host, &write] (LV2_Atom_Forge& forge)
                      { write (*host, forge); });
    EXPECT_TRUE (valuesSentInOneBlock (*host).empty()) << "the block with it";

    host->requestParameter();
    expectValues (valuesSentInOneBlock (*host), defaults, "asked for all after it");
}

INSTANTIATE_TEST_SUITE_P (Lv2PluginParameters, Lv2OddAtoms, ::testing::ValuesIn (oddAtoms),
                          [] (const auto& info)
                          { return std::string (info.param.name); });

//==============================================================================
// A host that ignores the output's minimum size may give less room than the 14 values
// take. Each block holds whole events within the room given, and what does not fit goes
// out in the blocks after. A patch:Set takes 72 bytes and the sequence's header 16, so
// below 88 bytes none goes out until the host gives more room.
struct SmallOutput
{
    uint32_t capacity;
    int blocksForAll; // 0: none fits
};

void PrintTo (const SmallOutput& output, std::ostream* os) { *os << output.capacity << " bytes"; }

struct Lv2SmallOutput : ::testing::TestWithParam<SmallOutput>
{
};

TEST_P (Lv2SmallOutput, HoldsWholeEventsWithinItAndLosesNoValue)
{
    const auto [capacity, blocksForAll] = GetParam();
    auto host = startedHost (liveRate, liveBlock);
    ASSERT_NE (host, nullptr);
    const auto defaults = defaultValues (*host);
    host->setOutputCapacity (capacity);

    Values received;
    const auto runBlock = [&host, &received] (const std::string& when)
    {
        const auto output = outputOfOneBlock (*host);
        EXPECT_EQ (output.fault, "") << when;
        for (const auto& message : output.messages)
        {
            if (message.type != LV2_PATCH__Set)
                continue;
            const auto id = message.property.substr (pluginUri.size() + 1);
            EXPECT_EQ (received.count (id), 0u) << id << " sent twice, " << when;
            received[id] = message.value;
        }
    };

    const Watchdog watchdog (std::chrono::seconds (20), "blocks with a small output");
    for (int block = 0; block < (blocksForAll > 0 ? blocksForAll : 3); ++block)
        runBlock ("block " + std::to_string (block));

    if (blocksForAll == 0)
    {
        EXPECT_TRUE (received.empty()) << "no room for one";
        host->setOutputCapacity (Lv2Host::wholeOutput);
        runBlock ("the first block with room");
    }
    expectValues (received, defaults, "at the end");
}

INSTANTIATE_TEST_SUITE_P (Lv2PluginParameters, Lv2SmallOutput,
                          ::testing::Values (SmallOutput { 0, 0 }, SmallOutput { 16, 0 }, SmallOutput { 40, 0 },
                                             SmallOutput { 100, 14 }, SmallOutput { 600, 2 }, SmallOutput { 1000, 2 },
                                             SmallOutput { 1024, 1 }),
                          [] (const auto& info)
                          { return "Capacity" + std::to_string (info.param.capacity); });

// With room for one value a block, a host that asks for the first parameter's value in
// every block still gets every value within 14 blocks: each block's writing starts where the
// last one ran out of room, so the value asked for again cannot go out first every time
// while the others wait for good.
TEST (Lv2PluginParameters, AValueAskedForInEveryBlockKeepsNoOtherWaitingWhileRoomIsShort)
{
    auto host = startedHost (liveRate, liveBlock);
    ASSERT_NE (host, nullptr);
    const auto defaults = defaultValues (*host);
    host->setOutputCapacity (100);

    Values received;
    for (int block = 0; block < 14; ++block)
    {
        host->requestParameter (param ("bypassOn"));
        const auto output = outputOfOneBlock (*host);
        EXPECT_EQ (output.fault, "") << "block " << block;
        for (const auto& [id, value] : valuesIn (output.messages))
            received[id] = value;
    }
    expectValues (received, defaults, "after 14 blocks");
}
} // namespace
