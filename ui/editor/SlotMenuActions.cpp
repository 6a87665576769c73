#include "ui/editor/SlotMenuActions.h"

#include "core/BrelkTalveAudioProcessor.h"
#include "state/StateTree.h"
#include "ui/editor/StateClipboard.h"

#include <cmath>

namespace zuvSlotMenu
{
namespace
{
    const juce::String defaultPresetKey { "Factory/Default" };

    juce::String keyOrDefault (const juce::String& key)
    {
        const auto trimmed = key.trim();
        return trimmed.isEmpty() ? defaultPresetKey : trimmed;
    }

    std::vector<float> defaultBaseline (const BrelkTalveAudioProcessor& processor)
    {
        std::vector<float> baseline ((size_t) BrelkTalveAudioProcessor::numTrackedParameters, 0.0f);
        for (size_t i = 0; i < baseline.size(); ++i)
            if (const auto* param = processor.trackedParams[i])
            {
                const auto v = param->getDefaultValue();
                baseline[i] = std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v) : 0.0f;
            }
        return baseline;
    }

    juce::MemoryBlock defaultSlotBlob (BrelkTalveAudioProcessor& processor)
    {
        auto tree = processor.apvts.copyState();
        tree.setProperty ("filterOffSentinelsVersion", 1, nullptr);
        talve::state::resetParamValuesToDefaults (tree, processor.apvts);
        talve::state::stripSlotExcludedState (tree);

        juce::MemoryBlock blob;
        if (auto xml = tree.createXml())
            juce::AudioProcessor::copyXmlToBinary (*xml, blob);
        return blob;
    }
} // namespace

bool copyStateToClipboard (BrelkTalveAudioProcessor& processor, int slot, const SlotView& view)
{
    juce::MemoryBlock block;
    if (! processor.getSlotState (slot, block))
        return false;

    StateClipboard::get().store ({ std::move (block), keyOrDefault (view.presetKey), view.dirty,
                                   view.hasBaseline, view.baseline });
    return true;
}

bool canPaste()
{
    return BrelkTalveAudioProcessor::isValidStateBlob (StateClipboard::get().readState());
}

bool pasteClipboardIntoSlot (BrelkTalveAudioProcessor& processor, int slot)
{
    const auto copied = StateClipboard::get().read();
    if (! BrelkTalveAudioProcessor::isValidStateBlob (copied.state) || ! processor.setSlotState (slot, copied.state))
        return false;

    processor.setSlotInfo (slot, keyOrDefault (copied.presetKey), copied.dirty, copied.hasBaseline, copied.baseline);
    return true;
}

bool resetSlotToDefault (BrelkTalveAudioProcessor& processor, int slot)
{
    const auto blob = defaultSlotBlob (processor);
    if (blob.isEmpty() || ! processor.setSlotState (slot, blob))
        return false;

    processor.setSlotInfo (slot, defaultPresetKey, false, true, defaultBaseline (processor));
    return true;
}
} // namespace zuvSlotMenu
