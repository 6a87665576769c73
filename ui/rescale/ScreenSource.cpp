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
        result.push_back ({ display.totalArea, display.userArea });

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
        if (bar.getX() > area.getX() || bar.getRight() < area.getRight())
            continue;

        if (bar.getY() <= area.getY() && bar.getBottom() > area.getY())
            area.setTop (juce::jmin (bar.getBottom(), area.getBottom()));
        else if (bar.getBottom() >= area.getBottom() && bar.getY() < area.getBottom())
            area.setBottom (juce::jmax (bar.getY(), area.getY()));
    }

    return area;
}

int readHostScaleFromHierarchy (const juce::Component& surface, int designWidth, int designHeight)
{
    const auto* wrapper = surface.getParentComponent();
    const auto* holder = wrapper != nullptr ? wrapper->getParentComponent() : nullptr;

    if (holder == nullptr || surface.getPeer() == nullptr)
        return 0;

    const auto area = dynamic_cast<const juce::AudioProcessorEditor*> (wrapper) != nullptr
                          ? wrapper->getLocalArea (holder, areaLeftForWrapper (*holder, *wrapper))
                          : wrapper->getLocalBounds();

    for (const auto scale : offeredScales)
    {
        const auto w = scaledSize (designWidth, scale);
        const auto h = scaledSize (designHeight, scale);

        if (std::abs (area.getWidth() - w) <= 1 && std::abs (area.getHeight() - h) <= 1 && wrapper->getWidth() == w
            && wrapper->getHeight() == h)
            return scale;
    }

    return 0;
}
} // namespace zuvRescale
