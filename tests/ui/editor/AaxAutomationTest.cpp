/*
 * Checks which mouse states count as the automation click and what the editor's shield does with
 * them. The gesture test calls the two free functions on bare modifier flags. The shield tests
 * build a small editor on a processor made for a given plug-in wrapper, tag a control with a
 * parameter index through its component properties, then ask the shield about points over it. Tag,
 * enabled state, held modifiers and modal state all decide the answer, so each test sets them
 * before it asks.
 */
#include "EditorTestSupport.h"
#include "ui/editor/AaxAutomationEditor.h"

#include <gtest/gtest.h>

namespace
{
using Mods = juce::ModifierKeys;
using zuvAaxAutomation::isClaimGesture;
using zuvAaxAutomation::isClaimMouseDown;

constexpr int left = Mods::leftButtonModifier;
constexpr int ctrl = Mods::ctrlModifier;
constexpr int cmd = Mods::commandModifier;
constexpr int shift = Mods::shiftModifier;
constexpr int alt = Mods::altModifier;

TEST (AaxShieldGesture, ClaimsOnlyTheAutomationClick)
{
    struct Case
    {
        int current;
        bool expected;
    };

#if JUCE_MAC
    const bool ctrlOnly = false; // Command is its own key
#else
    // Off the Mac, commandModifier and ctrlModifier are the same flag, so Ctrl plus left is the
    // very same value as Ctrl plus Command plus left and has to be claimed.
    const bool ctrlOnly = true; // JUCE's Command is Ctrl here
#endif

    // Alt may be held as well, while Shift, a second mouse button, the right button alone or no
    // button at all refuses the click.
    for (const auto& c : { Case { left, false }, Case { ctrl | left, ctrlOnly }, Case { ctrl | cmd | left, true },
                           Case { ctrl | cmd | alt | left, true }, Case { ctrl | cmd | shift | left, false },
                           Case { ctrl | cmd | Mods::rightButtonModifier, false },
                           Case { ctrl | cmd | left | Mods::middleButtonModifier, false }, Case { ctrl | cmd, false } })
    {
        EXPECT_EQ (isClaimGesture (Mods (c.current)), c.expected) << c.current;
        // The same flags, split for the function that takes keys and buttons apart: Ctrl, Command
        // and left become Ctrl and Command here and left below. Both functions must agree on every
        // case.
        const auto keys = c.current & ~Mods::allMouseButtonModifiers;
        const auto buttons = c.current & Mods::allMouseButtonModifiers;
        EXPECT_EQ (isClaimMouseDown (Mods (keys), Mods (buttons)), c.expected) << c.current;
    }
}

// An editor with one tied knob, one free knob and a text field.
struct ShieldedEditor : zuvAaxAutomation::Editor
{
    explicit ShieldedEditor (juce::AudioProcessor& p) : zuvAaxAutomation::Editor (p)
    {
        for (auto* c : std::initializer_list<juce::Component*> { &tied, &free, &field })
            addAndMakeVisible (c);
        // The tests' points rely on this layout: (20, 20) is in the tied knob, (70, 20) in the
        // free one, (120, 15) in the text field and (150, 80) on bare background.
        tied.setBounds (10, 10, 40, 40);
        free.setBounds (60, 10, 40, 40);
        field.setBounds (110, 10, 60, 20);
        setSize (200, 100);
        setVisible (true);
    }

