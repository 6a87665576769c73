/*
 * Drives a complete audio processor through its two-slot A/B workflow. Slot 0 is A and slot 1 is
 * B; the active slot is read from the live parameters, the other from a stored blob, and both
 * carry a preset key, a changed flag and a baseline. Blobs built from XML text go in through the
 * slot, apply or host-restore calls and come back as parameter values or parsed trees. Snapshots
 * taken before a call prove that refused or pointless calls alter nothing, while the state
 * generation tells a live change from one that only touches the inactive slot.
 */
#include "core/BrelkTalveAudioProcessor.h"
#include "state/SlotFormat.h"
#include "support/SlotModelProbe.h"
#include "support/StateBlobs.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
using namespace stateblobs;

// A processor without the preset manager's defaults on disk mattering: every test
// sets the values it looks at.
struct SlotOperations : ::testing::Test
{
    // GoogleTest builds a new fixture for each test, so slot contents, keys and flags start fresh
    // and no test depends on the order of the others.
    BrelkTalveAudioProcessor p;

    // Reads the blob kept for a slot and not the live parameters, so it can be empty for a slot
    // that getSlotState still answers for, such as the active one.
    juce::MemoryBlock stored (int slot) const { return p.getSlotModel().getStoredSlotState (slot); }

    juce::MemoryBlock liveState()
    {
        juce::MemoryBlock blob;
        p.captureCurrentState (blob);
        return blob;
    }

    juce::ValueTree treeOf (const juce::MemoryBlock& blob)
    {
        // JUCE's binary form puts a header before the XML text, and getXmlFromBinary returns null
        // when that header does not match. The helper turns null into an invalid tree, so callers
        // check isValid before they trust a missing property or child.
        auto xml = juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
        return xml != nullptr ? juce::ValueTree::fromXml (*xml) : juce::ValueTree();
    }
};

TEST_F (SlotOperations, StartWithSlotAActiveAndNothingStored)
{
    EXPECT_TRUE (p.isSlotAActive());
    EXPECT_EQ (p.getSlotPreset (0), "Factory/Default");
    EXPECT_EQ (p.getSlotPreset (1), "Factory/Default");
    EXPECT_TRUE (stored (1).isEmpty());

    juce::MemoryBlock out;
    EXPECT_FALSE (p.getSlotState (1, out)) << "an inactive slot with nothing stored";
    EXPECT_TRUE (p.getSlotState (0, out)) << "the active slot is the live state";
}

TEST_F (SlotOperations, CapturedStateLeavesOutBypassAndSlotProperties)
{
    // The slot property is planted in the live tree first, so its absence below shows that the
    // capture removes it and not that it was never there.
    p.apvts.state.setProperty ("presetName", "x", nullptr);
    auto tree = treeOf (liveState());

    ASSERT_TRUE (tree.isValid());
    EXPECT_EQ (tree.getType().toString(), "TALVEParamsV1");
    EXPECT_EQ ((int) tree["filterOffSentinelsVersion"], 1);
    EXPECT_FALSE (tree.hasProperty ("presetName"));
    EXPECT_FALSE (tree.getChildWithProperty ("id", "bypassOn").isValid());
    EXPECT_TRUE (tree.getChildWithProperty ("id", "globalMix").isValid());
}

TEST_F (SlotOperations, SelectingBOnAFreshProcessorCopiesTheLiveStateIntoBoth)
{
    // 7 differs from the default drive of 5, so a switch that fell back to defaults would show up.
    setReal (p, "talveDrive", 7.0f);
    const auto before = snapshot (p);
    const auto live = liveState();

    p.selectSlotB();

    EXPECT_FALSE (p.isSlotAActive());
    EXPECT_FLOAT_EQ (realValue (p, "talveDrive"), 7.0f);
    // The blobs are compared byte for byte: leaving A stores the live state in A, and the empty B
    // receives the same bytes instead of defaults.
    EXPECT_EQ (stored (0), live);
    EXPECT_EQ (stored (1), live);
    EXPECT_TRUE (p.slotHasBaselineValues (1));
    EXPECT_FALSE (p.isSlotDirty (1));
    EXPECT_EQ (p.getSlotDirtyMask (1), 0u);
    // Baselines hold normalised values from 0 to 1 in a fixed parameter order. Index 1 is the
    // drive, hence the comparison with getValue and not with 7.
    EXPECT_FLOAT_EQ (p.getSlotBaseline (1)[1], p.apvts.getParameter ("talveDrive")->getValue());
    EXPECT_EQ (p.getStateGeneration(), before.generation + 1);
}

