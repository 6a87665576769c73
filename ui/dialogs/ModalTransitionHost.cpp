#include "ui/dialogs/ModalTransitionHost.h"

namespace zuvrik::ui
{
ModalTransitionHost::ModalTransitionHost()
    : container (std::make_unique<juce::Component>())
{
    setOpaque (false);
    setInterceptsMouseClicks (true, true);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);

    container->setAlpha (0.0f);
    addAndMakeVisible (*container);
}

ModalTransitionHost::~ModalTransitionHost()
{
    juce::Timer::stopTimer();
    setLookAndFeel (nullptr);
    onClosed = nullptr;
    container.reset();
}

juce::Colour ModalTransitionHost::getDimColour() const
{
    const auto alpha = juce::jlimit (0.0f, 1.0f, maxDimAlpha * dimProgress);
    return juce::Colour (0xFF000000).withAlpha ((juce::uint8) juce::roundToInt (alpha * 255.0f));
}

void ModalTransitionHost::paint (juce::Graphics& g)
{
    if (holdsDim)
        g.fillAll (getDimColour());
}

void ModalTransitionHost::timerCallback()
{
    const auto t = juce::jlimit (0.0, 1.0, (clock() - transitionStartMs) / (double) transitionMs);
    const auto e = (float) (t * t * (3.0 - 2.0 * t));

    // Component::setAlpha only notifies when the 8-bit value changes.
    if (container != nullptr)
        container->setAlpha (closing ? (1.0f - e) * containerAlphaAtClose : e);

    dimProgress = closing ? (1.0f - e) * dimFrom : dimFrom + (1.0f - dimFrom) * e;
    repaint();

    if (t < 1.0)
        return;

    juce::Timer::stopTimer();

    if (closing && onClosed)
    {
        // The callback usually deletes this host: nothing may touch a member after it.
        auto closed = std::move (onClosed);
        onClosed = nullptr;
        closed();
    }
}

void ModalTransitionHost::startOpening()
{
    if (auto* parent = getParentComponent())
    {
        for (auto* child : parent->getChildren())
        {
            auto* other = dynamic_cast<ModalTransitionHost*> (child);

            if (other != nullptr && other != this && other->holdsDim)
            {
                dimFrom = other->dimProgress;
                other->holdsDim = false;
                other->repaint();
            }
        }
    }

    dimProgress = dimFrom;
    startTransition();
}

void ModalTransitionHost::startClose (std::function<void()> closed)
{
    if (closing)
        return;

    closing = true;
    onClosed = std::move (closed);
    containerAlphaAtClose = container != nullptr ? container->getAlpha() : 0.0f;
    dimFrom = dimProgress;

    if (holdsDim)
    {
        if (auto* parent = getParentComponent())
        {
            for (int i = parent->getNumChildComponents(); --i >= 0;)
            {
                auto* other = dynamic_cast<ModalTransitionHost*> (parent->getChildComponent (i));

                if (other != nullptr && other != this && ! other->closing)
                {
                    handDimTo (*other);
                    break;
                }
            }
        }
    }

    if (container != nullptr)
        container->setEnabled (false);

    startTransition();
}

// The dialog below keeps the editor dark while this one fades out.
void ModalTransitionHost::handDimTo (ModalTransitionHost& other)
{
    other.holdsDim = true;
    other.dimProgress = dimFrom;
    other.dimFrom = dimFrom;
    holdsDim = false;
    other.repaint();
}

void ModalTransitionHost::startTransition()
{
    transitionStartMs = clock();
    juce::Timer::startTimer (tickMs);
}
} // namespace zuvrik::ui
