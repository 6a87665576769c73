/*
 * Tests how the processor saves its whole state to a host blob and restores it. The blob is framed
 * XML whose root attributes hold flags, preset keys and baselines, while STATE_A and STATE_B each
 * carry a slot's own framed XML as base64. Tests either round-trip a saved blob into a second
 * processor or load a handmade one, then read parameters, slots and masks. They cover older
 * layouts, damaged input that has to change nothing, and saving and restoring while another thread
 * moves parameters.
 */
#include "core/BrelkTalveAudioProcessor.h"
#include "support/StateBlobs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <thread>

namespace
{
using namespace stateblobs;

juce::MemoryBlock slotBlob (const juce::String& xml) { return wrapXmlText (xml); }

// Builds the text of a slot element: slot XML, framed as binary, then base64. Passing false for
// withSentinel gives the kind of state whose old filter values are migrated on load.
juce::String slotText (const juce::String& params, bool withSentinel = true)
{
    return base64Of (slotBlob (slotXml (params, withSentinel)));
}

const juce::String mix50 = paramElement ("globalMix", "50");
const juce::String mix20 = paramElement ("globalMix", "20");

// Gives each test a fresh processor and goes through the same two entry points a host calls.
struct HostState : ::testing::Test
{
    BrelkTalveAudioProcessor p;

    juce::MemoryBlock save()
    {
        juce::MemoryBlock blob;
        p.getStateInformation (blob);
        return blob;
    }

    void load (const juce::MemoryBlock& blob) { p.setStateInformation (blob.getData(), (int) blob.getSize()); }

    // Uses JUCE's own reader for the framing, which returns null when the blob is not framed XML,
    // so callers check the result first.
    std::unique_ptr<juce::XmlElement> xmlOf (const juce::MemoryBlock& blob)
    {
        return juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
    }
};

TEST_F (HostState, WritesItsAttributesInOrder)
{
    auto xml = xmlOf (save());
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "TALVEStateV1");

    juce::StringArray names;
    for (int i = 0; i < xml->getNumAttributes(); ++i)
        names.add (xml->getAttributeName (i));

    EXPECT_EQ (names.joinIntoString (" "),
               "isStateA uiShortcutsEnabled globalBypassOn slotPresetA slotPresetB slotDirtyA slotDirtyB "
               "slotHasBaselineA slotHasBaselineB slotBaselineA01 slotBaselineB01 pluginVersion");
    EXPECT_EQ (xml->getStringAttribute ("pluginVersion"), "1.5.4");
    EXPECT_EQ (xml->getStringAttribute ("isStateA"), "1");
    ASSERT_EQ (xml->getNumChildElements(), 2);
    EXPECT_EQ (xml->getChildElement (0)->getTagName(), "STATE_A");
    EXPECT_EQ (xml->getChildElement (1)->getTagName(), "STATE_B");
    // JUCE's base64 text is the byte count, a dot and then the characters, so an empty block reads
    // "0.".
    EXPECT_EQ (xml->getChildElement (1)->getAllSubText(), "0.") << "a slot without a stored state";
}

