/*
 * Checks the editor against a real processor, mostly without a window: how it opens, lays out and
 * stacks its children, follows the processor, moves parameters and paints. The usual path is to
 * call open(), which stops the timer, change the processor, call tick() so that the editor catches
 * up, and then read the editor's members. open() has to come before tick(), which uses the editor
 * it created. Nothing polls in between, so a test can also show that a change has not arrived yet.
 */
#include "EditorFrameFixture.h"

using namespace editorTest;

namespace
{
struct OpeningCase
{
    const char* name;
    bool bypassOn;
    bool slotB;
};

class EditorOpening : public EditorFixture, public ::testing::WithParamInterface<OpeningCase>
{
};
} // namespace

// The processor is prepared before open(), and the test never calls tick(), so the editor must
// pick up bypass and the active slot while it is being built.
TEST_P (EditorOpening, OpensAtDesignSizeShowingBypassAndActiveSlot)
{
    const auto& c = GetParam();
    if (c.bypassOn)
        setParameter (*processor, "bypassOn", 1.0f);
    if (c.slotB)
        processor->selectSlotB(); // moves the state generation: the first tick refreshes the slots

    auto& e = open();

    EXPECT_EQ (e.getWidth(), 512);
    EXPECT_EQ (e.getHeight(), 528);
    EXPECT_EQ (e.activeSlotIndex, c.slotB ? 1 : 0);
    // The light text marks the active slot, so exactly one of the two buttons has it.
    EXPECT_EQ (e.slotAButton.lightTextWhenOff, ! c.slotB);
    EXPECT_EQ (e.slotBButton.lightTextWhenOff, c.slotB);
    // Equal generations mean the slot refresh has already happened by the time open() returns.
    EXPECT_EQ (e.cachedStateGeneration, processor->getStateGeneration());

    EXPECT_EQ (e.ledComponent.isVisible(), ! c.bypassOn);
    EXPECT_EQ (e.bypassDimOverlay.isVisible(), c.bypassOn);
    if (c.bypassOn)
    {
        // An editor opened in bypass is dark at once. The 250 ms fade belongs to a bypass change
        // made while the editor is open.
        EXPECT_FLOAT_EQ (e.bypassDimOverlay.peakAlpha, 0.72f);
        EXPECT_EQ (e.bypassDimOverlay.fadeInMs, 1); // dark from its first tick
        EXPECT_EQ (e.bypassDimOverlay.getParentComponent(), &e);
    }

    // Nothing moved before opening: the active slot opens unchanged.
    EXPECT_FALSE (processor->isSlotDirty (e.activeSlotIndex));
    EXPECT_EQ (e.presetNameButton.getButtonText(), " Default ");

    // Under this wrapper nothing carries the automation shield's tag.
    EXPECT_FALSE (e.driveKnob.getProperties().contains ("zuvAaxAutomationParameter"));

    // With the editor gone, a listener it forgot to remove would be called on a destroyed object.
    // The last line sets bypass to the opposite of its starting value, so that parameter listeners
    // really are notified.
    editor.reset();
    processor->sendSynchronousChangeMessage(); // no listener left behind
    setParameter (*processor, "bypassOn", c.bypassOn ? 0.0f : 1.0f);
}

// The generator turns the name field into the test's suffix, so names must be unique and made of
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P (StartingStates, EditorOpening,
                          ::testing::Values (OpeningCase { "bypassOffSlotA", false, false },
                                             OpeningCase { "bypassOnSlotA", true, false },
                                             OpeningCase { "bypassOffSlotB", false, true },
                                             OpeningCase { "bypassOnSlotB", true, true }),
                          [] (const auto& testCase)
                          { return std::string (testCase.param.name); });

using EditorFrame = EditorFixture;

TEST_F (EditorFrame, ClosedFromInsideAPendingCallbackLeavesLaterCallbacksInert)
{
    auto& e = open();
    // open() stopped the timer. It runs again here so that the editor is destroyed with its timer
    // active as well.
    e.startTimer (16);

    // Work the editor has queued: a delayed hover re-check and a change message.
    e.dismissPresetCallouts();
    processor->sendChangeMessage();
    // Deletes the editor from within the message loop, between two change messages, as when it is
    // closed while work is still queued. From then on the reference e is dangling and must not be
    // used.
    juce::MessageManager::callAsync ([this]
                                     { editor.reset(); });
    processor->sendChangeMessage();

    EXPECT_TRUE (pumpUntil ([&]
                            { return editor == nullptr; }));
    pumpMessages (50); // the change messages and the delayed re-check come after

    // A second editor on the same processor still works.
    auto& again = open();
    // Called directly, so the flag shows that the new editor reacts to this processor without
    // waiting for a message.
    again.changeListenerCallback (processor.get());
    EXPECT_TRUE (again.slotKeysChanged.load());
}

