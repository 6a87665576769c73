// The LV2 client's run() on the host's audio thread, through lilv, with the allocator
// counted. A program of its own: the plug-in brings its own copy of its code.

#include "Lv2Host.h"
#include "realtime/AllocationCounter.h"

#include <gtest/gtest.h>
#include <lv2/midi/midi.h>

#include <algorithm>
#include <string>

namespace
{
const std::string pluginUri = "urn:zuvrik:talve";
constexpr int block = 256;

void runSilence (Lv2Host& host)
{
    for (int c = 0; c < 2; ++c)
        std::fill_n (host.inputChannel (c), block, 0.0f);
    host.writePendingMessages();
    host.run (block);
}

// TALVE takes no MIDI: 10 000 events a host sends in one block are skipped, not copied into
// the block's MIDI buffer, which grew on the audio thread to hold them.
TEST (Lv2RunRealtime, AllocatesNothingForTheMidiAHostSends)
{
    Lv2Host host (TALVE_LV2_BUNDLE, pluginUri);
    ASSERT_TRUE (host.isLoaded());
    ASSERT_TRUE (host.instantiate (48000.0, block));
    host.activate();
    runSilence (host);

    const auto midiType = host.map (LV2_MIDI__MidiEvent);
    for (int i = 0; i < 10000; ++i)
        host.queueEvent ([midiType] (LV2_Atom_Forge& forge)
                         {
                             const uint8_t noteOn[] { 0x90, 0x40, 0x7f };
                             lv2_atom_forge_atom (&forge, sizeof (noteOn), midiType);
                             lv2_atom_forge_write (&forge, noteOn, sizeof (noteOn)); },
                         i % block);
    for (int c = 0; c < 2; ++c)
        std::fill_n (host.inputChannel (c), block, 0.0f);
    host.writePendingMessages();

    rtcheck::reset();
    {
        const rtcheck::ScopedRealtimeCheck check;
        host.run (block);
    }
    EXPECT_EQ (rtcheck::current().allocations, 0);

    // The counter sees the plug-in's own allocations: decoding a state allocates.
    rtcheck::reset();
    {
        const rtcheck::ScopedRealtimeCheck check;
        host.restoreStringProperty (pluginUri + ":StateString", "3.AAAA");
    }
    EXPECT_GT (rtcheck::current().allocations, 0);
}
} // namespace
