/*
 * Turns the two slots and a few global settings into one binary XML blob for the host, and back.
 * Each slot's parameter state travels as base-64 text in its own child element, while keys, flags
 * and baselines are attributes of the root. Reading first builds both slots as separate results,
 * then hands them to the slot model together, and touches the shortcut and bypass settings only
 * after the model has accepted them. Two layouts of slot metadata are understood, and the
 * attributes on the root win over the nested one.
 */
#include "state/HostState.h"

#include "state/Base64Blob.h"
#include "state/ParameterComparison.h"
#include "state/StateTree.h"
#include "state/StateValidation.h"
#include "state/XmlGuard.h"

#include <cstdlib>

namespace
{
using namespace talve::state;

// The limits are 4 MiB for the whole blob and 2 Mi characters for one slot's text; both are tested
// before anything is decoded.
constexpr int maxHostBlobBytes = 4194304;
constexpr int maxSlotTextChars = 2097152;
const char* const hostRootTag = "TALVEStateV1";
const char* const pluginVersion = "1.5.4";

const char* slotSuffix (int slot) { return slot == 0 ? "A" : "B"; }

// For example, "slotPreset" and slot 0 give "slotPresetA"; any slot other than 0 gets "B".
juce::String slotAttribute (const char* name, int slot) { return juce::String (name) + slotSuffix (slot); }

juce::XmlElement* findChildIgnoringCase (const juce::XmlElement& parent, const juce::String& tag)
{
    for (auto* child = parent.getFirstChildElement(); child != nullptr; child = child->getNextElement())
        if (child->getTagName().equalsIgnoreCase (tag))
            return child;
    return nullptr;
}

bool hasCurrentSlotMetadata (const juce::XmlElement& root)
{
    // One of these attributes, for either slot, is enough to read both slots by the root layout
    // and ignore PRESET_META.
    for (auto* name : { "slotDirtyA", "slotDirtyB", "slotDirtyMaskA", "slotDirtyMaskB", "slotBaselineA01",
                        "slotBaselineB01" })
        if (root.hasAttribute (name))
            return true;
    return false;
}

// Thirteen strict numbers, each clamped to 0..1; false for anything else.
bool parseBaseline (const juce::String& text, SlotModel::Baseline& out)
{
    juce::StringArray pieces;
    pieces.addTokens (text, ",", "");
    if (pieces.size() != (int) out.size())
        return false;

    for (size_t i = 0; i < out.size(); ++i)
    {
        double v = 0.0;
        // A failure here leaves out partly overwritten, so the caller must not use it after false.
        // restoreSlotFromStateXml then refills the entries from the slot's values.
        if (! parseStrictNumber (pieces[(int) i], v))
            return false;
        out[i] = (float) juce::jlimit (0.0, 1.0, v);
    }
    return true;
}

// The parameter tree of one slot's base-64 text, checked and cleaned; invalid when unusable.
juce::ValueTree readSlotTree (const juce::XmlElement& stateElement, juce::AudioProcessorValueTreeState& apvts)
{
    const auto text = stateElement.getAllSubText().trim();
    if (text.isEmpty() || text.length() > maxSlotTextChars)
        return {};

    juce::MemoryBlock blob;
    if (! talve::base64::decodeBounded (text, blob, maxSlotBlobBytes))
        return {};

    auto xml = talve::xml::parseGuardedFromBinary (blob.getData(), blob.getSize());
    // The XML is validated before it becomes a tree; the steps after this change the tree itself,
    // so what comes back can differ from what the host stored.
    if (xml == nullptr || ! validatePresetXml (*xml, apvts))
        return {};

    auto tree = juce::ValueTree::fromXml (*xml);
    migrateLegacyFilterBoundaryValues (tree);
    if (! sanitiseParameterTree (tree, apvts, { "bypassOn" }))
        return {};

    stripSlotExcludedState (tree);
    return tree;
}
} // namespace