TEST_F (EditorFrame, LaysOutEveryChildAtItsDesignBounds)
{
    auto& e = open();
    // Bounds are relative to each component's parent. shortcutsButton at (56, 232) sits in
    // infoPanel at (8, 72), so it appears at (64, 304) in the editor. The preset bar has no gaps:
    // 134 + 34 = 168 and 168 + 176 = 344. The dim layer starts at 64 and is 464 high, so it
    // reaches the bottom edge at 528 and leaves the header uncovered. Each name label shares its
    // place with its value label.
    const std::pair<juce::Component*, juce::Rectangle<int>> expected[] = {
        { &e.prevPresetButton, { 134, 15, 34, 34 } },
        { &e.presetNameButton, { 168, 15, 176, 34 } },
        { &e.nextPresetButton, { 344, 15, 34, 34 } },
        { &e.slotAButton, { 386, 15, 34, 34 } },
        { &e.slotBButton, { 420, 15, 34, 34 } },
        { &e.extrasButton, { 462, 15, 34, 34 } },
        { &e.driveKnob, { 152, 128, 80, 80 } },
        { &e.levelKnob, { 280, 128, 80, 80 } },
        { &e.ledComponent, { 216, 288, 80, 80 } },
        { &e.modeSwitch, { 232, 200, 48, 48 } },
        { &e.bypassSwitch, { 232, 352, 48, 48 } },
        { &e.inputMeter, { 64, 176, 8, 176 } },
        { &e.outputMeter, { 440, 176, 8, 176 } },
        { &e.inputFader, { 28, 146, 80, 298 } },
        { &e.outputFader, { 404, 146, 80, 298 } },
        { &e.infoPanelHitbox, { 16, 0, 112, 64 } },
        { &e.infoPanel, { 8, 72, 240, 288 } },
        { &e.extrasPanel, { 256, 72, 240, 344 } },
        { &e.bypassDimOverlay, { 0, 64, 512, 464 } },
        { &e.manualButton, { 56, 152, 128, 32 } },
        { &e.websiteButton, { 56, 192, 128, 32 } },
        { &e.shortcutsButton, { 56, 232, 128, 32 } },
        { &e.channelModeButton, { 56, 24, 128, 32 } },
        { &e.limiterModeButton, { 56, 64, 128, 32 } },
        { &e.polarityButton, { 56, 104, 60, 32 } },
        { &e.phaseDelayControl, { 124, 104, 60, 32 } },
        { &e.filterPlacementButton, { 56, 144, 128, 32 } },
        { &e.hpfKnob, { 16, 200, 64, 64 } },
        { &e.mixKnob, { 88, 200, 64, 64 } },
        { &e.lpfKnob, { 160, 200, 64, 64 } },
        { &e.hpfNameLabel, { 16, 272, 64, 16 } },
        { &e.hpfValueLabel, { 16, 272, 64, 16 } },
        { &e.mixNameLabel, { 88, 272, 64, 16 } },
        { &e.mixValueLabel, { 88, 272, 64, 16 } },
        { &e.lpfNameLabel, { 160, 272, 64, 16 } },
        { &e.lpfValueLabel, { 160, 272, 64, 16 } },
        { &e.versionLabel, { 16, 304, 208, 16 } },
    };

    for (const auto& [component, bounds] : expected)
        EXPECT_EQ (component->getBounds(), bounds) << component->getName() << " " << component->getBounds().toString();

    // The panel children sit in their panels.
    EXPECT_EQ (e.shortcutsButton.getParentComponent(), &e.infoPanel);
    EXPECT_EQ (e.versionLabel.getParentComponent(), &e.extrasPanel);
    EXPECT_EQ (e.versionLabel.getText(), "TALVE v1.5.4");
}

