#pragma once

#include "ui/dialogs/ReadingGate.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace zuvrik::ui
{
// A full-editor layer that darkens what lies below and fades its container (which holds
// the dialog) in and out. With several dialogs open only one host paints the darkness,
// so stacked dialogs never add a second dark layer.
class ModalTransitionHost : public juce::Component, public juce::Timer
{
public:
    ModalTransitionHost();
    ~ModalTransitionHost() override;

    void paint (juce::Graphics& g) override;
    void timerCallback() override;

    // Takes the darkness over from any other host of the same parent and starts the fade in.
    void startOpening();

    // Starts the closing fade; `closed` runs once when it ends. Ignored while already closing.
    void startClose (std::function<void()> closed);

    juce::Component* getContainer() const noexcept { return container.get(); }
    bool isClosing() const noexcept { return closing; }
    bool holdsTheDim() const noexcept { return holdsDim; }
    float getDimProgress() const noexcept { return dimProgress; }
    bool isTransitionRunning() const { return juce::Timer::isTimerRunning(); }

    // Open and done fading in: only then can the user see the question a key or a click
    // would answer. Until then every press lands on the host itself, and so does its
    // release, so a press begun during the fade never becomes a click on the dialog.
    bool isFullyShown() const { return ! closing && ! isTransitionRunning(); }

    // The one judgement of input on the question, a press on its buttons or a key: it
    // may answer only once the dialog has been fully shown for a moment in which the
    // editor really ran (see ReadingGate). Input refused here answers nothing, however
    // late it is handled.
    bool acceptsInput();

    // Input handled now would be accepted; asking changes nothing.
    bool isReadable() const { return isFullyShown() && readingGate.wouldAccept (clock()); }

    // The answer came from a click on one of the dialog's buttons, so the rest of a
    // double click on that button is still to come.
    bool wasAnsweredByClick() const noexcept { return answeredByClick; }
    void noteAnsweredByClick() noexcept { answeredByClick = true; }

    // The darkness as painted: black at 0.55 of the progress, in 8 bits.
    juce::Colour getDimColour() const;

    // Darkness the parent already shows over `area` (a bypassed editor's dim layer, which
    // the parent hides while dialogs are open). The host holding the dim paints it in its
    // place, so the darkness there moves between that level and the dialog's without
    // passing through full brightness.
    void setUnderlyingDim (juce::Rectangle<int> area, float alpha);

    // How dark the dialogs among parent's children make it now (0 without any).
    static float darknessOver (const juce::Component& parent);

    static constexpr int transitionMs = 250;
    static constexpr int tickMs = 16;
    static constexpr float maxDimAlpha = 0.55f;

    // Where the transition reads the time; tests drive it by hand.
    std::function<double()> clock { &juce::Time::getMillisecondCounterHiRes };

private:
    class Container;

    void startTransition();
    void handDimTo (ModalTransitionHost& other);
    float underlyingFillAlpha() const;

    std::unique_ptr<juce::Component> container;
    std::function<void()> onClosed;
    double transitionStartMs = 0.0;
    float containerAlphaAtClose = 0.0f;
    float dimFrom = 0.0f;
    float dimProgress = 0.0f;
    bool closing = false;
    bool holdsDim = true;
    juce::Rectangle<int> underlyingArea;
    float underlyingAlpha = 0.0f;
    ReadingGate readingGate;
    juce::TimedCallback heartbeat { [this]
                                    { readingGate.ran (clock()); } };
    bool answeredByClick = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModalTransitionHost)
};
} // namespace zuvrik::ui