TEST_F (HostState, RoundTripsBothSlotsKeysBaselinesFlagsAndTheActiveSlot)
{
    // The order sets up the flags: presetLoaded takes the values of that moment as the slot's
    // baseline. A mix of 30 set before it counts as unchanged, while a drive set after it marks
    // the slot as changed.
    setReal (p, "globalMix", 30.0f);
    p.presetLoaded ("User/One");
    setReal (p, "talveDrive", 8.0f); // A now differs from its baseline
    p.selectSlotB();
    setReal (p, "globalMix", 70.0f);
    p.presetLoaded ("User/Two");
    setReal (p, "bypassOn", 1.0f);
    p.uiShortcutsEnabled = 0;

    const auto blob = save();
    const auto written = snapshot (p);

    BrelkTalveAudioProcessor restored;
    // One restore has to raise the generation by exactly one, however many parameters and slots it
    // sets.
    const auto generationBefore = restored.getStateGeneration();
    restored.setStateInformation (blob.getData(), (int) blob.getSize());
    auto got = snapshot (restored);

    EXPECT_FALSE (got.isStateA);
    EXPECT_EQ (got.keys, written.keys);
    EXPECT_EQ (got.baselines, written.baselines);
    EXPECT_EQ (got.dirty, written.dirty);
    EXPECT_TRUE (got.dirty[0]);
    // Bit 1 belongs to talveDrive, the only value of A that moved after its baseline was taken, so
    // the mask is 2.
    EXPECT_EQ (got.masks[0], 1u << 1) << "the restored mask compares A's stored values with its baseline";
    EXPECT_TRUE (Snapshot::sameBlock (got.blobs[0], written.blobs[0]));
    EXPECT_TRUE (Snapshot::sameBlock (got.blobs[1], written.blobs[1]));
    ASSERT_EQ (got.values.size(), written.values.size());
    for (size_t i = 0; i < got.values.size(); ++i)
        EXPECT_NEAR (got.values[i], written.values[i], 1e-6) << "parameter " << i;
    EXPECT_FLOAT_EQ (realValue (restored, "bypassOn"), 1.0f);
    EXPECT_EQ (restored.uiShortcutsEnabled.load() & 1, 0);
    EXPECT_EQ (got.generation, generationBefore + 1);

    // B was active, so A's values have not reached the parameters yet. Entering A shows that its
    // stored state came back as well.
    restored.selectSlotA();
    EXPECT_FLOAT_EQ (realValue (restored, "globalMix"), 30.0f);
    EXPECT_FLOAT_EQ (realValue (restored, "talveDrive"), 8.0f);
}

TEST_F (HostState, FallsBackToTheOneSlotThatCanBeRestored)
{
    // The project names B as active, but B's text cannot be decoded. A therefore becomes active
    // and is copied over B together with its preset key and baseline, which is why slot 1 reports
    // "User/A".
    load (hostBlob ("isStateA=\"0\" slotPresetA=\"User/A\" slotPresetB=\"User/B\" slotDirtyA=\"0\" slotDirtyB=\"0\"",
                    slotText (mix50), "12.notbase64"));

    EXPECT_TRUE (p.isSlotAActive());
    EXPECT_FLOAT_EQ (realValue (p, "globalMix"), 50.0f);
    EXPECT_EQ (p.getSlotPreset (1), "User/A");
    EXPECT_EQ (p.getSlotModel().getStoredSlotState (0), p.getSlotModel().getStoredSlotState (1));
    EXPECT_EQ (p.formatSlotBaseline (0), p.formatSlotBaseline (1));

    // The mirrored case, where only B can be restored although the project names A. The null call
    // before it has to leave the processor fit for the real restore.
    BrelkTalveAudioProcessor other;
    other.setStateInformation (nullptr, 0);
    const auto onlyB = hostBlob ("isStateA=\"1\" slotPresetB=\"User/B\"", "", slotText (mix20));
    other.setStateInformation (onlyB.getData(), (int) onlyB.getSize());
    EXPECT_FALSE (other.isSlotAActive());
    EXPECT_FLOAT_EQ (realValue (other, "globalMix"), 20.0f);
    EXPECT_EQ (other.getSlotPreset (0), "User/B");
}

TEST_F (HostState, ReadsTheOlderSlotMetadataLayout)
{
    // In this layout the slot data sits in child elements rather than root attributes. The
    // lower-case slot_b shows that the case of the tag does not matter.
    const auto meta = juce::String ("<PRESET_META><SLOT_A presetPath=\"User/Old\" dirtyMask=\"4\" baseline=\"")
                      + zeroBaseline() + "\"/><slot_b presetPath=\"User/OldB\" dirtyMask=\"0\"/></PRESET_META>";
    // A slotPresetA attribute by itself does not switch off the older layout, so "User/Old" wins
    // over "User/Ignored".
    load (hostBlob ("isStateA=\"1\" slotPresetA=\"User/Ignored\"", slotText (mix50), slotText (mix20), meta));

    EXPECT_EQ (p.getSlotPreset (0), "User/Old");
    EXPECT_EQ (p.getSlotPreset (1), "User/OldB");
    EXPECT_TRUE (p.isSlotDirty (0));
    EXPECT_EQ (p.formatSlotBaseline (0).substring (0, 9), "0.0000000");
    EXPECT_FALSE (p.isSlotDirty (1)) << "B's missing baseline is taken from its own values";
    EXPECT_EQ (p.getSlotDirtyMask (1), 0u);
}