TEST_F (EditorFrame, KeepsHeaderAbovePanelsAboveDimLayerAfterEveryLayout)
{
    setParameter (*processor, "bypassOn", 1.0f);
    auto& e = open();
    e.infoPanel.setVisible (true);
    e.extrasPanel.setVisible (true);

    // Laying out repeatedly catches a stacking order that is right the first time but shifts with
    // each further call to resized().
    for (int layout = 0; layout < 3; ++layout)
    {
        e.resized();

        // The fader's box, x from 28 to 108, encloses the meter at 64 to 72, so their order
        // decides which one is drawn on top.
        EXPECT_LT (zIndex (e.inputMeter), zIndex (e.inputFader));
        EXPECT_LT (zIndex (e.outputMeter), zIndex (e.outputFader));
        EXPECT_LT (zIndex (e.driveKnob), zIndex (e.bypassDimOverlay));
        EXPECT_LT (zIndex (e.bypassDimOverlay), zIndex (e.infoPanel));
        EXPECT_LT (zIndex (e.infoPanel), zIndex (e.extrasPanel));

        // Comparing neighbours is enough to prove the whole order, from the extras panel at the
        // back to the info hitbox in front. Indices can be compared only between children of the
        // same parent, so these components must remain siblings.
        juce::Component* header[] = { &e.extrasPanel, &e.prevPresetButton, &e.presetNameButton,
                                      &e.nextPresetButton, &e.slotAButton, &e.slotBButton,
                                      &e.extrasButton, &e.infoPanelHitbox };
        for (size_t i = 1; i < std::size (header); ++i)
            EXPECT_LT (zIndex (*header[i - 1]), zIndex (*header[i])) << header[i]->getName();
    }

    // A flash lies over the header it flashes.
    e.flashComponent (e.nextPresetButton, 0.4f);
    EXPECT_GT (zIndex (e.clickFlashOverlay), zIndex (e.infoPanelHitbox));
    EXPECT_EQ (e.clickFlashOverlay.getBounds(), e.nextPresetButton.getBounds());
    EXPECT_FLOAT_EQ (e.clickFlashOverlay.cornerRadius, 12.0f);
    EXPECT_FALSE (e.clickFlashOverlay.roundTopLeft); // takes the arrow's corners
    // The next arrow ends the preset bar on the right, while its left edge at 344 touches the name
    // button. That is why the flash is square on the left and round on the right.
    EXPECT_TRUE (e.clickFlashOverlay.roundTopRight);
}

TEST_F (EditorFrame, FlashesTheInactiveSlotAndPlainComponentsWithRoundCorners)
{
    auto& e = open();

    e.flashSlotButton (-1); // slot A is active: B flashes
    EXPECT_EQ (e.clickFlashOverlay.getBounds(), e.slotBButton.getBounds());
    EXPECT_EQ (e.clickFlashOverlay.pulsesLeft, 2);
    EXPECT_FLOAT_EQ (e.clickFlashOverlay.peakAlpha, 0.4f);

    // The overlay moves into the target's parent, so the two can have equal bounds although the
    // target is not a direct child of the editor. The strength of 1.7 is limited to 1.0, and a
    // plain flash pulses once where a slot flash pulses twice.
    e.flashComponent (e.phaseDelayControl, 1.7f); // not a bar button, inside the extras panel
    EXPECT_EQ (e.clickFlashOverlay.getParentComponent(), &e.extrasPanel);
    EXPECT_EQ (e.clickFlashOverlay.getBounds(), e.phaseDelayControl.getBounds());
    EXPECT_FLOAT_EQ (e.clickFlashOverlay.cornerRadius, 12.0f);
    EXPECT_TRUE (e.clickFlashOverlay.roundTopLeft && e.clickFlashOverlay.roundBottomRight);
    EXPECT_FLOAT_EQ (e.clickFlashOverlay.peakAlpha, 1.0f);
    EXPECT_EQ (e.clickFlashOverlay.pulsesLeft, 1);
}