    juce::Slider tied, free;
    juce::TextEditor field;
};

int indexOf (juce::AudioProcessor& p, const juce::String& id)
{
    // Parameters that carry no ID are skipped, and an unknown ID gives -1.
    for (auto* param : p.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (param); withId != nullptr && withId->paramID == id)
            return param->getParameterIndex();
    return -1;
}

TEST (AaxShield, OnlyUnderAaxAndAlwaysOnTop)
{
    for (const auto type : { juce::AudioProcessor::wrapperType_VST3, juce::AudioProcessor::wrapperType_AudioUnit,
                             juce::AudioProcessor::wrapperType_AAX })
    {
        auto processor = editorTest::makeProcessor (type);
        // Declared after the processor, so it is destroyed first; an editor refers to its
        // processor for its whole life.
        ShieldedEditor editor (*processor);
        auto* shield = editor.getShield();
        // Compares two truths, so it fails both when the shield is missing under AAX and when
        // another wrapper gets one.
        ASSERT_EQ (shield != nullptr, type == juce::AudioProcessor::wrapperType_AAX);
        if (shield == nullptr)
        {
            EXPECT_EQ (editor.getControlParameterIndex (editor.tied), -1);
            continue;
        }

        // JUCE draws the last child on top and offers it the mouse first.
        EXPECT_EQ (editor.getChildComponent (editor.getNumChildComponents() - 1), shield);
        EXPECT_EQ (shield->getBounds(), editor.getLocalBounds());

        juce::Label later;
        editor.addAndMakeVisible (later);
        EXPECT_EQ (editor.getChildComponent (editor.getNumChildComponents() - 1), shield) << "children added later stay below";
        editor.setSize (300, 150);
        EXPECT_EQ (shield->getBounds(), editor.getLocalBounds());
        editor.removeChildComponent (&later);
    }
}

TEST (AaxShield, FindsTheTiedParameterUnderAPoint)
{
    auto processor = editorTest::makeProcessor (juce::AudioProcessor::wrapperType_AAX);
    ShieldedEditor editor (*processor);
    auto& shield = *editor.getShield();
    const auto drive = indexOf (*processor, "talveDrive");
    ASSERT_GE (drive, 0);

    struct Case
    {
        juce::var property;
        juce::Point<int> at;
        // Found and index are separate answers: a tag that matches no parameter, such as -3 or
        // 999, still counts as a find but yields index -1.
        bool found;
        int index;
    };

    for (const auto& c : { Case { drive, { 20, 20 }, true, drive }, Case { drive, { 70, 20 }, false, -1 },
                           Case { drive, { 150, 80 }, false, -1 }, Case { drive, { 120, 15 }, false, -1 },
                           Case { -3, { 20, 20 }, true, -1 }, Case { 999, { 20, 20 }, true, -1 } })
    {
        // The tag always goes on the tied knob, so points over the other controls or the
        // background must find nothing whatever its value.
        editor.tied.getProperties().set (zuvAaxAutomation::parameterProperty, c.property);
        const auto [found, index] = shield.findParameterAt (c.at);
        EXPECT_EQ (found, c.found) << c.at.toString() << " " << c.property.toString();
        EXPECT_EQ (index, c.index) << c.at.toString() << " " << c.property.toString();
    }

    // The text field, even when tagged, and a disabled control are never claimed.
    editor.field.getProperties().set (zuvAaxAutomation::parameterProperty, drive);
    EXPECT_FALSE (shield.findParameterAt ({ 120, 15 }).first);
    // The loop left 999 here. A valid tag is put back so that only the disabled state can explain
    // the refusal.
    editor.tied.getProperties().set (zuvAaxAutomation::parameterProperty, drive);
    editor.tied.setEnabled (false);
    EXPECT_FALSE (shield.findParameterAt ({ 20, 20 }).first);
}

TEST (AaxShield, HitTestNeedsTheGestureAndNoModalComponent)
{
    auto processor = editorTest::makeProcessor (juce::AudioProcessor::wrapperType_AAX);
    ShieldedEditor editor (*processor);
    auto& shield = *editor.getShield();
    editor.tied.getProperties().set (zuvAaxAutomation::parameterProperty, indexOf (*processor, "talveLevel"));

    // currentModifiers is static, shared by the whole process, so it is put back at the end for
    // the tests that follow.
    const auto saved = Mods::currentModifiers;
    Mods::currentModifiers = Mods (left);
    EXPECT_FALSE (shield.hitTest (20, 20));
    Mods::currentModifiers = Mods (ctrl | cmd | left);
    EXPECT_TRUE (shield.hitTest (20, 20));
    // The gesture is still held, but the free knob has no tag.
    EXPECT_FALSE (shield.hitTest (70, 20));

    juce::Component modal;
    // Gesture and point are those that were just accepted, so the modal component alone turns the
    // answer.
    modal.enterModalState (false);
    EXPECT_FALSE (shield.hitTest (20, 20));
    modal.exitModalState (0);
    Mods::currentModifiers = saved;
}
} // namespace
