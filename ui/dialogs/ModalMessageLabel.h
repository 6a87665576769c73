#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zuvrik::ui
{
// A word-wrapped, centred message that scrolls (thin bar, wheel) when it is taller than
// its area. The label's font, colour and text feed the layout; its own text drawing is
// never used.
class ModalMessageLabel : public juce::Label, private juce::ScrollBar::Listener
{
public:
    ModalMessageLabel();
    ~ModalMessageLabel() override;

    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void colourChanged() override;

    // The height the message needs when the label is this wide.
    int getTextHeightForWidth (int width) const;

    juce::AttributedString buildAttributedText() const;

    bool isScrollable() const { return scrollBar.isVisible(); }
    double getScrollPosition() const { return scrollBar.getCurrentRangeStart(); }
    const juce::ScrollBar& getScrollBar() const noexcept { return scrollBar; }

    static constexpr int textInset = 14;
    static constexpr int scrollBarWidth = 10;
    static constexpr int heightPadding = 4;
    static constexpr double wheelStep = 140.0;
    static constexpr double smoothWheelStep = 512.0;

protected:
    void textWasChanged() override;

private:
    void scrollBarMoved (juce::ScrollBar* bar, double newRangeStart) override;
    int textWidthFor (int width) const { return juce::jmax (1, width - textInset); }

    juce::TextLayout layout;
    juce::ScrollBar scrollBar { true };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ModalMessageLabel)
};
} // namespace zuvrik::ui