TEST_F (EditorFrame, StateGenerationChangeRefreshesSlotsKeysAndPresetText)
{
    auto& e = open();
    ASSERT_EQ (e.presetNameButton.getButtonText(), " Default ");

    // A key naming a deleted preset, then a slot switch.
    processor->setSlotPreset (1, "User/Gone Missing");
    // Selecting B moves the state generation. The next tick notices the difference and refreshes
    // the index, buttons, keys and baselines together.
    processor->selectSlotB();
    tick();

    EXPECT_EQ (e.activeSlotIndex, 1);
    EXPECT_TRUE (e.slotBButton.lightTextWhenOff);
    EXPECT_FALSE (e.slotAButton.lightTextWhenOff);
    // A key that names no existing preset is replaced by the default key on the processor too, so
    // the cache and the saved slot stay the same.
    EXPECT_EQ (processor->getSlotPreset (1), e.getDefaultPresetKey()); // written back
    EXPECT_NE (e.cachedSlotKeys[1], "User/Gone Missing");
    EXPECT_FALSE (e.cachedSlotDirty[1]);
    EXPECT_TRUE (e.cachedSlotHasBaseline[1]);

    // A parameter move marks the active slot; the next tick shows the marker.
    setParameter (*processor, "talveDrive", 8.0f);
    tick();
    EXPECT_EQ (e.presetNameButton.getButtonText(), " Default *");
    // The properties carry the marker and the bare name separately, without the padding and star
    // that the button text adds.
    EXPECT_TRUE (e.presetNameButton.getProperties()["presetDirty"]);
    EXPECT_EQ (e.presetNameButton.getProperties()["presetName"].toString(), "Default");

    // Switching back re-baselines A, which therefore shows no marker.
    processor->selectSlotA();
    tick();
    EXPECT_EQ (e.activeSlotIndex, 0);
    EXPECT_EQ (e.presetNameButton.getButtonText(), " Default ");
}

TEST_F (EditorFrame, ChangeMessageRereadsKeysAndRestacksOnTheNextTick)
{
    auto& e = open();
    processor->setSlotPreset (1, "Factory/Kick Slammer");
    e.changeListenerCallback (processor.get());
    // The callback raises a flag and leaves the reading of keys to the tick, so the cache must
    // still hold the old key at this point.
    EXPECT_NE (e.cachedSlotKeys[1], "Factory/Kick Slammer"); // only flags until the tick

    e.bypassDimOverlay.setVisible (true);
    // Puts the dim layer in front of the header on purpose. Only a restack during the tick can
    // bring the order checked below back.
    e.bypassDimOverlay.toFront (false); // out of order until the restack
    tick();
    EXPECT_EQ (e.cachedSlotKeys[1], "Factory/Kick Slammer");
    EXPECT_FALSE (e.slotKeysChanged.load());
    EXPECT_LT (zIndex (e.bypassDimOverlay), zIndex (e.prevPresetButton));

    // Another broadcaster is not the processor.
    juce::ChangeBroadcaster other;
    // The flag was cleared by the tick above, so it would be set now only if the editor ignored
    // who sent the message.
    e.changeListenerCallback (&other);
    EXPECT_FALSE (e.slotKeysChanged.load());
}

TEST_F (EditorFrame, TickRedrawsPanelDisplaysWhenTheirParametersMove)
{
    setParameter (*processor, "limiterButton", 1.0f);
    auto& e = open();
    EXPECT_EQ (e.limiterModeButton.getButtonText(), "SAFE");
    EXPECT_EQ (e.channelModeButton.getButtonText(), "STEREO");

    // setParameter takes real values, and for a choice that is the index: 0, 1 and 2 stand for
    // OFF, SAFE and AGGRO, with 2 normalised to 1.0. All four changes are made before one tick,
    // which has to update every display.
    setParameter (*processor, "limiterButton", 2.0f);
    setParameter (*processor, "wetPolarity", 1.0f);
    setParameter (*processor, "filterButton", 0.0f);
    setParameter (*processor, "channelMode", 1.0f);
    tick();

    EXPECT_EQ (e.limiterModeButton.getButtonText(), "AGGRO");
    EXPECT_EQ (e.polarityButton.getButtonText(), "PH 180");
    EXPECT_EQ (e.polarityButton.customFill, juce::Colour (0xFFE6E7E8));
    EXPECT_EQ (e.filterPlacementButton.getButtonText(), "FILTERS: PRE");
    EXPECT_EQ (e.filterPlacementButton.customFill, juce::Colour (0xFF2D2D2D));
    EXPECT_EQ (e.channelModeButton.getButtonText(), "DUAL MONO");
    EXPECT_TRUE (e.channelModeButton.getToggleState());

    setParameter (*processor, "limiterButton", 0.0f);
    tick();
    EXPECT_EQ (e.limiterModeButton.getButtonText(), "OFF");
    EXPECT_EQ (e.limiterModeButton.customFill, juce::Colour (0xFF2D2D2D));
}