TEST_F (HostState, NewerMetadataWinsOverTheOlderLayout)
{
    const auto meta = juce::String ("<PRESET_META><SLOT_A presetPath=\"User/Old\"/></PRESET_META>");
    // Here the root also has slotDirtyMaskA and slotDirtyA. With them present the root attributes
    // win and PRESET_META is passed over, unlike in the test before, where slotPresetA stood
    // alone.
    load (hostBlob ("slotPresetA=\"User/New\" slotDirtyMaskA=\"1\" slotDirtyA=\"0\"", slotText (mix50),
                    slotText (mix20), meta));
    EXPECT_EQ (p.getSlotPreset (0), "User/New");
}

// One set of root attributes for slot A and whether A should be reported as changed after the
// load.
struct BaselineCase
{
    const char* name;
    juce::String attributes;
    bool dirty;
};

TEST_F (HostState, AnUnusableBaselineLeavesACleanSlotAtItsOwnValues)
{
    // A baseline has thirteen numbers. Cutting the first one and its comma leaves twelve, which is
    // too few; putting "x," in front brings the count back to thirteen, so that case fails on the
    // bad number alone.
    const auto twelve = zeroBaseline().fromFirstOccurrenceOf (",", false, false);
    // All four cases claim slotDirtyA="1", so a false result shows that the saved flag is not
    // believed without a usable baseline.
    const BaselineCase cases[] = {
        { "twelve numbers", "slotDirtyA=\"1\" slotBaselineA01=\"" + twelve + "\"", false },
        { "a piece that is no number", "slotDirtyA=\"1\" slotBaselineA01=\"x," + twelve + "\"", false },
        { "has-baseline 0", "slotDirtyA=\"1\" slotHasBaselineA=\"0\" slotBaselineA01=\"" + zeroBaseline() + "\"", false },
        { "usable", "slotDirtyA=\"1\" slotBaselineA01=\"" + zeroBaseline() + "\"", true },
    };

    for (const auto& c : cases)
    {
        BrelkTalveAudioProcessor fresh;
        const auto blob = hostBlob (c.attributes, slotText (mix50), slotText (mix20));
        fresh.setStateInformation (blob.getData(), (int) blob.getSize());

        EXPECT_EQ (fresh.isSlotDirty (0), c.dirty) << c.name;
        EXPECT_TRUE (fresh.slotHasBaselineValues (0)) << c.name;
        if (! c.dirty)
        {
            // Index 12 is globalMix. The replacement baseline has to hold the slot's own 50, in
            // the 0 to 1 form baselines are kept in.
            EXPECT_FLOAT_EQ (fresh.getSlotBaseline (0)[12], fresh.apvts.getParameter ("globalMix")->convertTo0to1 (50.0f))
                << c.name;
            EXPECT_EQ (fresh.getSlotDirtyMask (0), 0u) << c.name;
        }
    }
}

TEST_F (HostState, MigratesOldFilterValuesInSlotStates)
{
    // Both slots store an hpfHz of 10. A's state lacks the sentinel, so its 10 is taken as an old
    // value and becomes 0; B's state has it, and the 10 stays. B has to be entered before its
    // value can be read from the parameter.
    load (hostBlob ("", slotText (paramElement ("hpfHz", "10"), false), slotText (paramElement ("hpfHz", "10"), true)));
    EXPECT_FLOAT_EQ (realValue (p, "hpfHz"), 0.0f);

    p.selectSlotB();
    EXPECT_FLOAT_EQ (realValue (p, "hpfHz"), 10.0f);
}

