// Feeds arbitrary bytes to everything that reads state from outside: the host
// state blob, slot blobs in JUCE's base-64 text and parameter-tree XML.
// The first byte picks the path; the rest is the input.

#include "core/BrelkTalveAudioProcessor.h"
#include "state/Base64Blob.h"
#include "state/SlotFormat.h"
#include "state/StateValidation.h"
#include "state/XmlGuard.h"

#include <juce_events/juce_events.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

namespace
{
struct FuzzHost
{
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<BrelkTalveAudioProcessor> processor = std::make_unique<BrelkTalveAudioProcessor>();
    juce::MemoryBlock cleanState;

    FuzzHost() { processor->getStateInformation (cleanState); }
};

FuzzHost& host()
{
    static FuzzHost instance;
    return instance;
}

juce::MemoryBlock framedXml (const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out << text;
    out.writeByte (0);
    return out.getMemoryBlock();
}

void feedHostBlob (BrelkTalveAudioProcessor& p, const void* data, size_t size)
{
    p.setStateInformation (data, (int) juce::jmin (size, (size_t) 8 * 1024 * 1024));

    // Whatever was accepted must save and load again.
    juce::MemoryBlock saved;
    p.getStateInformation (saved);
    p.setStateInformation (saved.getData(), (int) saved.getSize());
}

void feedSlotText (BrelkTalveAudioProcessor& p, const juce::String& text)
{
    juce::MemoryBlock blob;
    if (talve::base64::decodeBounded (text, blob, talve::state::maxSlotBlobBytes) && BrelkTalveAudioProcessor::isValidStateBlob (blob))
        p.setSlotState (1, blob);
}

void feedParameterXml (BrelkTalveAudioProcessor& p, const juce::String& text)
{
    if (auto xml = talve::xml::parseGuarded (text))
    {
        talve::state::validatePresetXml (*xml, p.apvts);
        auto tree = juce::ValueTree::fromXml (*xml);
        talve::state::sanitiseParameterTree (tree, p.apvts, { "bypassOn" });
        p.applyStateBlob (framedXml (text));
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Nothing the plug-in writes may reach the real home folder.
    char pattern[] = "/tmp/talve-fuzz-home-XXXXXX";
    if (auto* dir = mkdtemp (pattern))
        setenv ("HOME", dir, 1);
    host();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;

    auto& h = host();
    auto& p = *h.processor;
    const auto* body = data + 1;
    const auto bodySize = size - 1;
    const auto text = juce::String::fromUTF8 (reinterpret_cast<const char*> (body), (int) bodySize);

    switch (data[0] % 4)
    {
        case 0: feedHostBlob (p, body, bodySize); break;
        case 1: feedSlotText (p, text); break;
        case 2: feedParameterXml (p, text); break;
        default:
        {
            const auto framed = framedXml (text);
            feedHostBlob (p, framed.getData(), framed.getSize());
            break;
        }
    }

    // Start each input from the same state.
    p.setStateInformation (h.cleanState.getData(), (int) h.cleanState.getSize());
    return 0;
}
