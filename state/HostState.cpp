// The host's state blob: both slots with their states, keys, flags and baselines,
// the active slot, the keyboard-shortcut flag, the bypass and the version.

#include "core/BrelkTalveAudioProcessor.h"

#include "state/Base64Blob.h"
#include "state/ParameterComparison.h"
#include "state/SlotFormat.h"
#include "state/StateTree.h"
#include "state/StateValidation.h"
#include "state/XmlGuard.h"

#include <cstdlib>

namespace
{
using namespace talve::state;

constexpr int maxHostBlobBytes = 4194304;
constexpr int maxSlotTextChars = 2097152;
const char* const hostRootTag = "TALVEStateV1";
const char* const pluginVersion = "1.5.4";

const char* slotSuffix (int slot) { return slot == 0 ? "A" : "B"; }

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
    for (auto* name : { "slotDirtyA", "slotDirtyB", "slotDirtyMaskA", "slotDirtyMaskB", "slotBaselineA01",
                        "slotBaselineB01" })
        if (root.hasAttribute (name))
            return true;
    return false;
}

// Thirteen strict numbers, each clamped to 0..1; false for anything else.
bool parseBaseline (const juce::String& text, std::array<float, BrelkTalveAudioProcessor::numTrackedParameters>& out)
{
    juce::StringArray pieces;
    pieces.addTokens (text, ",", "");
    if (pieces.size() != (int) out.size())
        return false;

    for (size_t i = 0; i < out.size(); ++i)
    {
        double v = 0.0;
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

//==============================================================================
void BrelkTalveAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    try
    {
        const juce::ScopedLock operation (slotOperationLock);
        juce::XmlElement root (hostRootTag);
        const auto active = activeSlot();

        root.setAttribute ("isStateA", active == 0 ? "1" : "0");
        root.setAttribute ("uiShortcutsEnabled", (uiShortcutsEnabled.load() & 1) != 0 ? "1" : "0");
        const auto* bypass = apvts.getRawParameterValue ("bypassOn");
        root.setAttribute ("globalBypassOn", bypass != nullptr && bypass->load() > 0.5f ? "1" : "0");

        std::array<juce::String, 2> keys;
        {
            const juce::SpinLock::ScopedLockType lock (slotPresetLock);
            keys = slotPreset;
        }
        root.setAttribute ("slotPresetA", keys[0]);
        root.setAttribute ("slotPresetB", keys[1]);

        root.setAttribute ("slotDirtyA", slotDirty[0].load() ? "1" : "0");
        root.setAttribute ("slotDirtyB", slotDirty[1].load() ? "1" : "0");
        root.setAttribute ("slotHasBaselineA", slotHasBaseline[0].load() ? "1" : "0");
        root.setAttribute ("slotHasBaselineB", slotHasBaseline[1].load() ? "1" : "0");

        root.setAttribute ("slotBaselineA01", formatSlotBaseline (0));
        root.setAttribute ("slotBaselineB01", formatSlotBaseline (1));

        {
            const juce::SpinLock::ScopedLockType lock (slotStateLock);
            captureCurrentState (slotStateBlob[(size_t) active]);
            for (int s = 0; s < 2; ++s)
                root.createNewChildElement (slotAttribute ("STATE_", s))
                    ->addTextElement (slotStateBlob[(size_t) s].toBase64Encoding());
        }

        root.setAttribute ("pluginVersion", pluginVersion);
        copyXmlToBinary (root, destData);
    }
    catch (...)
    {
        destData.reset();
    }
}

void BrelkTalveAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    try
    {
        const juce::ScopedLock operation (slotOperationLock);
        if (data == nullptr || sizeInBytes < 1 || sizeInBytes > maxHostBlobBytes)
            return;

        const auto xml = talve::xml::parseGuardedFromBinary (data, (size_t) sizeInBytes);
        if (xml == nullptr || ! xml->getTagName().equalsIgnoreCase (hostRootTag))
            return;

        std::array<SlotRestoreResult, 2> restored { restoreSlotFromStateXml (0, *xml),
                                                    restoreSlotFromStateXml (1, *xml) };
        if (! restored[0].ok && ! restored[1].ok)
            return;

        auto active = xml->getBoolAttribute ("isStateA", true) ? 0 : 1;
        if (! restored[0].ok || ! restored[1].ok)
        {
            active = restored[0].ok ? 0 : 1;
            restored[(size_t) (1 - active)] = restored[(size_t) active];
        }

        if (! applyStateBlob (restored[(size_t) active].state))
            return;

        std::array<juce::String, 2> keys { cleanPresetKey (restored[0].presetKey),
                                           cleanPresetKey (restored[1].presetKey) };
        {
            const juce::SpinLock::ScopedLockType lock (slotPresetLock);
            std::swap (keys, slotPreset); // the old keys are freed outside the lock
        }

        // The host's project only decides while the user has not set shortcuts in this process.
        const auto shortcutsText = xml->getStringAttribute ("uiShortcutsEnabled", "1");
        const auto shortcutsOn = std::strtol (shortcutsText.toRawUTF8(), nullptr, 10) != 0 ? 1 : 0;
        auto shortcuts = uiShortcutsEnabled.load();
        while ((shortcuts & 2) == 0
               && ! uiShortcutsEnabled.compare_exchange_weak (shortcuts, (shortcuts & ~1) | shortcutsOn))
        {
        }

        for (size_t s = 0; s < 2; ++s)
        {
            for (size_t i = 0; i < (size_t) numTrackedParameters; ++i)
                slotBaseline[s][i].store (restored[s].baseline[i]);
            slotHasBaseline[s].store (true);
            slotDirtyMask[s].store (restored[s].mask);
            slotDirty[s].store (restored[s].dirty);
        }

        {
            const juce::SpinLock::ScopedLockType lock (slotStateLock);
            for (size_t s = 0; s < 2; ++s)
                slotStateBlob[s].swapWith (restored[s].state);
        }

        isStateA.store (active == 0);
        storeSlotMask (active, liveMaskAgainstBaseline (active));
        dirtySuppressUntilMs.store (0);

        if (auto* bypass = apvts.getParameter ("bypassOn"))
            bypass->setValueNotifyingHost (xml->getBoolAttribute ("globalBypassOn", false) ? 1.0f : 0.0f);

        postChange();
        postRateCheck();
    }
    catch (...)
    {
    }
}