TEST_F (HostState, CleansTheValuesItRestores)
{
    // A mix of 150 is clamped to the top of its range, 100, and 1.4 on a switch snaps to 1.
    load (hostBlob ("", slotText (paramElement ("globalMix", "150") + paramElement ("talveSwitch", "1.4")), ""));
    EXPECT_FLOAT_EQ (realValue (p, "globalMix"), 100.0f);
    EXPECT_FLOAT_EQ (realValue (p, "talveSwitch"), 1.0f);
}

// Whatever a parameter holds, the state written reads back: a value that is no number is
// written as the parameter's default, the value the audio uses in its place, and every other
// value comes back. Such a value used to be written as "nan", and the next load refused the
// whole slot.
TEST_F (HostState, WritesAValueThatIsNoNumberAsItsDefaultAndRestoresEveryOtherValue)
{
    setReal (p, "outputGain", 12.0f);
    setReal (p, "lpfHz", 5000.0f);
    setReal (p, "globalMix", 40.0f);
    // The value is set in normalised form directly, so no conversion from real units can clean it
    // up on the way.
    for (const auto* id : { "talveDrive", "hpfHz", "wetPolarity" })
        p.apvts.getParameter (id)->setValueNotifyingHost (std::nanf (""));

    const auto blob = save();
    BrelkTalveAudioProcessor restored;
    restored.setStateInformation (blob.getData(), (int) blob.getSize());
    // The first three values were set normally and must come back unharmed. The last three are the
    // defaults of the parameters that held no number.
    for (const auto& [id, value] : { std::pair { "outputGain", 12.0f }, std::pair { "lpfHz", 5000.0f },
                                     std::pair { "globalMix", 40.0f }, std::pair { "talveDrive", 5.0f },
                                     std::pair { "hpfHz", 0.0f }, std::pair { "wetPolarity", 0.0f } })
        EXPECT_FLOAT_EQ (realValue (restored, id), value) << id;
}

TEST_F (HostState, AcceptsTheRootTagInAnyLetterCase)
{
    load (hostBlob ("", slotText (mix50), "", {}, "talvestatev1"));
    EXPECT_FLOAT_EQ (realValue (p, "globalMix"), 50.0f);
}

// In userBits, bit 0 is whether shortcuts are on and bit 1 records that the user chose it. That is
// why 3 survives a project that says 0, while 1 does not.
struct ShortcutCase
{
    const char* attribute;
    int userBits, expected;
};

TEST_F (HostState, KeyboardShortcutsFollowTheProjectUntilTheUserSetsThem)
{
    // Without a user choice the project decides: 7 is stored as plain 1, and "x" reads as 0. A
    // missing attribute means on, and an attribute name in the wrong letter case counts as
    // missing.
    const ShortcutCase cases[] = {
        { "uiShortcutsEnabled=\"0\"", 1, 0 },  { "uiShortcutsEnabled=\"7\"", 0, 1 },
        { "", 0, 1 },                         { "uiShortcutsEnabled=\"x\"", 1, 0 },
        { "uiShortcutsEnabled=\"0\"", 3, 3 }, { "uishortcutsenabled=\"0\"", 1, 1 },
    };

    for (const auto& c : cases)
    {
        BrelkTalveAudioProcessor fresh;
        fresh.uiShortcutsEnabled = c.userBits;
        const auto blob = hostBlob (c.attribute, slotText (mix50), "");
        fresh.setStateInformation (blob.getData(), (int) blob.getSize());
        EXPECT_EQ (fresh.uiShortcutsEnabled.load(), c.expected) << c.attribute << " over " << c.userBits;
    }
}

TEST_F (HostState, BypassFollowsTheProject)
{
    // Bypass is switched on first to show that a project without the attribute turns it off
    // instead of leaving it alone. The second load shows that the word "yes" counts as on.
    setReal (p, "bypassOn", 1.0f);
    load (hostBlob ("", slotText (mix50), ""));
    EXPECT_FLOAT_EQ (realValue (p, "bypassOn"), 0.0f);
    load (hostBlob ("globalBypassOn=\"yes\"", slotText (mix50), ""));
    EXPECT_FLOAT_EQ (realValue (p, "bypassOn"), 1.0f);
}