TEST_F (SlotOperations, SelectingTheActiveSlotChangesNothing)
{
    const auto before = snapshot (p);
    p.selectSlotA();
    EXPECT_TRUE (snapshot (p) == before);
}

TEST_F (SlotOperations, EachSlotKeepsItsOwnValuesAcrossSwitches)
{
    // A holds 7 when B is entered for the first time, so B starts at 7 and is then moved to 2.
    // Each later switch has to store the slot being left before applying the one being entered, or
    // the 2 would be lost on the way back to A.
    setReal (p, "talveDrive", 7.0f);
    setReal (p, "bypassOn", 1.0f);
    p.selectSlotB();
    setReal (p, "talveDrive", 2.0f);

    p.selectSlotA();
    EXPECT_FLOAT_EQ (realValue (p, "talveDrive"), 7.0f);
    p.selectSlotB();
    EXPECT_FLOAT_EQ (realValue (p, "talveDrive"), 2.0f);
    EXPECT_FLOAT_EQ (realValue (p, "bypassOn"), 1.0f) << "the bypass belongs to the plug-in, not to a slot";
}

TEST_F (SlotOperations, EnteringASlotMarksItChangedAgainstItsBaseline)
{
    // The baseline is taken at the default mix of 100, then the mix moves to 40. The round trip
    // through B must still report A as changed.
    p.captureSlotBaseline (0);
    setReal (p, "globalMix", 40.0f);
    p.selectSlotB();
    p.selectSlotA();

    EXPECT_TRUE (p.isSlotDirty (0));
    // Mask bits follow the baseline order, so bit 12 stands for globalMix. Any further bit would
    // mean that the round trip through storage altered another parameter.
    EXPECT_EQ (p.getSlotDirtyMask (0), 1u << 12);
}

TEST_F (SlotOperations, CopyingASlotOntoItselfChangesNothing)
{
    const auto before = snapshot (p);
    // Slot numbers outside 0 and 1 land on the nearest slot: 5 acts as 1 and -1 acts as 0. Both
    // calls are therefore copies onto the same slot and succeed, even though B has nothing stored.
    EXPECT_TRUE (p.copySlot (1, 5));
    EXPECT_TRUE (p.copySlot (-1, 0));
    EXPECT_TRUE (snapshot (p) == before);
}

TEST_F (SlotOperations, CopyingFromAnEmptyInactiveSlotFails)
{
    const auto before = snapshot (p);
    // B has never been entered or set, so there is no state to copy. The call has to fail before
    // it touches the key, baseline or values of A.
    EXPECT_FALSE (p.copySlot (1, 0));
    EXPECT_TRUE (snapshot (p) == before);
}

TEST_F (SlotOperations, CopyingOntoTheActiveSlotKeepsTheLiveBypass)
{
    // B inherits a mix of 30 when first entered, then gets its own key and baseline. Back in A the
    // mix goes to 80 and the bypass on, so the copy must bring back 30 while leaving the bypass at
    // 1.
    setReal (p, "globalMix", 30.0f);
    p.selectSlotB();
    p.setSlotPreset (1, "User/Loud");
    p.captureSlotBaseline (1);
    p.selectSlotA();
    setReal (p, "globalMix", 80.0f);
    setReal (p, "bypassOn", 1.0f);
    const auto generation = p.getStateGeneration();

    EXPECT_TRUE (p.copySlot (1, 0));

    EXPECT_FLOAT_EQ (realValue (p, "globalMix"), 30.0f);
    EXPECT_FLOAT_EQ (realValue (p, "bypassOn"), 1.0f);
    // One copy counts as one live change, however many parameters it moves.
    EXPECT_EQ (p.getStateGeneration(), generation + 1);
    EXPECT_EQ (p.getSlotPreset (0), "User/Loud");
    EXPECT_EQ (p.formatSlotBaseline (0), p.formatSlotBaseline (1));
    EXPECT_TRUE (p.slotHasBaselineValues (0));
}