TEST_F (EditorFrame, MonoLayoutQuietsTheChannelModeButton)
{
    juce::AudioProcessor::BusesLayout mono;
    mono.inputBuses.add (juce::AudioChannelSet::mono());
    mono.outputBuses.add (juce::AudioChannelSet::mono());
    auto& e = open();
    // Imitates a pointer resting on the button. The change to mono has to clear this highlight, as
    // the button no longer responds.
    e.channelModeButton.hoverValue = 0.8f;

    ASSERT_TRUE (processor->setBusesLayout (mono));
    tick();
    EXPECT_EQ (e.channelModeButton.getButtonText(), "MONO");
    // With this off, a click can no longer flip the toggle state while there is just one channel.
    // Going back to stereo has to turn it on again.
    EXPECT_FALSE (e.channelModeButton.getClickingTogglesState());
    EXPECT_FLOAT_EQ (e.channelModeButton.hoverValue, 0.0f);
    EXPECT_EQ (e.channelModeButton.customText, juce::Colour (0xFF8E8E8E));

    juce::AudioProcessor::BusesLayout stereo;
    stereo.inputBuses.add (juce::AudioChannelSet::stereo());
    stereo.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (processor->setBusesLayout (stereo));
    tick();
    EXPECT_EQ (e.channelModeButton.getButtonText(), "STEREO");
    EXPECT_TRUE (e.channelModeButton.getClickingTogglesState());
}

TEST_F (EditorFrame, BypassFadesTheDimLayerInAndOut)
{
    auto& e = open();
    EXPECT_FALSE (e.bypassDimOverlay.isVisible());

    setParameter (*processor, "bypassOn", 1.0f);
    tick();
    EXPECT_FALSE (e.ledComponent.isVisible());
    EXPECT_TRUE (e.bypassDimOverlay.isVisible());
    EXPECT_EQ (e.bypassDimOverlay.fadeInMs, 250);
    // In this mode the layer remains visible after fading in, for as long as bypass is on. The
    // opposite mode hides it once it has faded out.
    EXPECT_EQ (e.bypassDimOverlay.mode, (int) EphemeralOverlay::fadeInAndStay);

    setParameter (*processor, "bypassOn", 0.0f);
    tick();
    EXPECT_TRUE (e.ledComponent.isVisible());
    EXPECT_EQ (e.bypassDimOverlay.mode, (int) EphemeralOverlay::fadeOutAndHide);
    EXPECT_EQ (e.bypassDimOverlay.fadeOutMs, 250);

    // Off again while the layer is already hidden at 0 starts nothing.
    e.bypassDimOverlay.stopTimer();
    e.bypassDimOverlay.setVisible (false);
    e.bypassDimOverlay.setAlpha (0.0f);
    // Pulse serves as a marker, since neither bypass direction uses it. If the tick started a
    // fade, the mode would change and the timer would run.
    e.bypassDimOverlay.mode = EphemeralOverlay::pulse;
    e.lastBypassOn = true; // as if the bypass had just been on
    tick();
    EXPECT_EQ (e.bypassDimOverlay.mode, (int) EphemeralOverlay::pulse);
    EXPECT_FALSE (e.bypassDimOverlay.isTimerRunning());
}

namespace
{
struct DefaultCase
{
    const char* parameterID;
    float expected;
};

class DoubleClickDefaults : public EditorFixture, public ::testing::WithParamInterface<DefaultCase>
{
public:
    // Matches ids one by one, and anything unknown ends up at the output fader, so a new row in
    // the table needs its own branch here. The editor must already be open.
    juce::Slider& sliderFor (const juce::String& id)
    {
        auto& e = *editor;
        if (id == "talveDrive")
            return e.driveKnob;
        if (id == "talveLevel")
            return e.levelKnob;
        if (id == "hpfHz")
            return e.hpfKnob;
        if (id == "globalMix")
            return e.mixKnob;
        if (id == "lpfHz")
            return e.lpfKnob;
        return id == "inputGain" ? (juce::Slider&) e.inputFader : (juce::Slider&) e.outputFader;
    }
};
} // namespace