TEST_F (HostState, LowerCaseParameterTagsLoadTheirValues)
{
    load (hostBlob ("", slotText (paramElement ("globalMix", "35", "param") + paramElement ("talveDrive", "6", "Param")),
                    ""));
    EXPECT_FLOAT_EQ (realValue (p, "globalMix"), 35.0f);
    EXPECT_FLOAT_EQ (realValue (p, "talveDrive"), 6.0f);
}

struct InvalidCase
{
    const char* name;
    juce::MemoryBlock blob;
};

TEST_F (HostState, InvalidBlobsLeaveParametersAndSlotsExactlyAsTheyWere)
{
    // Gives both slots values and a preset key of their own, so that a blob that is partly applied
    // before being refused would show in the snapshot.
    setReal (p, "globalMix", 42.0f);
    p.presetLoaded ("User/Keep");
    p.selectSlotB();
    setReal (p, "talveDrive", 3.0f);
    save();

    const auto good = slotText (mix50);
    const auto deep = juce::String::repeatedString ("<a>", 50000) + juce::String::repeatedString ("</a>", 50000);
    auto oversized = hostBlob ("", good, "");
    // 4 MiB is 4,194,304 bytes, so this is one byte over. The padding is zeros after an otherwise
    // good blob, which leaves the size as the only ground for refusal.
    oversized.setSize (4194305, true);

    // The size cases sit just past their limits. 1,048,577 bytes is 1 MiB plus one and needs
    // 1,398,103 base64 characters, so count and text agree and only the decoded size is wrong. In
    // the next case "1." in front of 2,097,152 characters makes the slot text two too long.
    const InvalidCase cases[] = {
        { "empty", {} },
        { "not XML", juce::MemoryBlock ("\x56\x43\x32\x21\x05\0\0\0<TAL", 13) },
        { "no framing", juce::MemoryBlock ("<TALVEStateV1/>", 15) },
        { "other root", hostBlob ("", good, good, {}, "TALVEStateV2") },
        { "over 4 MiB", oversized },
        { "no slot states", wrapXmlText ("<TALVEStateV1/>") },
        { "empty slot texts", hostBlob ("", "", "") },
        { "negative byte count", hostBlob ("", "-1.A", "-1.A") },
        { "huge byte count", hostBlob ("", "2000000000.A", "2000000000.A") },
        { "count longer than text", hostBlob ("", "100.AAAA", "") },
        { "decoded size over 1 MiB", hostBlob ("", "1048577." + juce::String::repeatedString ("A", 1398103), "") },
        { "slot text over 2097152 characters", hostBlob ("", "1." + juce::String::repeatedString ("A", 2097152), "") },
        { "slot bytes that are no XML", hostBlob ("", base64Of (juce::MemoryBlock ("abcdefghij", 10)), "") },
        { "slot root wrong", hostBlob ("", base64Of (slotBlob ("<Other/>")), "") },
        { "slot with unknown parameter", hostBlob ("", slotText (paramElement ("noSuch", "1")), "") },
        { "slot with another child", hostBlob ("", slotText ("<GROUP/>"), "") },
        { "slot value not a number", hostBlob ("", slotText (paramElement ("globalMix", "nan")), "") },
        { "slot nested 50000 deep", hostBlob ("", base64Of (slotBlob (slotXml (deep))), "") },
        { "host nested 50000 deep", wrapXmlText ("<TALVEStateV1>" + deep + "</TALVEStateV1>") },
        { "host with a DTD", wrapXmlText ("<!DOCTYPE x [<!ENTITY e \"&e;\">]><TALVEStateV1>&e;</TALVEStateV1>") },
    };

    for (const auto& c : cases)
    {
        // Taken afresh for each blob, so a failure names the blob that caused the change and does
        // not spill over into the next case.
        const auto before = snapshot (p);
        load (c.blob);
        EXPECT_TRUE (snapshot (p) == before) << c.name;
    }
}