BrelkTalveAudioProcessor::SlotRestoreResult BrelkTalveAudioProcessor::restoreSlotFromStateXml (
    int slot, const juce::XmlElement& root)
{
    SlotRestoreResult result;
    const auto s = slotIndex (slot);

    const auto* stateElement = findChildIgnoringCase (root, slotAttribute ("STATE_", s));
    if (stateElement == nullptr)
        return result;

    const auto tree = readSlotTree (*stateElement, apvts);
    if (! tree.isValid())
        return result;

    writeSlotBlob (tree, result.state);
    if (result.state.getSize() < 1 || result.state.getSize() > maxSlotBlobBytes)
        return result;

    result.presetKey = root.getStringAttribute (slotAttribute ("slotPreset", s), defaultPresetKey);
    auto baselineText = root.getStringAttribute (slotAttribute ("slotBaseline", s) + "01");
    bool hasBaseline = true;

    if (hasCurrentSlotMetadata (root))
    {
        const auto maskName = slotAttribute ("slotDirtyMask", s);
        result.dirty = root.getIntAttribute (root.hasAttribute (maskName) ? maskName : slotAttribute ("slotDirty", s))
                       != 0;
        hasBaseline = root.getIntAttribute (slotAttribute ("slotHasBaseline", s), 1) != 0;
    }
    else if (const auto* meta = findChildIgnoringCase (root, "PRESET_META"))
    {
        if (const auto* slotMeta = findChildIgnoringCase (*meta, slotAttribute ("SLOT_", s)))
        {
            result.presetKey = slotMeta->getStringAttribute ("presetPath", result.presetKey);
            result.dirty = slotMeta->getIntAttribute ("dirtyMask") != 0;
            baselineText = slotMeta->getStringAttribute ("baseline");
        }
    }

    // An unusable baseline is replaced by the slot's own values: the slot reads as clean.
    const auto baselineValid = hasBaseline && parseBaseline (baselineText, result.baseline);
    if (! baselineValid)
        result.dirty = false;

    for (size_t i = 0; i < trackedParams.size(); ++i)
    {
        auto* param = trackedParams[i];
        const auto v = param != nullptr
                           ? param->convertTo0to1 ((float) tree.getChildWithProperty ("id", trackedParamIDs[i])["value"])
                           : 0.0f;
        if (! baselineValid)
            result.baseline[i] = v;
        if (! parameterValuesEqual (param, v, result.baseline[i]))
            result.mask |= (juce::uint32) 1 << i;
    }

    result.ok = true;
    return result;
}