TEST_F (SlotOperations, CopyingOntoTheInactiveSlotOnlyStoresIt)
{
    setReal (p, "globalMix", 30.0f);
    const auto generation = p.getStateGeneration();

    EXPECT_TRUE (p.copySlot (0, 1));

    // The generation stays put because the live parameters are only read here; the copy ends up in
    // the storage of B.
    EXPECT_EQ (p.getStateGeneration(), generation);
    EXPECT_EQ (stored (1), liveState());
    EXPECT_TRUE (p.isSlotAActive());
}

TEST_F (SlotOperations, SlotInfoCleansKeyBaselineAndFlags)
{
    // The arguments after the slot are the key, the changed flag, whether a baseline exists, and
    // its values. 2 is clamped to 1, -1 to 0, NaN becomes 0, and the eight values not given are
    // filled with 0 to make thirteen. The blank key falls back to the factory default.
    p.setSlotInfo (1, "   ", true, false, { 0.5f, 2.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 0.25f });

    EXPECT_EQ (p.getSlotPreset (1), "Factory/Default");
    EXPECT_FALSE (p.isSlotDirty (1)) << "dirty without a baseline";
    EXPECT_FALSE (p.slotHasBaselineValues (1));
    EXPECT_EQ (p.formatSlotBaseline (1),
               "0.5000000,1.0000000,0.0000000,0.0000000,0.2500000,0.0000000,0.0000000,0.0000000,0.0000000,"
               "0.0000000,0.0000000,0.0000000,0.0000000");

    // With a baseline declared the changed flag is kept, even though the value list is empty. The
    // key loses its outer spaces.
    p.setSlotInfo (1, "  User/X ", true, true, {});
    EXPECT_EQ (p.getSlotPreset (1), "User/X");
    EXPECT_TRUE (p.isSlotDirty (1));
}

TEST_F (SlotOperations, FreshBaselineFormatsAsThirteenZeros)
{
    EXPECT_EQ (p.formatSlotBaseline (1), juce::StringArray::fromTokens ("0.0000000 0.0000000 0.0000000 0.0000000 "
                                                                        "0.0000000 0.0000000 0.0000000 0.0000000 "
                                                                        "0.0000000 0.0000000 0.0000000 0.0000000 "
                                                                        "0.0000000",
                                                                        false)
                                             .joinIntoString (","));
}

TEST_F (SlotOperations, ValidBlobsAreParameterStatesOfSensibleSize)
{
    EXPECT_TRUE (BrelkTalveAudioProcessor::isValidStateBlob (liveState()));
    EXPECT_FALSE (BrelkTalveAudioProcessor::isValidStateBlob (juce::MemoryBlock()));
    EXPECT_FALSE (BrelkTalveAudioProcessor::isValidStateBlob (nullptr, 10));

    // The padding alone is one byte more than a mebibyte (1048576), so the blob is refused for its
    // size although its XML has the expected root.
    auto big = wrapXmlText (slotXml (juce::String::repeatedString (" ", 1048577)));
    EXPECT_FALSE (BrelkTalveAudioProcessor::isValidStateBlob (big));

    // A host state wraps both slots and their keys in a format of its own. It must not pass as a
    // single slot's state, or a whole session could be stored inside one slot.
    juce::MemoryBlock host;
    p.getStateInformation (host);
    EXPECT_FALSE (BrelkTalveAudioProcessor::isValidStateBlob (host));
}

TEST_F (SlotOperations, SettingTheInactiveSlotStoresTheStateWithoutBypass)
{
    // The blob carries a bypass on purpose: setting a slot has to strip it, since the bypass is
    // not part of a slot.
    const auto blob = wrapXmlText (slotXml (paramElement ("globalMix", "25") + paramElement ("bypassOn", "1")));
    const auto generation = p.getStateGeneration();

    EXPECT_TRUE (p.setSlotState (1, blob));

    EXPECT_EQ (p.getStateGeneration(), generation);
    auto storedTree = treeOf (stored (1));
    EXPECT_FALSE (storedTree.getChildWithProperty ("id", "bypassOn").isValid());
    EXPECT_DOUBLE_EQ ((double) storedTree.getChildWithProperty ("id", "globalMix")["value"], 25.0);
    EXPECT_FLOAT_EQ (realValue (p, "globalMix"), 100.0f) << "the live values stay";
}

