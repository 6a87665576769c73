#include "ui/dialogs/ModalTransitionHost.h"

namespace zuvrik::ui
{
// Keeps the dialog out of the mouse's reach until it is fully shown.
class ModalTransitionHost::Container : public juce::Component
{
public:
    explicit Container (const ModalTransitionHost& ownerHost) : owner (ownerHost) {}

    bool hitTest (int x, int y) override { return owner.isFullyShown() && juce::Component::hitTest (x, y); }

private:
    const ModalTransitionHost& owner;
};

ModalTransitionHost::ModalTransitionHost()
    : container (std::make_unique<Container> (*this))
{
    setOpaque (false);
    setInterceptsMouseClicks (true, true);
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (false);

    container->setAlpha (0.0f);
    addAndMakeVisible (*container);

    // Ticks from the start, so that the editor is seen running while the dialog fades in.
    heartbeat.startTimer (tickMs);
}

ModalTransitionHost::~ModalTransitionHost()
{
    juce::Timer::stopTimer();
    heartbeat.stopTimer();
    setLookAndFeel (nullptr);
    onClosed = nullptr;
    container.reset();
}

bool ModalTransitionHost::acceptsInput() { return isFullyShown() && readingGate.accepts (clock()); }

juce::Colour ModalTransitionHost::getDimColour() const
{
    const auto alpha = juce::jlimit (0.0f, 1.0f, maxDimAlpha * dimProgress);
    return juce::Colour (0xFF000000).withAlpha ((juce::uint8) juce::roundToInt (alpha * 255.0f));
}

void ModalTransitionHost::setUnderlyingDim (juce::Rectangle<int> area, float alpha)
{
    alpha = juce::jlimit (0.0f, 1.0f, alpha);
    if (area == underlyingArea && juce::approximatelyEqual (alpha, underlyingAlpha))
        return;

    underlyingArea = area;
    underlyingAlpha = alpha;
    repaint();
}

// Under the host's own dim d = 0.55 p, a layer of alpha b gives 1 - (1 - b)(1 - d). It is
// chosen so that this runs straight from the underlying level (p = 0) to the dialog's
// (p = 1); d never exceeds 0.55, so the division is safe.
float ModalTransitionHost::underlyingFillAlpha() const
{
    const auto own = maxDimAlpha * dimProgress;
    const auto seen = underlyingAlpha + (maxDimAlpha - underlyingAlpha) * dimProgress;
    return juce::jlimit (0.0f, 1.0f, 1.0f - (1.0f - seen) / (1.0f - own));
}

float ModalTransitionHost::darknessOver (const juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* host = dynamic_cast<const ModalTransitionHost*> (child); host != nullptr && host->holdsDim)
            return host->getDimColour().getFloatAlpha();

    return 0.0f;
}

void ModalTransitionHost::paint (juce::Graphics& g)
{
    if (! holdsDim)
        return;

    if (underlyingAlpha > 0.0f && ! underlyingArea.isEmpty())
    {
        g.setColour (juce::Colours::black.withAlpha (underlyingFillAlpha()));
        g.fillRect (underlyingArea);
    }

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

    if (! closing)
        readingGate.shown (clock());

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
    readingGate.hidden();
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

    // A click elsewhere right after the answer acts at once; the rest of a double click on
    // the button that closed the dialog is the editor's to swallow.
    setInterceptsMouseClicks (false, false);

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