TEST_P (DoubleClickDefaults, ReturnsTheParameterToItsDefault)
{
    const auto& c = GetParam();
    open();
    auto& slider = sliderFor (c.parameterID);

    // Move the parameter away, as a user would, then ask for the double-click value.
    slider.setValue (slider.getMinimum() + (slider.getMaximum() - slider.getMinimum()) * 0.37,
                     juce::sendNotificationSync);
    // The 37 percent point must differ from the default, or the return to it would prove nothing.
    ASSERT_NE (parameterValue (*processor, c.parameterID), c.expected);

    EXPECT_TRUE (slider.isDoubleClickReturnEnabled());
    EXPECT_FLOAT_EQ ((float) slider.getDoubleClickReturnValue(), c.expected);
    // Applies the stored return value instead of simulating a mouse double-click. The synchronous
    // notification passes it to the parameter before the next line reads it.
    slider.setValue (slider.getDoubleClickReturnValue(), juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (parameterValue (*processor, c.parameterID), c.expected);
}

// Expected values are in the parameter's own units, as parameterValue converts back from the
// normalised value before comparing.
INSTANTIATE_TEST_SUITE_P (Knobs, DoubleClickDefaults,
                          ::testing::Values (DefaultCase { "talveDrive", 5.0f }, DefaultCase { "talveLevel", 0.0f },
                                             DefaultCase { "hpfHz", 0.0f }, DefaultCase { "globalMix", 100.0f },
                                             DefaultCase { "lpfHz", 20001.0f }, DefaultCase { "inputGain", 0.0f },
                                             DefaultCase { "outputGain", 0.0f }),
                          [] (const auto& testCase)
                          { return std::string (testCase.param.parameterID); });

TEST_F (EditorFrame, PhaseDelayFieldStoresOnlyZeroToSixMilliseconds)
{
    auto& e = open();
    // Values that are not numbers leave the last stored value (3.25) as it is.
    constexpr auto inf = std::numeric_limits<float>::infinity();
    constexpr auto nan = std::numeric_limits<float>::quiet_NaN();
    // The order matters. 7.5 and -1 are limited to 6 and 0, then 3.25 is stored, and the three
    // non-numbers after it must leave it there; infinity is not cut to 6. The last row shows that
    // the upper limit itself is accepted.
    const std::pair<float, float> cases[] = { { 7.5f, 6.0f }, { -1.0f, 0.0f }, { 3.25f, 3.25f }, { inf, 3.25f }, { -inf, 3.25f }, { nan, 3.25f }, { 6.0f, 6.0f } };

    for (const auto& [typed, stored] : cases)
    {
        // Setting the value between a begin and an end keeps the edit a complete gesture for the
        // host.
        e.phaseDelayControl.gestureBegin();
        e.phaseDelayControl.valueSetter (typed);
        e.phaseDelayControl.gestureEnd();
        EXPECT_NEAR (parameterValue (*processor, "msDelayForPhase"), stored, 0.006f) << typed;
        EXPECT_NEAR (e.phaseDelayControl.valueGetter(), stored, 0.006f) << typed;
    }
    EXPECT_TRUE (e.phaseDelayControl.isTimerRunning()); // follows automation
}

TEST_F (EditorFrame, ControlsMoveTheirParameters)
{
    auto& e = open();
    struct Toggle
    {
        juce::Button& button;
        const char* id;
    };
    const Toggle toggles[] = { { e.modeSwitch, "talveSwitch" },
                               { e.bypassSwitch, "bypassOn" },
                               { e.channelModeButton, "channelMode" },
                               { e.polarityButton, "wetPolarity" },
                               { e.filterPlacementButton, "filterButton" } };

    for (const auto& t : toggles)
    {
        // Compares with the state before the click, so the test does not depend on the default of
        // any of the switches.
        const auto wasOn = processor->apvts.getParameter (t.id)->getValue() > 0.5f;
        t.button.triggerClick();
        // Clicks arrive as messages.
        EXPECT_TRUE (pumpUntil ([&] { return (processor->apvts.getParameter (t.id)->getValue() > 0.5f) != wasOn; }))
            << t.id;
        EXPECT_EQ (t.button.getToggleState(), processor->apvts.getParameter (t.id)->getValue() > 0.5f) << t.id;
    }

    // A slider with synchronous notification reaches its parameter at once, so unlike the clicks
    // above it needs no message pumping.
    e.mixKnob.setValue (40.0, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (parameterValue (*processor, "globalMix"), 40.0f);
}

TEST_F (EditorFrame, MetersFollowTheProcessorWhileTheHostPlays)
{
    auto& e = open();
    processor->inputLedLevel = 0.8f;
    processor->hostIsPlaying = true;
    tick();
    EXPECT_TRUE (e.hostPlaying);
    EXPECT_TRUE (e.inputMeter.levelSource != nullptr);
    // levelSource is a function the meter calls for itself, so calling it here shows that it leads
    // to the processor's current input level.
    EXPECT_FLOAT_EQ (e.inputMeter.levelSource(), 0.8f);

    processor->hostIsPlaying = false;
    tick();
    EXPECT_FALSE (e.inputMeter.activitySource());
}

TEST_F (EditorFrame, HidingStopsTheTimerAndShowingRestartsIt)
{
    auto& e = open();
    juce::Component parent;
    parent.setVisible (true);
    // Being on the desktop makes the parent count as showing. The editor's timer was stopped by
    // open(), so finding it running after it is added shows that becoming visible starts it.
    parent.addToDesktop (0);
    parent.addAndMakeVisible (e);
    EXPECT_TRUE (e.isTimerRunning());

    // The test pumps no messages, so no timer callback can redraw the button. The text checked
    // below has to come from the tick made when the editor is shown again.
    setParameter (*processor, "limiterButton", 0.0f);
    e.setVisible (false);
    EXPECT_FALSE (e.isTimerRunning());

    e.setVisible (true); // one immediate tick redraws at once
    EXPECT_TRUE (e.isTimerRunning());
    EXPECT_EQ (e.limiterModeButton.getButtonText(), "OFF");

    // Taking the editor out of its parent must stop the timer just as hiding does. It also
    // detaches the editor, which outlives this local parent.
    parent.removeChildComponent (&e);
    EXPECT_FALSE (e.isTimerRunning());
}

TEST_F (EditorFrame, PaintsTheBackgroundAtCoverScaleFromItsCache)
{
    auto& e = open();
    // Reference picture, drawn straight from the image with the same transform and without the
    // cache. The inner braces end each Graphics before the pixels are read.
    juce::Image direct (juce::Image::ARGB, 512, 528, true);
    {
        juce::Graphics g (direct);
        g.drawImageTransformed (e.backgroundImage, BrelkTalveAudioProcessorEditor::coverTransform (
                                                       512, 528, e.backgroundImage.getWidth(),
                                                       e.backgroundImage.getHeight()));
    }
    juce::Image painted (juce::Image::ARGB, 512, 528, true);
    {
        juce::Graphics g (painted);
        // paint() draws the editor's own background and not its children, so sample points that
        // lie under controls can be compared as well.
        e.paint (g);
        e.paint (g); // the second paint comes from the cache
    }

    ASSERT_EQ (e.backgroundImage.getWidth(), 1024);
    for (auto [x, y] : { std::pair { 5, 5 }, { 256, 500 }, { 100, 470 }, { 500, 300 }, { 60, 40 } })
        EXPECT_EQ (painted.getPixelAt (x, y), direct.getPixelAt (x, y)) << x << "," << y;

    // Cover scale: the 1024 x 1056 picture at exactly one half, from the origin.
    const auto t = BrelkTalveAudioProcessorEditor::coverTransform (512, 528, 1024, 1056);
    // 512 / 1024 and 528 / 1056 are both 0.5, so the picture fits exactly and needs no offset.
    EXPECT_FLOAT_EQ (t.mat00, 0.5f);
    EXPECT_FLOAT_EQ (t.mat02, 0.0f);
    EXPECT_FLOAT_EQ (t.mat12, 0.0f);
    const auto wide = BrelkTalveAudioProcessorEditor::coverTransform (600, 528, 1024, 1056);
    // Cover takes the larger of the two ratios: 600 / 1024 is about 0.586 against 0.5 for the
    // height. The picture is then 618.75 high, 90.75 more than the 528 available, and centring it
    // gives a vertical offset of about -45.4.
    EXPECT_FLOAT_EQ (wide.mat00, 600.0f / 1024.0f);
    EXPECT_LT (wide.mat12, 0.0f); // the taller side overflows, centred
}