TEST_F (SlotOperations, SettingTheActiveSlotAppliesIt)
{
    EXPECT_TRUE (p.setSlotState (0, wrapXmlText (slotXml (paramElement ("globalMix", "25")))));
    EXPECT_FLOAT_EQ (realValue (p, "globalMix"), 25.0f);
    // The applying flag must be down again once the call returns, or later edits would still look
    // like part of a state being applied.
    EXPECT_FALSE (p.getSlotModel().isApplyingState());
}

TEST_F (SlotOperations, InvalidBlobsChangeNothing)
{
    // The blobs fail for different reasons: no data, XML cut off inside a tag, a wrong root, 50000
    // unclosed nested elements, and bytes without JUCE's header. The nested one tests depth, which
    // a parser that recurses per level pays for in stack.
    const juce::MemoryBlock blobs[] = {
        {},
        wrapXmlText ("<TALVEParamsV1><PARAM"),
        wrapXmlText ("<Other/>"),
        wrapXmlText (juce::String::repeatedString ("<TALVEParamsV1>", 50000)),
        juce::MemoryBlock ("garbage that is no blob", 23),
    };

    for (const auto& blob : blobs)
    {
        // The snapshot is renewed for each blob and covers three ways in: the inactive slot, the
        // active slot and a direct apply. Refusal has to come before the first write on each of
        // them.
        const auto before = snapshot (p);
        EXPECT_FALSE (p.setSlotState (1, blob));
        EXPECT_FALSE (p.setSlotState (0, blob));
        EXPECT_FALSE (p.applyStateBlob (blob));
        EXPECT_TRUE (snapshot (p) == before);
        EXPECT_FALSE (p.getSlotModel().isApplyingState());
    }
}

// One old or current state: whether it carries the version marker, and the high-pass value in Hz
// expected after applying it.
struct LegacyFilterCase
{
    bool withSentinel;
    float expectedHpf;
};

TEST_F (SlotOperations, ApplyingOldStatesTurnsTheirFilterOffValuesOff)
{
    for (auto c : { LegacyFilterCase { false, 0.0f }, LegacyFilterCase { true, 10.0f } })
    {
        // 10.00005 lies within the tolerance around the old off value of 10. Without the marker it
        // becomes 0, today's off value; with the marker it is a real cutoff and reads back as 10,
        // the parameter having dropped the tiny excess.
        ASSERT_TRUE (p.applyStateBlob (wrapXmlText (slotXml (paramElement ("hpfHz", "10.00005"), c.withSentinel))));
        EXPECT_FLOAT_EQ (realValue (p, "hpfHz"), c.expectedHpf) << c.withSentinel;
    }
}

TEST_F (SlotOperations, CapturingABaselineMarksTheSlotClean)
{
    // The first baseline makes the move to 40 count as a change; the second takes 40 as the new
    // reference, which clears both the flag and the mask.
    p.captureSlotBaseline (0);
    setReal (p, "globalMix", 40.0f);
    ASSERT_TRUE (p.isSlotDirty (0));

    p.captureSlotBaseline (0);
    EXPECT_FALSE (p.isSlotDirty (0));
    EXPECT_EQ (p.getSlotDirtyMask (0), 0u);
    // The probe reads the model's internal deadline. Zero shows that capturing a baseline opens no
    // period in which later edits would go unnoticed.
    EXPECT_EQ (talve::state::SlotModelProbe::suppressUntilMs (p.getSlotModel()).load(), 0);
}

