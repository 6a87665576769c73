// Knobs, faders and buttons under the mouse of a real window: the wiring from a
// drag or click to what the control's neighbours show.

#include "EditorFrameFixture.h"
#include "EditorWindow.h"
#include "ui/editor/EditorCommandIds.h"

#include <gtest/gtest.h>

namespace
{
using namespace editorTest;
using Mods = juce::ModifierKeys;

// The extras panel covers part of the main view: open while a control inside it is clicked.
void showExtras (EditorWindow& window, bool open)
{
    if (window.editor->extrasButton.getToggleState() == open)
        return;
    window.editor->handleCommandMessage (editorCommands::toggleExtrasPanel);
    pumpMessages (300); // the fade
}

void showExtrasFor (EditorWindow& window, juce::Component& control)
{
    showExtras (window, control.getParentComponent() == &window.editor->extrasPanel);
}

juce::Point<int> centreInEditor (EditorWindow& window, juce::Component& c)
{
    return window.editor->getLocalPoint (&c, c.getLocalBounds().getCentre());
}

// A drag of the mix knob swaps its caption for its value while it moves, and back
// some time after the release.
TEST (SmallKnobDrag, MixKnobShowsItsValueWhileDraggedThenItsCaption)
{
    EditorWindow window;
    auto& e = *window.editor;
    showExtras (window, true);
    ASSERT_TRUE (e.mixKnob.isShowing());
    ASSERT_FLOAT_EQ (e.mixNameLabel.getAlpha(), 1.0f);
    ASSERT_FLOAT_EQ (e.mixValueLabel.getAlpha(), 0.0f);

    const auto start = centreInEditor (window, e.mixKnob);
    const auto left = Mods (Mods::leftButtonModifier);
    window.mouse (start, {});
    window.mouse (start, left);
    for (int dy = 5; dy <= 60; dy += 5)
        window.mouse (start.translated (0, dy), left);

    const auto mix = juce::roundToInt (e.mixKnob.getValue());
    EXPECT_LT (mix, 100) << "the drag moved the knob";
    EXPECT_NEAR (parameterValue (*window.processor, "globalMix"), e.mixKnob.getValue(), 0.01);
    EXPECT_EQ (e.mixValueLabel.getText(), juce::String (mix) + "%");

    // The value fades in over 250 ms and stays while the knob is held.
    EXPECT_TRUE (pumpUntil ([&]
                            { return juce::exactlyEqual (e.mixValueLabel.getAlpha(), 1.0f) && juce::exactlyEqual (e.mixNameLabel.getAlpha(), 0.0f); }));
    pumpMessages (700);
    EXPECT_FLOAT_EQ (e.mixValueLabel.getAlpha(), 1.0f) << "no fade back while held";

    window.mouse (start.translated (0, 60), {});
    juce::ModifierKeys::currentModifiers = {};
    pumpMessages (400);
    EXPECT_FLOAT_EQ (e.mixValueLabel.getAlpha(), 1.0f) << "the value stays a while after the release";
    EXPECT_TRUE (pumpUntil ([&]
                            { return juce::exactlyEqual (e.mixNameLabel.getAlpha(), 1.0f) && juce::exactlyEqual (e.mixValueLabel.getAlpha(), 0.0f); }));
    EXPECT_EQ (e.mixNameLabel.getText(), "mix");
}

// A click with Alt held returns every knob and fader, and the phase-delay field, to
// its default, as a double-click does.
TEST (AltClick, ReturnsEachKnobAndFaderToItsDefault)
{
    EditorWindow window;
    auto& e = *window.editor;
    auto& p = *window.processor;

    struct Case
    {
        juce::Component& control;
        const char* parameterID;
        float moved, expected;
    };

    const Case cases[] = {
        { e.driveKnob, "talveDrive", 8.0f, 5.0f },
        { e.levelKnob, "talveLevel", -6.0f, 0.0f },
        { e.inputFader, "inputGain", -9.0f, 0.0f },
        { e.outputFader, "outputGain", 4.0f, 0.0f },
        { e.hpfKnob, "hpfHz", 200.0f, 0.0f },
        { e.mixKnob, "globalMix", 40.0f, 100.0f },
        { e.lpfKnob, "lpfHz", 5000.0f, 20001.0f },
        { e.phaseDelayControl, "msDelayForPhase", 2.5f, 0.0f },
    };

    for (const auto& c : cases)
    {
        showExtrasFor (window, c.control);
        setParameter (p, c.parameterID, c.moved);
        pumpMessages (80); // the controls follow the parameter
        ASSERT_NEAR (parameterValue (p, c.parameterID), c.moved, 0.01f) << c.parameterID;

        window.click (centreInEditor (window, c.control), Mods (Mods::leftButtonModifier | Mods::altModifier));
        EXPECT_NEAR (parameterValue (p, c.parameterID), c.expected, 0.01f) << c.parameterID;
    }
}

// A click on a bar button flashes it: 60 ms up to the peak and 260 ms down, counted
// in ticks of 1/60 s.
TEST (ClickFlash, RisesInFourTicksAndIsGoneSixteenLater)
{
    EditorWindow window;
    auto& e = *window.editor;
    auto& flash = e.clickFlashOverlay;

    window.click (e.slotBButton);
    ASSERT_TRUE (flash.isVisible());
    ASSERT_EQ (flash.getBounds(), e.slotBButton.getBounds());
    flash.stopTimer(); // ticked by hand from here

    for (int tick = 1; tick <= 3; ++tick)
    {
        flash.timerCallback();
        EXPECT_LT (flash.getAlpha(), 0.4f) << "tick " << tick;
    }
    flash.timerCallback();
    EXPECT_NEAR (flash.getAlpha(), 0.4f, 0.005f) << "peak at the fourth tick";

    for (int tick = 1; tick <= 15; ++tick)
    {
        flash.timerCallback();
        EXPECT_TRUE (flash.isVisible()) << "fade-out tick " << tick;
        EXPECT_GT (flash.getAlpha(), 0.0f) << "fade-out tick " << tick;
    }
    flash.timerCallback();
    EXPECT_FALSE (flash.isVisible());
}

// Under AAX every control tied to a parameter carries that parameter's index, and a
// Ctrl+Command click on it is claimed for that index without reaching the control.
TEST (AaxTags, EveryTiedControlIsClaimedForItsOwnParameter)
{
    EditorWindow window (juce::AudioProcessor::wrapperType_AAX);
    auto& e = *window.editor;
    auto& p = *window.processor;
    auto* shield = e.getShield();
    ASSERT_NE (shield, nullptr);

    struct Case
    {
        juce::Component& control;
        const char* parameterID;
    };

    const Case cases[] = {
        { e.driveKnob, "talveDrive" },
        { e.levelKnob, "talveLevel" },
        { e.inputFader, "inputGain" },
        { e.outputFader, "outputGain" },
        { e.hpfKnob, "hpfHz" },
        { e.mixKnob, "globalMix" },
        { e.lpfKnob, "lpfHz" },
        { e.modeSwitch, "talveSwitch" },
        { e.bypassSwitch, "bypassOn" },
        { e.channelModeButton, "channelMode" },
        { e.polarityButton, "wetPolarity" },
        { e.filterPlacementButton, "filterButton" },
        { e.limiterModeButton, "limiterButton" },
        { e.phaseDelayControl, "msDelayForPhase" },
    };

    const auto claim = Mods (Mods::leftButtonModifier | Mods::ctrlModifier | Mods::commandModifier);
    for (const auto& c : cases)
    {
        auto* parameter = p.apvts.getParameter (c.parameterID);
        ASSERT_NE (parameter, nullptr) << c.parameterID;
        const auto expected = parameter->isAutomatable() ? parameter->getParameterIndex() : -1;
        const auto& properties = c.control.getProperties();
        EXPECT_EQ (properties.contains ("zuvAaxAutomationParameter"), expected >= 0) << c.parameterID;
        if (expected >= 0)
        {
            EXPECT_EQ ((int) properties["zuvAaxAutomationParameter"], expected) << c.parameterID;
        }

        showExtrasFor (window, c.control);
        const auto before = parameter->getValue();
        window.click (centreInEditor (window, c.control), claim);
        EXPECT_EQ (e.getControlParameterIndex (*shield), expected) << c.parameterID;
        EXPECT_EQ (parameter->getValue(), before) << c.parameterID << ": the control never saw the click";
    }
}
} // namespace
