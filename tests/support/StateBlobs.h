#pragma once

#include "core/BrelkTalveAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <vector>

// Builds state blobs by hand and records everything a state call may change.
namespace stateblobs
{
// XML text in JUCE's binary state framing, byte for byte, so broken XML can be wrapped too.
inline juce::MemoryBlock wrapXmlText (const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    return out.getMemoryBlock();
}

inline juce::String paramElement (const juce::String& paramID, const juce::String& value, const char* tag = "PARAM")
{
    return juce::String ("<") + tag + " id=\"" + paramID + "\" value=\"" + value + "\"/>";
}

// A slot state with the given PARAM elements (already written as text).
inline juce::String slotXml (const juce::String& params, bool withSentinel = true,
                             const char* rootTag = "TALVEParamsV1")
{
    return juce::String ("<") + rootTag + (withSentinel ? " filterOffSentinelsVersion=\"1\">" : ">") + params
           + "</" + rootTag + ">";
}

inline juce::String base64Of (const juce::MemoryBlock& blob) { return blob.toBase64Encoding(); }

// A host blob around the two slots' base-64 texts and the given root attributes.
inline juce::MemoryBlock hostBlob (const juce::String& attributes, const juce::String& stateA,
                                   const juce::String& stateB, const juce::String& extraChildren = {},
                                   const char* rootTag = "TALVEStateV1")
{
    return wrapXmlText (juce::String ("<") + rootTag + " " + attributes + ">" + extraChildren + "<STATE_A>" + stateA
                        + "</STATE_A><STATE_B>" + stateB + "</STATE_B></" + rootTag + ">");
}

inline juce::String zeroBaseline()
{
    return "0,0,0,0,0,0,0,0,0,0,0,0,0";
}

inline float realValue (BrelkTalveAudioProcessor& p, const char* paramID)
{
    return p.apvts.getRawParameterValue (paramID)->load();
}

inline void setReal (BrelkTalveAudioProcessor& p, const char* paramID, float value)
{
    auto* param = p.apvts.getParameter (paramID);
    param->setValueNotifyingHost (param->convertTo0to1 (value));
}

// Everything a state call may change, for "nothing changed" checks.
struct Snapshot
{
    std::vector<float> values;
    std::array<juce::MemoryBlock, 2> blobs;
    std::array<juce::String, 2> keys;
    std::array<std::array<float, 13>, 2> baselines {};
    std::array<bool, 2> dirty {}, hasBaseline {};
    std::array<juce::uint32, 2> masks {};
    bool isStateA = true;
    int generation = 0;
    int shortcuts = 0;

    // MemoryBlock's own comparison hands memcmp null pointers for empty blocks.
    static bool sameBlock (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
    {
        return a.getSize() == b.getSize() && (a.isEmpty() || a == b);
    }

    bool operator== (const Snapshot& o) const
    {
        return values == o.values && sameBlock (blobs[0], o.blobs[0]) && sameBlock (blobs[1], o.blobs[1]) && keys == o.keys && baselines == o.baselines
               && dirty == o.dirty && hasBaseline == o.hasBaseline && masks == o.masks && isStateA == o.isStateA
               && generation == o.generation && shortcuts == o.shortcuts;
    }
};

inline Snapshot snapshot (BrelkTalveAudioProcessor& p)
{
    Snapshot s;
    for (auto* param : p.getParameters())
        s.values.push_back (param->getValue());
    for (int slot = 0; slot < 2; ++slot)
    {
        const auto i = (size_t) slot;
        s.blobs[i] = p.getSlotModel().getStoredSlotState (slot);
        s.keys[i] = p.getSlotPreset (slot);
        s.baselines[i] = p.getSlotBaseline (slot);
        s.dirty[i] = p.isSlotDirty (slot);
        s.hasBaseline[i] = p.slotHasBaselineValues (slot);
        s.masks[i] = p.getSlotDirtyMask (slot);
    }
    s.isStateA = p.isSlotAActive();
    s.generation = p.getStateGeneration();
    s.shortcuts = p.uiShortcutsEnabled.load();
    return s;
}
} // namespace stateblobs