TEST_F (SlotOperations, LoadingAPresetGivesTheActiveSlotItsKeyAndBaseline)
{
    p.selectSlotB();
    setReal (p, "globalMix", 40.0f);
    const auto generation = p.getStateGeneration();

    // Suppression keeps the parameter changes of a loading preset from marking the slot.
    // presetLoaded closes it at once, so an edit made right after loading is tracked.
    p.suppressDirtyTracking (60);
    EXPECT_TRUE (p.isDirtySuppressionActive());
    // The key goes to whichever slot is active, here B, while A keeps its own. The baseline comes
    // from the live values, so the mix of 40 becomes the reference.
    p.presetLoaded ("  User/Warm ");

    EXPECT_EQ (p.getSlotPreset (1), "User/Warm");
    EXPECT_EQ (p.getSlotPreset (0), "Factory/Default");
    EXPECT_FALSE (p.isSlotDirty (1));
    EXPECT_TRUE (p.slotHasBaselineValues (1));
    EXPECT_FLOAT_EQ (p.getSlotBaseline (1)[12], p.apvts.getParameter ("globalMix")->getValue());
    EXPECT_EQ (p.getStateGeneration(), generation + 1);
    EXPECT_FALSE (p.isDirtySuppressionActive());
}
} // namespace

// Every path that applies a slot state cleans values that are not finite, as the host
// restore and the preset loader refuse them: NaN would reach the signal chain and the host.
// Exponents too long for a double count as no number: JUCE's reader wrapped them to 0.5 and 10.
// JUCE's parameter tree reads a value from a child of any type that carries the id.
TEST (SlotStateValues, NonFiniteValuesTakeTheirDefaultOnEveryPathThatAppliesThem)
{
    // Each bad value sits on its own parameter, and talveLevel at 3 is the control that must
    // survive. The hpfHz child has the type OTHER, so cleaning only PARAM children would let its
    // NaN through.
    const auto blob = wrapXmlText (slotXml (paramElement ("talveDrive", "nan") + paramElement ("globalMix", "-inf")
                                            + paramElement ("talveLevel", "3") + paramElement ("outputGain", "5e4294967295")
                                            + paramElement ("inputGain", "1e-4294967295")
                                            + paramElement ("hpfHz", "nan", "OTHER")));

    // The second path only stores the blob in B and applies it on entry, so cleaning must also
    // hold for states that wait in storage.
    const std::pair<const char*, std::function<bool (BrelkTalveAudioProcessor&)>> paths[] = {
        { "setSlotState on the active slot", [&] (BrelkTalveAudioProcessor& p)
          { return p.setSlotState (0, blob); } },
        { "setSlotState, then entering the slot",
          [&] (BrelkTalveAudioProcessor& p)
          {
              const auto stored = p.setSlotState (1, blob);
              p.selectSlotB();
              return stored;
          } },
        { "applyStateBlob", [&] (BrelkTalveAudioProcessor& p)
          { return p.applyStateBlob (blob); } },
    };

    for (const auto& [name, apply] : paths)
    {
        BrelkTalveAudioProcessor p;
        // Starting values differ from the defaults, so a parameter that was merely left alone
        // cannot pass for one that was reset: the drive must go from 9 to 5, the mix from 40 to
        // 100.
        setReal (p, "talveDrive", 9.0f);
        setReal (p, "globalMix", 40.0f);
        setReal (p, "outputGain", 6.0f);
        setReal (p, "inputGain", 6.0f);
        setReal (p, "hpfHz", 200.0f);

        ASSERT_TRUE (apply (p)) << name;
        EXPECT_FLOAT_EQ (realValue (p, "talveDrive"), 5.0f) << name;
        EXPECT_FLOAT_EQ (realValue (p, "globalMix"), 100.0f) << name;
        EXPECT_FLOAT_EQ (realValue (p, "talveLevel"), 3.0f) << name;
        EXPECT_FLOAT_EQ (realValue (p, "outputGain"), 0.0f) << name;
        EXPECT_FLOAT_EQ (realValue (p, "inputGain"), 0.0f) << name;
        EXPECT_FLOAT_EQ (realValue (p, "hpfHz"), 0.0f) << name; // read from a child of another type

        for (const auto slot : { 0, 1 })
            EXPECT_FALSE (p.getSlotModel().getStoredSlotState (slot).toString().contains ("value=\"nan\"")) << name;
    }
}