namespace talve::state
{

//==============================================================================
HostState::HostState (SlotModel& slotModel, std::atomic<int>& shortcutsFlag)
    : slots (slotModel),
      uiShortcutsEnabled (shortcutsFlag)
{
}

void HostState::write (juce::MemoryBlock& destData)
{
    try
    {
        // Held to the end, so that flags, baselines and states all describe the same moment.
        const juce::ScopedLock operation (slots.getOperationLock());
        juce::XmlElement root (hostRootTag);
        const auto active = slots.getActiveSlot();

        root.setAttribute ("isStateA", active == 0 ? "1" : "0");
        // Only the setting in bit 0 is saved. A value of 3, on and chosen by the user, is written
        // as "1", and 2 as "0".
        root.setAttribute ("uiShortcutsEnabled", (uiShortcutsEnabled.load() & 1) != 0 ? "1" : "0");
        const auto* bypass = slots.getParameterTree().getRawParameterValue ("bypassOn");
        root.setAttribute ("globalBypassOn", bypass != nullptr && bypass->load() > 0.5f ? "1" : "0");

        const auto keys = slots.getSlotPresets();
        root.setAttribute ("slotPresetA", keys[0]);
        root.setAttribute ("slotPresetB", keys[1]);

        root.setAttribute ("slotDirtyA", slots.isSlotDirty (0) ? "1" : "0");
        root.setAttribute ("slotDirtyB", slots.isSlotDirty (1) ? "1" : "0");
        root.setAttribute ("slotHasBaselineA", slots.slotHasBaselineValues (0) ? "1" : "0");
        root.setAttribute ("slotHasBaselineB", slots.slotHasBaselineValues (1) ? "1" : "0");

        root.setAttribute ("slotBaselineA01", slots.formatSlotBaseline (0));
        root.setAttribute ("slotBaselineB01", slots.formatSlotBaseline (1));

        const auto states = slots.refreshedStoredStates();
        // The children are named STATE_A and STATE_B; readSlotTree decodes their text again.
        for (int s = 0; s < 2; ++s)
            root.createNewChildElement (slotAttribute ("STATE_", s))->addTextElement (states[(size_t) s].toBase64Encoding());

        root.setAttribute ("pluginVersion", pluginVersion);
        juce::AudioProcessor::copyXmlToBinary (root, destData);
    }
    catch (...)
    {
        // The host gets an empty block rather than a partly written one.
        destData.reset();
    }
}

void HostState::read (const void* data, int sizeInBytes)
{
    try
    {
        const juce::ScopedLock operation (slots.getOperationLock());
        if (data == nullptr || sizeInBytes < 1 || sizeInBytes > maxHostBlobBytes)
            return;

        const auto xml = talve::xml::parseGuardedFromBinary (data, (size_t) sizeInBytes);
        if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (hostRootTag))
            return;

        // Nothing in the slot model has changed up to here: both results are local, so a blob with
        // no usable slot can still be dropped.
        std::array<SlotRestoreResult, 2> restored { restoreSlotFromStateXml (0, *xml),
                                                    restoreSlotFromStateXml (1, *xml) };
        if (! restored[0].ok && ! restored[1].ok)
            return;

        auto active = xml->getBoolAttribute ("isStateA", true) ? 0 : 1;
        // With one usable slot, that slot becomes active and is copied over the other. If A fails
        // and B is good, active is 1 and both slots receive B's content, whatever isStateA says.
        if (! restored[0].ok || ! restored[1].ok)
        {
            active = restored[0].ok ? 0 : 1;
            restored[(size_t) (1 - active)] = restored[(size_t) active];
        }

        // Leaving here keeps the shortcut and bypass settings from changing when the slots did
        // not.
        if (! slots.restoreSlots (restored, active))
            return;

        restoreShortcutSetting (*xml);

        // The bypass belongs to the whole plug-in, not to a slot, so it comes from the root and is
        // set after the slots. A blob without the attribute turns it off.
        if (auto* bypass = slots.getParameterTree().getParameter ("bypassOn"))
            bypass->setValueNotifyingHost (xml->getBoolAttribute ("globalBypassOn", false) ? 1.0f : 0.0f);
    }
    catch (...)
    {
    }
}

