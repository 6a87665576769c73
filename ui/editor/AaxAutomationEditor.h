#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <utility>

// Hosts may ask which parameter belongs to a control of the editor's window.
// Under an AAX wrapper a transparent shield over the editor claims the
// automation click (Ctrl+Command with the left button) on tied controls and
// remembers the parameter; every other click passes through.
namespace zuvAaxAutomation
{
// The control property that names a control's parameter index.
inline const juce::Identifier parameterProperty { "zuvAaxAutomationParameter" };

// For controls that hold several parameters.
class ParameterHitTest
{
public:
    virtual ~ParameterHitTest() = default;
    virtual int getParameterIndexAt (juce::Point<int> localPoint) = 0;
};

// The shield's gesture tests. Outside macOS JUCE's Command is Ctrl, so there the
// automation click is Ctrl with the left button. Alt never matters.
bool isClaimGesture (juce::ModifierKeys current);
bool isClaimMouseDown (juce::ModifierKeys current, juce::ModifierKeys eventButtons);

class Editor : public juce::AudioProcessorEditor
{
public:
    explicit Editor (juce::AudioProcessor& processor);
    ~Editor() override;

    int getControlParameterIndex (juce::Component& component) override;

    class GestureShield;
    GestureShield* getShield() const noexcept { return shield.get(); }

private:
    std::unique_ptr<GestureShield> shield;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Editor)
};

class Editor::GestureShield : public juce::Component, public juce::ComponentListener
{
public:
    GestureShield (juce::Component& editorToCover, juce::AudioProcessor& processor);
    ~GestureShield() override;

    // (found, index): found when a tied control lies at the point (shield coordinates);
    // index is -1 when its parameter is unknown or not automatable.
    std::pair<bool, int> findParameterAt (juce::Point<int> point);

    bool hitTest (int x, int y) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent&) override {}
    void mouseUp (const juce::MouseEvent&) override {}
    void mouseDoubleClick (const juce::MouseEvent&) override {}

    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentChildrenChanged (juce::Component&) override;

    int parameterIndex = -1;
    juce::Component* owner = nullptr;
    bool searching = false;
    bool raising = false;

private:
    std::pair<bool, int> checkedIndex (int index) const;

    juce::AudioProcessor& audioProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GestureShield)
};
} // namespace zuvAaxAutomation
