// CPU time per stereo frame at 48 kHz of TALVE and two other makers' saturation
// plug-ins, all loaded as LV2 through lilv as a host loads them, in blocks of 64
// and 512 frames. The plug-ins take turns over several rounds so that a busy
// machine slows all of them alike; the table gives the minimum and the median
// over the rounds and their ratios to Calf's Saturator. Only ratios from one run
// compare. Prints figures and judges nothing.

#include "Lv2Host.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int rounds = 12;
constexpr int framesPerTurn = 96000; // 2 s of audio per plug-in and round
constexpr int warmUpFrames = 48000;
constexpr const char* systemLv2Folder = "/usr/lib/lv2";

const std::string talveUri = "urn:zuvrik:talve";
const std::string calfSaturatorUri = "http://calf.sourceforge.net/plugins/Saturator";
const std::string mdaOverdriveUri = "http://drobilla.net/plugins/mda/Overdrive";

std::string talveParameter (const char* id) { return talveUri + ":" + id; }

double threadCpuNanoseconds()
{
    timespec t {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &t);
    return (double) t.tv_sec * 1.0e9 + (double) t.tv_nsec;
}

// What two back-to-back clock reads measure (the median of many): the clock's own share of
// every timed block, which is subtracted.
double clockReadCost()
{
    std::vector<double> costs (10001);
    for (auto& c : costs)
    {
        const auto a = threadCpuNanoseconds();
        c = threadCpuNanoseconds() - a;
    }
    std::nth_element (costs.begin(), costs.begin() + (long) costs.size() / 2, costs.end());
    return costs[costs.size() / 2];
}

struct Setting
{
    const char* name;
    std::string uri;
    std::vector<std::pair<std::string, float>> controls;   // port symbol, value
    std::vector<std::pair<std::string, float>> parameters; // patch:Set property, value
    bool flipPlacementEveryBlock = false;
};

std::vector<Setting> settings()
{
    return {
        { "TALVE defaults", talveUri, {}, {} },
        { "TALVE \"TALVENE\", drive 10, HPF 80 Hz, LPF 12 kHz, limiter Safe",
          talveUri,
          {},
          { { talveParameter ("talveSwitch"), 1.0f },
            { talveParameter ("talveDrive"), 10.0f },
            { talveParameter ("hpfHz"), 80.0f },
            { talveParameter ("lpfHz"), 12000.0f },
            { talveParameter ("limiterButton"), 1.0f } } },
        { "TALVE placement flipped every block", talveUri, {}, {}, true },
        { "TALVE bypass on", talveUri, {}, { { talveParameter ("bypassOn"), 1.0f } } },
        { "Calf Saturator, drive 8, mix 1", calfSaturatorUri, { { "drive", 8.0f }, { "mix", 1.0f } }, {} },
        { "mda Overdrive, defaults", mdaOverdriveUri, {}, {} },
    };
}

// Uniform noise at -6 dBFS, the same for every plug-in.
std::vector<std::vector<float>> noise()
{
    std::mt19937 random (42);
    std::uniform_real_distribution<float> uniform (-0.5f, 0.5f);
    std::vector<std::vector<float>> audio (2, std::vector<float> ((size_t) sampleRate));
    for (auto& channel : audio)
        for (auto& s : channel)
            s = uniform (random);
    return audio;
}

class Contestant
{
public:
    Contestant (const Setting& s, int block, const std::vector<std::vector<float>>& source)
        : setting (s), blockSize (block), input (source), host (std::make_unique<Lv2Host> (s.uri))
    {
        if (! host->isLoaded() || ! host->instantiate (sampleRate, blockSize))
        {
            host.reset();
            return;
        }

        for (const auto& [symbol, value] : setting.controls)
            if (! host->setControl (symbol, value))
                std::fprintf (stderr, "%s has no control port \"%s\"\n", setting.uri.c_str(), symbol.c_str());
        for (const auto& [uri, value] : setting.parameters)
            host->setParameter (uri, value);

        host->activate();
        render (warmUpFrames, 0.0);
    }

    bool isLoaded() const { return host != nullptr; }
    std::string library() const { return host != nullptr ? host->libraryPath() : std::string(); }

    // Renders `frames` frames and returns the CPU nanoseconds per frame spent in the plug-in's run.
    double render (int frames, double clockCost)
    {
        double spent = 0.0;
        for (int done = 0; done < frames; done += blockSize)
        {
            if (position + blockSize > (int) input[0].size())
                position = 0;
            for (int c = 0; c < 2; ++c)
                std::copy_n (input[(size_t) c].begin() + position, blockSize, host->inputChannel (c));
            position += blockSize;

            if (setting.flipPlacementEveryBlock)
            {
                post = ! post;
                host->setParameter (talveParameter ("filterButton"), post ? 1.0f : 0.0f);
            }
            host->writePendingMessages();

            const auto start = threadCpuNanoseconds();
            host->run (blockSize);
            spent += threadCpuNanoseconds() - start - clockCost;
        }
        return spent / frames;
    }