// A restored key of megabytes was saved back into a host state larger than the reader
// takes, so the next project load dropped everything.
TEST (SlotKeys, KeysAreCutToTheirLimitOnEveryWayIn)
{
    const auto huge = juce::String::repeatedString ("k", 3 * talve::state::maxPresetKeyLength);
    const auto cut = huge.substring (0, talve::state::maxPresetKeyLength);

    BrelkTalveAudioProcessor p;
    // Spaces are trimmed before the cut. The other order would spend two characters of the limit
    // on the spaces and give a key two short of the expected one.
    p.setSlotPreset (0, "  " + huge);
    EXPECT_EQ (p.getSlotPreset (0), cut);
    p.setSlotInfo (1, huge, false, true, {});
    EXPECT_EQ (p.getSlotPreset (1), cut);
    p.presetLoaded (huge);
    EXPECT_EQ (p.getSlotPreset (0), cut);

    juce::MemoryBlock slot;
    ASSERT_TRUE (p.getSlotState (0, slot));
    const auto text = base64Of (slot);
    BrelkTalveAudioProcessor restored;
    const auto blob = hostBlob ("slotPresetA=\"" + huge + "\" slotPresetB=\"User/" + huge + "\"", text, text);
    restored.setStateInformation (blob.getData(), (int) blob.getSize());
    EXPECT_EQ (restored.getSlotPresets()[0], cut);
    EXPECT_EQ (restored.getSlotPresets()[1], ("User/" + huge).substring (0, talve::state::maxPresetKeyLength));

    juce::MemoryBlock saved;
    restored.getStateInformation (saved);
    // Two cut keys take two limits in ASCII; the bound leaves the rest for the slot states and
    // markup. Uncut keys would need more than six limits.
    EXPECT_LT (saved.getSize(), (size_t) 4 * talve::state::maxPresetKeyLength + 8192);

    EXPECT_EQ (talve::state::cleanPresetKey ("   "), "Factory/Default");
    EXPECT_EQ (talve::state::cleanPresetKey (" User/A "), "User/A");
}

// A copy carries the source's changed flag, key and baseline whichever way the
// flags differ: changed onto unchanged and unchanged onto changed.
TEST_F (SlotOperations, CopyCarriesTheSourceFlagsAndKeyNotTheTargets)
{
    struct Case
    {
        const char* name;
        int from;
        bool fromDirty;
    };

    for (const auto& c : { Case { "changed A onto clean B", 0, true }, Case { "clean A onto changed B", 0, false },
                           Case { "changed B onto clean A", 1, true }, Case { "clean B onto changed A", 1, false } })
    {
        BrelkTalveAudioProcessor q;
        q.selectSlotB(); // both slots hold a state and a baseline
        q.selectSlotA();
        // A is active again at this point, so copying from 0 writes the inactive slot and copying
        // from 1 writes the live one. The four cases thus cover both targets with both flag
        // values.
        const auto to = 1 - c.from;
        const std::vector<float> fromBaseline (13, 0.25f), toBaseline (13, 0.75f);
        q.setSlotInfo (c.from, "User/From", c.fromDirty, true, fromBaseline);
        // The target starts with the opposite flag, another key and a baseline of 0.75 against
        // 0.25, so none of the later checks can pass if the copy leaves that part out.
        q.setSlotInfo (to, "User/To", ! c.fromDirty, true, toBaseline);
        ASSERT_EQ (q.isSlotDirty (c.from), c.fromDirty) << c.name;
        ASSERT_EQ (q.isSlotDirty (to), ! c.fromDirty) << c.name;

        EXPECT_TRUE (q.copySlot (c.from, to)) << c.name;
        EXPECT_EQ (q.isSlotDirty (to), c.fromDirty) << c.name;
        EXPECT_EQ (q.isSlotDirty (c.from), c.fromDirty) << c.name;
        EXPECT_EQ (q.getSlotPreset (to), "User/From") << c.name;
        EXPECT_EQ (q.getSlotPreset (c.from), "User/From") << c.name;
        EXPECT_EQ (q.formatSlotBaseline (to), q.formatSlotBaseline (c.from)) << c.name;
    }
}
