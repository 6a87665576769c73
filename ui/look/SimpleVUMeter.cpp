/*
 * Turns a polled level into a smoothed bar that rises fast, holds briefly and falls slowly. Each
 * update() reads the sources, moves displayLevel by an amount that depends on the time since the
 * last tick, and asks for a repaint only when the change would show. paint() reads displayLevel
 * alone, so drawing never calls the sources. Swapping or detaching the sources resets the motion,
 * which makes the bar start again from zero.
 */
#include "ui/look/SimpleVUMeter.h"

#include "ui/look/ZuvColours.h"

#include <cmath>

namespace
{
constexpr float quietLevel = 0.0005f;
constexpr float peakHoldSeconds = 0.1f;
constexpr float riseSeconds = 0.04f;
constexpr float fallSeconds = 0.42f;
constexpr float maxRisePerSecond = 24.0f;
constexpr float maxFallPerSecond = 5.0f;
} // namespace

SimpleVUMeter::SimpleVUMeter()
    : lastTickMs (zuvAnim::systemNow())
{
    setOpaque (false);
    setInterceptsMouseClicks (false, false);
    setWantsKeyboardFocus (false);
}

void SimpleVUMeter::resetMotion (juce::uint32 tickMs)
{
    inactiveTicks = 3;
    displayLevel = 0.0f;
    holdSeconds = 0.0f;
    // No real level is negative, so -1 makes the next visible update with a source repaint.
    lastPaintedLevel = -1.0f;
    lastTickMs = tickMs;
}

void SimpleVUMeter::repaintIfMessageThread()
{
    // JUCE components may only be repainted on the message thread; on another one the reset still
    // happens and the repaint is left out.
    if (juce::MessageManager::existsAndIsCurrentThread())
        repaint();
}

void SimpleVUMeter::setSources (std::function<float()> level, std::function<bool()> active)
{
    levelSource = std::move (level);
    activitySource = std::move (active);
    resetMotion (clock());
    repaintIfMessageThread();
}

void SimpleVUMeter::detachSources()
{
    levelSource = nullptr;
    activitySource = nullptr;
    resetMotion (0);
    repaintIfMessageThread();
}

void SimpleVUMeter::update()
{
    if (! levelSource)
        return;

    const auto now = clock();

    if (! isVisible())
    {
        // Keeping the time current while hidden stops the bar from making one large step when it
        // is shown again.
        lastTickMs = now;
        return;
    }

    // Zero stands for no earlier tick and counts as one frame at 60 Hz. The unsigned difference
    // stays right when the millisecond counter wraps.
    const auto dt = lastTickMs == 0 ? 1.0f / 60.0f : (float) (juce::uint32) (now - lastTickMs) / 1000.0f;
    lastTickMs = now;
    // A long stall counts as at most a quarter of a second of motion.
    const auto k = juce::jmin (0.25f, dt);

    auto level = levelSource();
    level = std::isfinite (level) ? juce::jlimit (0.0f, 1.0f, level) : 0.0f;

    if (activitySource && ! activitySource() && level <= quietLevel)
    {
        const auto before = inactiveTicks;
        inactiveTicks = juce::jmin (3, inactiveTicks + 1);

        // The level is forced to zero from the third quiet, inactive tick in a row; a reset starts
        // the count at 3, so there the first such tick is enough.
        if (before >= 2)
            level = 0.0f;
    }
    else
    {
        inactiveTicks = 0;
    }

    if (level >= displayLevel)
    {
        holdSeconds = peakHoldSeconds;
    }
    else if (holdSeconds > 0.0f)
    {
        holdSeconds = juce::jmax (0.0f, holdSeconds - k);
        // Aiming at the level already shown freezes the bar until the hold runs out.
        level = displayLevel;
    }

    const auto tau = level > displayLevel ? riseSeconds : fallSeconds;
    // An exponential approach keeps the speed independent of the tick rate. At 1/60 s a rise
    // covers about 34% of the gap and a fall about 4%.
    auto a = 1.0f - std::exp (-k / tau);
    a = std::isfinite (a) ? juce::jlimit (0.0f, 1.0f, a) : 1.0f;
    const auto moved = displayLevel + (level - displayLevel) * a;

    auto next = displayLevel + juce::jlimit (-maxFallPerSecond * k, maxRisePerSecond * k, moved - displayLevel);
    displayLevel = std::isfinite (next) ? juce::jlimit (0.0f, 1.0f, next) : 0.0f;

    // The change is measured from the last painted level, so tiny steps add up until they show.
    // Crossing quietLevel always repaints, which clears the last sliver of the bar.
    const auto crossed = (displayLevel <= quietLevel) != (lastPaintedLevel <= quietLevel);

    if (crossed || std::abs (displayLevel - lastPaintedLevel) >= 0.002f)
    {
        lastPaintedLevel = displayLevel;
        repaint();
    }
}

bool SimpleVUMeter::hitTest (int, int) { return false; }

juce::ColourGradient SimpleVUMeter::barGradient (float width, float height, float level)
{
    // The opacity follows a smoothstep from 0.18 to 1.0; level 0.5 gives 0.59.
    const auto strength = juce::jlimit (0.0f, 1.0f, 0.18f + 0.82f * level * level * (3.0f - 2.0f * level));
    const auto red = zuvColours::colour (zuvColours::meterRed).withAlpha (strength);
    const auto white = juce::Colours::white.withAlpha (strength);

    juce::ColourGradient gradient (red, width / 2.0f, 0.0f, white, width / 2.0f, height, false);
    // Stops are fractions of the full height, not of the bar: at height 100 they sit at 0.08 and
    // 0.24, so a half-full bar is white throughout.
    gradient.addColour (juce::jmin (1.0f, 8.0f / juce::jmax (height, 1.0f)), red);
    gradient.addColour (juce::jmin (1.0f, 24.0f / juce::jmax (height, 1.0f)), white);
    return gradient;
}

void SimpleVUMeter::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();

    g.setColour (zuvColours::colour (zuvColours::darkerGrey));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 3.0f);

    const auto level = juce::jlimit (0.0f, 1.0f, displayLevel);

    if (level <= quietLevel || level * h <= 0.5f)
        return;

    const auto bar = juce::Rectangle<float> (0.0f, h - level * h, w, level * h);
    juce::Graphics::ScopedSaveState state (g);
    g.reduceClipRegion (bar.getSmallestIntegerContainer());
    g.setGradientFill (barGradient (w, h, level));
    g.fillRoundedRectangle (bar, 3.0f);
}