// The host's project only decides while the user has not set shortcuts in this process.
void HostState::restoreShortcutSetting (const juce::XmlElement& root)
{
    const auto shortcutsText = root.getStringAttribute ("uiShortcutsEnabled", "1");
    // A missing attribute counts as on, while text that does not start with a number gives 0 and
    // so counts as off.
    const auto shortcutsOn = std::strtol (shortcutsText.toRawUTF8(), nullptr, 10) != 0 ? 1 : 0;
    auto shortcuts = uiShortcutsEnabled.load();
    // A failed exchange reloads `shortcuts`, and the test of bit 1 runs again, so a choice the
    // user makes in between wins. With 1 stored and "0" in the blob, the new value is (1 & ~1) | 0
    // = 0.
    while ((shortcuts & 2) == 0
           && ! uiShortcutsEnabled.compare_exchange_weak (shortcuts, (shortcuts & ~1) | shortcutsOn))
    {
    }
}

SlotRestoreResult HostState::restoreSlotFromStateXml (int slot, const juce::XmlElement& root) const
{
    // The early returns below hand this back without setting ok, which is how read() learns that
    // the slot is unusable.
    SlotRestoreResult result;
    const auto s = slot > 0 ? 1 : 0;
    auto& apvts = slots.getParameterTree();
    const auto& trackedParams = slots.getTrackedParameters();
    const auto& trackedParamIDs = slots.getTrackedParameterIDs();

    const auto* stateElement = findChildIgnoringCase (root, slotAttribute ("STATE_", s));
    if (stateElement == nullptr)
        return result;

    const auto tree = readSlotTree (*stateElement, apvts);
    if (! tree.isValid())
        return result;

    // The state is written anew from the cleaned tree, not copied from the host's bytes, so its
    // size has to be checked again.
    writeSlotBlob (tree, result.state);
    if (result.state.getSize() < 1 || result.state.getSize() > maxSlotBlobBytes)
        return result;

    result.presetKey = root.getStringAttribute (slotAttribute ("slotPreset", s), defaultPresetKey);
    auto baselineText = root.getStringAttribute (slotAttribute ("slotBaseline", s) + "01");
    bool hasBaseline = true;

    if (hasCurrentSlotMetadata (root))
    {
        const auto maskName = slotAttribute ("slotDirtyMask", s);
        // The mask attribute is preferred when present, and any nonzero value means dirty. write()
        // stores only the plain flag, so its own blobs take the second name.
        result.dirty = root.getIntAttribute (root.hasAttribute (maskName) ? maskName : slotAttribute ("slotDirty", s))
                       != 0;
        hasBaseline = root.getIntAttribute (slotAttribute ("slotHasBaseline", s), 1) != 0;
    }
    else if (const auto* meta = findChildIgnoringCase (root, "PRESET_META"))
    {
        if (const auto* slotMeta = findChildIgnoringCase (*meta, slotAttribute ("SLOT_", s)))
        {
            // The nested layout replaces the key only if it has one, but its baseline text is
            // taken even when missing, which then fails to parse.
            result.presetKey = slotMeta->getStringAttribute ("presetPath", result.presetKey);
            result.dirty = slotMeta->getIntAttribute ("dirtyMask") != 0;
            baselineText = slotMeta->getStringAttribute ("baseline");
        }
    }

    // An unusable baseline is replaced by the slot's own values: the slot reads as clean.
    const auto baselineValid = hasBaseline && parseBaseline (baselineText, result.baseline);
    if (! baselineValid)
        result.dirty = false;

    // Index i means the same parameter in the tracked lists, the baseline and the mask, so their
    // orders must stay in step.
    for (size_t i = 0; i < trackedParams.size(); ++i)
    {
        auto* param = trackedParams[i];
        // The tree holds real-world values while baselines are normalised, so the value is
        // converted before the two are compared.
        const auto v = param != nullptr
                           ? param->convertTo0to1 ((float) tree.getChildWithProperty ("id", trackedParamIDs[i])["value"])
                           : 0.0f;
        if (! baselineValid)
            result.baseline[i] = v;
        // The mask is worked out afresh instead of being taken from the blob: differences in
        // parameters 0 and 3 give 1 | 8 = 9. The dirty flag is not derived from it.
        if (! parameterValuesEqual (param, v, result.baseline[i]))
            result.mask |= (juce::uint32) 1 << i;
    }

    result.ok = true;
    return result;
}
} // namespace talve::state