    const Setting& setting;
    const int blockSize;
    std::vector<double> results;

private:
    const std::vector<std::vector<float>>& input;
    std::unique_ptr<Lv2Host> host;
    int position = 0;
    bool post = false;
};

double minimumOf (std::vector<double> v) { return *std::min_element (v.begin(), v.end()); }

double medianOf (std::vector<double> v)
{
    std::sort (v.begin(), v.end());
    const auto n = v.size();
    return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

void useTemporaryHome()
{
    // TALVE installs its factory presets below HOME: keep the user's folder out of it.
    char pattern[] = "/tmp/talve-bench-home-XXXXXX";
    if (auto* dir = mkdtemp (pattern))
        setenv ("HOME", dir, 1);
}
} // namespace

// An optional argument keeps only the settings whose name contains it (Calf's
// Saturator always runs, as the yardstick), for profiling one setting.
int main (int argc, char** argv)
{
    // Only the system's plug-ins and this build's TALVE: never a stale copy in ~/.lv2.
    const auto searchPath = std::string (systemLv2Folder) + ":" + TALVE_LV2_FOLDER;
    setenv ("LV2_PATH", searchPath.c_str(), 1);
    useTemporaryHome();

    const auto source = noise();
    auto all = settings();
    if (argc > 1)
    {
        const std::string wanted = argv[1];
        all.erase (std::remove_if (all.begin(), all.end(),
                                   [&] (const Setting& s)
                                   { return s.uri != calfSaturatorUri && std::string (s.name).find (wanted) == std::string::npos; }),
                   all.end());
    }
    const int blockSizes[] = { 64, 512 };

    std::vector<std::unique_ptr<Contestant>> contestants;
    for (auto block : blockSizes)
        for (const auto& s : all)
        {
            auto c = std::make_unique<Contestant> (s, block, source);
            if (! c->isLoaded())
            {
                std::fprintf (stderr, "%s could not be loaded from %s (install its package with scripts/setup.sh)\n",
                              s.uri.c_str(), searchPath.c_str());
                return 1;
            }
            contestants.push_back (std::move (c));
        }

    std::printf ("LV2_PATH=%s\n", searchPath.c_str());
    for (size_t i = 0; i < all.size(); ++i)
        std::printf ("  %-64s %s\n", all[i].name, contestants[i]->library().c_str());

    // The plug-ins take turns, each round starting one further along. The clock's
    // cost is measured again every round, as the machine's load moves it.
    std::vector<double> clockCosts;
    for (int round = 0; round < rounds; ++round)
    {
        clockCosts.push_back (clockReadCost());
        for (size_t k = 0; k < contestants.size(); ++k)
        {
            auto& c = *contestants[(k + (size_t) round) % contestants.size()];
            c.results.push_back (c.render (framesPerTurn, clockCosts.back()));
        }
    }

    std::printf ("\nTwo back-to-back reads of the thread's CPU clock measure %.0f ns (%.0f to %.0f over the rounds);\n"
                 "that is subtracted from every timed block.\n",
                 medianOf (clockCosts), minimumOf (clockCosts), *std::max_element (clockCosts.begin(), clockCosts.end()));
    std::printf ("Noise at -6 dBFS, %.0f Hz stereo, %d rounds of %d frames per plug-in, plug-ins in turn.\n\n",
                 sampleRate, rounds, framesPerTurn);

    std::printf ("| plug-in and setting | block | min ns/frame | median ns/frame | min ratio | median ratio |\n");
    std::printf ("|---|---|---|---|---|---|\n");
    for (auto block : blockSizes)
    {
        const Contestant* calf = nullptr;
        for (const auto& c : contestants)
            if (c->blockSize == block && c->setting.uri == calfSaturatorUri)
                calf = c.get();

        for (const auto& c : contestants)
        {
            if (c->blockSize != block)
                continue;
            const auto min = minimumOf (c->results), median = medianOf (c->results);
            std::printf ("| %s | %d | %.1f | %.1f | %.2f | %.2f |\n", c->setting.name, block, min, median,
                         min / minimumOf (calf->results), median / medianOf (calf->results));
        }
    }
    std::printf ("\nRatios are to Calf's Saturator at the same block size.\n");
    return 0;
}
