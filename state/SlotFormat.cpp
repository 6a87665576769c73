/*
 * Cleans a slot's preset key and turns its parameter tree into stored bytes.
 */
#include "state/SlotFormat.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace talve::state
{
juce::String cleanPresetKey (const juce::String& key)
{
    // The second trim drops whitespace the cut at maxPresetKeyLength leaves at the end.
    const auto trimmed = key.substring (0, maxPresetKeyLength * 2).trim().substring (0, maxPresetKeyLength).trim();
    return trimmed.isEmpty() ? juce::String (defaultPresetKey) : trimmed;
}

void writeSlotBlob (const juce::ValueTree& tree, juce::MemoryBlock& out)
{
    out.reset();
    if (auto xml = tree.createXml())
        juce::AudioProcessor::copyXmlToBinary (*xml, out);
}
} // namespace talve::state
