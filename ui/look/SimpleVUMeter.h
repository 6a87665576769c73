#pragma once

#include "ui/look/Animation.h"

#include <juce_gui_basics/juce_gui_basics.h>

// The thin level bar behind a fader. It has no timer: the editor's tick calls update().
class SimpleVUMeter : public juce::Component
{
public:
    SimpleVUMeter();

    void update();
    void setSources (std::function<float()> level, std::function<bool()> active);
    void detachSources();

    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;

    // How the bar's colour runs from the top: red for 8 pixels, white from 24 on.
    static juce::ColourGradient barGradient (float width, float height, float level);

    std::function<float()> levelSource;
    std::function<bool()> activitySource;
    juce::uint32 lastTickMs = 0;
    int inactiveTicks = 3;
    float displayLevel = 0.0f;
    float holdSeconds = 0.0f;
    float lastPaintedLevel = -1.0f;

    zuvAnim::Clock clock { &zuvAnim::systemNow };

private:
    void resetMotion (juce::uint32 tickMs);
    void repaintIfMessageThread();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SimpleVUMeter)
};
