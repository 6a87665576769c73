#pragma once

#include "ui/dialogs/EventClock.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <optional>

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

    // The one judgement of a press on the dialog's buttons: it may begin a click only
    // when the dialog is fully shown and the press was made after that. A press made
    // before (one that waited while the editor was busy) answers nothing, however late it
    // is handled. Both moments are compared on the clock of the events' own times; where
    // that clock cannot be placed, the press counts as made after.
    bool acceptsPress (const juce::MouseEvent& e) const;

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

    // Places the moment the dialog was fully shown on the clock of the presses' own times,
    // when a press is judged: what is learnt by then, the judged press included, is the
    // best there is. Without it, a press handled once the dialog is shown counts as made
    // after that.
    EventClock* pressClock = nullptr;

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
    std::optional<double> shownAtMs;
    bool answeredByClick = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModalTransitionHost)
};
} // namespace zuvrik::ui
