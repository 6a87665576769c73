#include "ui/editor/StateClipboard.h"

namespace
{
// MemoryBlock's copy hands memcpy a null pointer for an empty block.
juce::MemoryBlock copyOf (const juce::MemoryBlock& block)
{
    return block.isEmpty() ? juce::MemoryBlock() : juce::MemoryBlock (block);
}
} // namespace

StateClipboard& StateClipboard::get()
{
    static StateClipboard clipboard;
    return clipboard;
}

StateClipboard::Contents StateClipboard::read() const
{
    const juce::ScopedLock held (lock);
    return { copyOf (state), presetKey, dirty, hasBaseline, baseline };
}

juce::MemoryBlock StateClipboard::readState() const
{
    const juce::ScopedLock held (lock);
    return copyOf (state);
}

void StateClipboard::store (Contents contents)
{
    const juce::ScopedLock held (lock);
    state.swapWith (contents.state);
    presetKey = std::move (contents.presetKey);
    dirty = contents.dirty;
    hasBaseline = contents.hasBaseline;
    baseline = std::move (contents.baseline);
}
