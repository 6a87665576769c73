/*
 * Carries out copy, paste and reset on one slot of the processor. Copy joins the slot's stored
 * bytes with the key, flags and baseline the editor passes in. Paste and reset both end in the
 * slot model's storeSlot and return its result; paste takes its blob from the clipboard, reset
 * builds one from the parameter defaults.
 */
#include "ui/editor/SlotMenuActions.h"

#include "core/BrelkTalveAudioProcessor.h"
#include "state/SlotFormat.h"
#include "state/StateTree.h"
#include "ui/editor/StateClipboard.h"

#include <cmath>

namespace zuvSlotMenu
{
namespace
{
    // One normalised value per tracked parameter, in the slot model's order. A null entry or a
    // non-finite default stays 0, and a default of 1.2 would become 1.
    std::vector<float> defaultBaseline (const BrelkTalveAudioProcessor& processor)
    {
        std::vector<float> baseline ((size_t) BrelkTalveAudioProcessor::numTrackedParameters, 0.0f);
        for (size_t i = 0; i < baseline.size(); ++i)
            if (const auto* param = processor.getSlotModel().getTrackedParameters()[i])
            {
                const auto v = param->getDefaultValue();
                baseline[i] = std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v) : 0.0f;
            }
        return baseline;
    }

    juce::MemoryBlock defaultSlotBlob (BrelkTalveAudioProcessor& processor)
    {
        // copyState returns a separate tree, so the property set below does not reach the live
        // one.
        auto tree = processor.apvts.copyState();
        tree.setProperty ("filterOffSentinelsVersion", 1, nullptr);
        talve::state::resetParamValuesToDefaults (tree, processor.apvts);
        talve::state::stripSlotExcludedState (tree);

        juce::MemoryBlock blob;
        talve::state::writeSlotBlob (tree, blob);
        return blob;
    }
} // namespace

bool copyStateToClipboard (BrelkTalveAudioProcessor& processor, int slot, const SlotView& view)
{
    juce::MemoryBlock block;
    // A failed read returns before the clipboard is written, so its earlier content survives.
    if (! processor.getSlotState (slot, block))
        return false;

    StateClipboard::get().store ({ std::move (block), talve::state::cleanPresetKey (view.presetKey), view.dirty,
                                   view.hasBaseline, view.baseline });
    return true;
}

bool canPaste()
{
    return BrelkTalveAudioProcessor::isValidStateBlob (StateClipboard::get().readState());
}

bool pasteClipboardIntoSlot (BrelkTalveAudioProcessor& processor, int slot)
{
    // Validated here again, because another editor may have changed the shared clipboard since
    // canPaste was asked.
    const auto copied = StateClipboard::get().read();
    return BrelkTalveAudioProcessor::isValidStateBlob (copied.state)
           && processor.getSlotModel().storeSlot (slot, copied.state, copied.presetKey, copied.dirty,
                                                  copied.hasBaseline, copied.baseline);
}

bool resetSlotToDefault (BrelkTalveAudioProcessor& processor, int slot)
{
    const auto blob = defaultSlotBlob (processor);
    // An empty blob never reaches storeSlot. The slot is stored as not dirty, with the defaults as
    // its baseline.
    return ! blob.isEmpty()
           && processor.getSlotModel().storeSlot (slot, blob, talve::state::defaultPresetKey, false, true,
                                                  defaultBaseline (processor));
}
} // namespace zuvSlotMenu
