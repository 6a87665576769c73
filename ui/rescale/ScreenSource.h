#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace zuvRescale
{
// What the size logic learns about where it is shown: whether it is in a window,
// where it sits on screen, the displays, the size the host gives it, and the time.
// The real one reads the desktop; tests hand in their own to drive the logic without X.
class ScreenSource
{
public:
    struct Display
    {
        juce::Rectangle<int> totalArea, userArea;
        bool isMain = false; // the display a host most likely opens a new window on
    };

    virtual ~ScreenSource() = default;

    // Showing, inside a window that has a peer.
    virtual bool isShownInWindow (const juce::Component& surface) const;

    // The surface's own area carried up to the screen, with every transform on the way.
    virtual juce::Rectangle<float> getScreenArea (const juce::Component& surface) const;

    virtual std::vector<Display> getDisplays() const;

    // The scale (75, 100, 150, 200) the host shows for a design of the given size, or 0.
    virtual int getHostScale (const juce::Component& surface, int designWidth, int designHeight) const;

    virtual juce::uint32 getMillisecondCounter() const;
    virtual double getMillisecondCounterHiRes() const;
};

// Reads the host's scale from the component tree: the surface's parent is the
// wrapper, the wrapper's parent is whatever the host holds it in.
int readHostScaleFromHierarchy (const juce::Component& surface, int designWidth, int designHeight);

// The part of the holder left for the wrapper: full-width bars the holder shows
// along its top or bottom edge (a standalone window's notice bar) are not part of it.
juce::Rectangle<int> areaLeftForWrapper (const juce::Component& holder, const juce::Component& wrapper);

// Moves a window on the desktop back onto the display it overlaps most, as far as it
// fits, so that its top-left corner (and its title bar) stays reachable.
void keepWindowOnDisplay (juce::Component& window);
} // namespace zuvRescale