TEST_F (HostState, ANegativeByteCountNeitherThrowsNorChangesAnything)
{
    const auto before = snapshot (p);
    const auto blob = hostBlob ("", "-1.A", "");
    EXPECT_NO_THROW (p.setStateInformation (blob.getData(), (int) blob.getSize()));
    EXPECT_TRUE (snapshot (p) == before);
}

// Linux hosts save and restore away from the message thread while automation runs on another.
TEST_F (HostState, SurvivesSavingAndRestoringWhileParametersChangeOnAnotherThread)
{
    // The baseline is captured at a mix of 60, so the reference blob describes a clean slot A with
    // a known value.
    setReal (p, "globalMix", 60.0f);
    p.captureSlotBaseline (0);
    const auto reference = save();

    std::atomic<bool> stop { false };
    std::thread automation ([&]
                            {
                                std::mt19937 random (3);
                                std::uniform_real_distribution<float> unit (0.0f, 1.0f);
                                auto& params = p.getParameters();
                                // Runs until it is told to stop, but for at least 2000 changes, so
                                // some automation happens even if the host thread finishes early.
                                // The fixed seed repeats the values, though not how the threads
                                // interleave.
                                for (int i = 0; ! stop.load() || i < 2000; ++i)
                                    params[i % params.size()]->setValueNotifyingHost (unit (random));
                            });

    std::thread host ([&]
                      {
                          for (int i = 0; i < 200; ++i)
                          {
                              juce::MemoryBlock blob;
                              p.getStateInformation (blob);
                              // Reads back a blob saved in the middle of the changes, then the
                              // reference, so both kinds of restore compete with the automation.
                              p.setStateInformation (blob.getData(), (int) blob.getSize());
                              p.setStateInformation (reference.getData(), (int) reference.getSize());
                          }
                      });

    // The host thread is joined first so that automation runs through all its rounds. The flag has
    // to be set before the second join, or that join would never return.
    host.join();
    stop = true;
    automation.join();

    // With both threads gone, this last load has a definite result. The final check shows that no
    // restore left the slot model marked as still applying a state.
    load (reference);
    EXPECT_TRUE (p.isSlotAActive());
    EXPECT_FLOAT_EQ (realValue (p, "globalMix"), 60.0f);
    EXPECT_FALSE (p.isSlotDirty (0));
    EXPECT_FALSE (p.getSlotModel().isApplyingState());
}
} // namespace

// With A active the save must still write each slot's own changed flag: only the
// active slot's flag is worked out again on load, the waiting slot's is taken as saved.
TEST_F (HostState, RoundTripsTheWaitingSlotsChangedFlagWithAActive)
{
    p.selectSlotB();
    p.presetLoaded ("User/B");
    setReal (p, "talveDrive", 8.0f); // B now differs from its baseline
    p.selectSlotA();
    p.presetLoaded ("User/A");
    // Fatal preconditions: the two flags have to differ here, or a save that wrote the active
    // slot's flag for both slots would pass unnoticed.
    ASSERT_TRUE (p.isSlotAActive());
    ASSERT_FALSE (p.isSlotDirty (0));
    ASSERT_TRUE (p.isSlotDirty (1));

    const auto blob = save();
    auto xml = xmlOf (blob);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getStringAttribute ("slotDirtyA"), "0");
    EXPECT_EQ (xml->getStringAttribute ("slotDirtyB"), "1");

    BrelkTalveAudioProcessor restored;
    restored.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_TRUE (restored.isSlotAActive());
    EXPECT_FALSE (restored.isSlotDirty (0));
    EXPECT_TRUE (restored.isSlotDirty (1));
    EXPECT_EQ (restored.getSlotPreset (1), "User/B");

    // Entering B shows its change, against its own baseline.
    restored.selectSlotB();
    EXPECT_TRUE (restored.isSlotDirty (1));
    EXPECT_FLOAT_EQ (realValue (restored, "talveDrive"), 8.0f);
}
