/*
 * Answers the size logic's questions about window, displays and time from JUCE's desktop, and
 * works out from component bounds which offered scale the host is showing. getHostScale hands over
 * to readHostScaleFromHierarchy, which for an audio editor wrapper uses areaLeftForWrapper to
 * discount bars in the holder. keepWindowOnDisplay stands apart and moves a window. No results are
 * stored, so each call measures the component tree or desktop afresh.
 */
#include "ui/rescale/ScreenSource.h"

#include "ui/rescale/RescaleScales.h"

namespace zuvRescale
{
bool ScreenSource::isShownInWindow (const juce::Component& surface) const
{
    return surface.isShowing() && surface.getPeer() != nullptr;
}

juce::Rectangle<float> ScreenSource::getScreenArea (const juce::Component& surface) const
{
    return surface.localAreaToGlobal (surface.getLocalBounds().toFloat());
}

std::vector<ScreenSource::Display> ScreenSource::getDisplays() const
{
    std::vector<Display> result;

    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        result.push_back ({ display.totalArea, display.userArea, display.isMain });

    return result;
}

int ScreenSource::getHostScale (const juce::Component& surface, int designWidth, int designHeight) const
{
    return readHostScaleFromHierarchy (surface, designWidth, designHeight);
}

juce::uint32 ScreenSource::getMillisecondCounter() const { return juce::Time::getMillisecondCounter(); }

double ScreenSource::getMillisecondCounterHiRes() const { return juce::Time::getMillisecondCounterHiRes(); }

juce::Rectangle<int> areaLeftForWrapper (const juce::Component& holder, const juce::Component& wrapper)
{
    auto area = holder.getLocalBounds();

    for (auto* child : holder.getChildren())
    {
        if (child == &wrapper || ! child->isVisible())
            continue;

        const auto bar = child->getBounds();
        // Only a child spanning the full remaining width counts as a bar; a narrower one merely
        // overlaps and takes no space away.
        if (bar.getX() > area.getX() || bar.getRight() < area.getRight())
            continue;

        // A 30 pixel bar on top of a 600 pixel holder leaves y 30 to 600. The area shrinks as the
        // loop runs, so a second bar from 30 to 50 counts too, provided it comes later in child
        // order. The clamps leave an empty area, not a negative one, when a bar covers everything.
        if (bar.getY() <= area.getY() && bar.getBottom() > area.getY())
            area.setTop (juce::jmin (bar.getBottom(), area.getBottom()));
        else if (bar.getBottom() >= area.getBottom() && bar.getY() < area.getBottom())
            area.setBottom (juce::jmax (bar.getY(), area.getY()));
    }

    return area;
}

void keepWindowOnDisplay (juce::Component& window)
{
    auto* peer = window.getPeer();
    // getPeer also finds the peer of an enclosing window, so isOnDesktop keeps a component
    // embedded in another window from being moved.
    if (! window.isOnDesktop() || peer == nullptr)
        return;

    // The window with whatever frame the window manager draws around it.
    const auto frameIfKnown = peer->getFrameSizeIfPresent();
    const auto frame = frameIfKnown ? *frameIfKnown : juce::BorderSize<int>();
    const auto bounds = frame.addedTo (window.getScreenBounds());
    const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (bounds);
    if (display == nullptr)
        return;

    // Right and bottom edges first, then left and top, which win when the window is the larger.
    const auto area = display->userArea;
    const auto x = juce::jmax (area.getX(), juce::jmin (bounds.getX(), area.getRight() - bounds.getWidth()));
    const auto y = juce::jmax (area.getY(), juce::jmin (bounds.getY(), area.getBottom() - bounds.getHeight()));

    // The sums above include the frame, but the window is positioned without it, so the left and
    // top borders are added back.
    if (x != bounds.getX() || y != bounds.getY())
        window.setTopLeftPosition (x + frame.getLeft(), y + frame.getTop());
}

int readHostScaleFromHierarchy (const juce::Component& surface, int designWidth, int designHeight)
{
    const auto* wrapper = surface.getParentComponent();
    const auto* holder = wrapper != nullptr ? wrapper->getParentComponent() : nullptr;

    if (holder == nullptr || surface.getPeer() == nullptr)
        return 0;

    // Converting the holder's free space into the wrapper's own coordinates takes out any
    // transform set on the wrapper, so it can be compared with unscaled sizes.
    const auto area = dynamic_cast<const juce::AudioProcessorEditor*> (wrapper) != nullptr
                          ? wrapper->getLocalArea (holder, areaLeftForWrapper (*holder, *wrapper))
                          : wrapper->getLocalBounds();

    for (const auto scale : offeredScales)
    {
        const auto w = scaledSize (designWidth, scale);
        const auto h = scaledSize (designHeight, scale);

        // The measured area may be a pixel off through rounding, but the wrapper's own size must
        // match exactly. If the wrapper has resized and its holder has not followed, no scale
        // matches and the result is 0.
        if (std::abs (area.getWidth() - w) <= 1 && std::abs (area.getHeight() - h) <= 1 && wrapper->getWidth() == w
            && wrapper->getHeight() == h)
            return scale;
    }

    return 0;
}
} // namespace zuvRescale
