#pragma once

#include "../dialogs/BareDisplay.h"
#include "EditorTestSupport.h"
#include "support/MessagePump.h"
#include "support/VirtualScreen.h"
#include "ui/editor/BrelkTalveAudioProcessorEditor.h"

#include <functional>
#include <map>

namespace editorTest
{
// Counts the host gestures a processor reports, per parameter index.
struct GestureCounter : juce::AudioProcessorListener
{
    explicit GestureCounter (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~GestureCounter() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++begins[index]; }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { ++ends[index]; }

    int total() const
    {
        int n = 0;
        for (auto& [index, count] : begins)
            n += count;
        return n;
    }

    juce::AudioProcessor& processor;
    std::map<int, int> begins, ends;
};

inline int parameterIndex (juce::AudioProcessor& p, const juce::String& id)
{
    for (auto* param : p.getParameters())
        if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (param); withId != nullptr && withId->paramID == id)
            return param->getParameterIndex();
    return -1;
}

// Other test processes share the display and its one input focus: while any window
// of this process is open, it holds the display's focus lock (once per process, as a
// second lock from the same process would wait for the first).
struct FocusHold
{
    FocusHold()
    {
        if (count()++ == 0)
            lock() = std::make_unique<bareDisplay::ExclusiveFocus>();
    }

    ~FocusHold()
    {
        if (--count() == 0)
            lock().reset();
    }

    static int& count()
    {
        static int n = 0;
        return n;
    }

    static std::unique_ptr<bareDisplay::ExclusiveFocus>& lock()
    {
        static std::unique_ptr<bareDisplay::ExclusiveFocus> held;
        return held;
    }
};

// The editor in a real window on the (virtual) display; keys and clicks go
// through its peer as the windowing system's would.
struct EditorWindow
{
    explicit EditorWindow (juce::AudioProcessor::WrapperType type = juce::AudioProcessor::wrapperType_VST3)
        : processor (makeProcessor (type)), editor (std::make_unique<BrelkTalveAudioProcessorEditor> (*processor))
    {
        // Side by side: the mouse finds the window on top at a screen point.
        static int opened = 0;
        editor->setTopLeftPosition (20 + 600 * (opened++ % 3), 40);
        editor->addToDesktop (0);
        editor->setVisible (true);

        pumpMessages (30);
    }

    ~EditorWindow()
    {
        // Out of the way of the next test's windows on the shared display.
        if (pointerMoved)
            warpPointerTo (0, 0);
        editor.reset();
        pumpMessages (10);
    }

    juce::ComponentPeer& peer() const { return *editor->getPeer(); }

    bool press (const juce::KeyPress& key) { return peer().handleKeyPress (key); }

    juce::Point<int> centreOf (juce::Component& c) const
    {
        return editor->getLocalArea (c.getParentComponent(), c.getBounds()).getCentre();
    }

    // An event `afterMs` after the last one; the default gap never makes a double click.
    void mouse (juce::Point<int> at, juce::ModifierKeys mods, int afterMs = 300)
    {
        juce::ModifierKeys::currentModifiers = mods;
        time += afterMs;
        peer().handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at.toFloat(), mods,
                                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    }

    // Puts the display's own pointer there, since JUCE asks it whether a button is still
    // under the mouse.
    void pointAt (juce::Point<int> at)
    {
        const auto onScreen = editor->localPointToGlobal (at);
        warpPointerTo (onScreen.x, onScreen.y);
        pointerMoved = true;
    }

    void moveTo (juce::Point<int> at, int afterMs = 300)
    {
        pointAt (at);
        mouse (at, {}, afterMs);
    }

    // A quick press and release, `afterMs` after the last event, letting posted calls run
    // in between as they would while a finger is on the button.
    void tap (juce::Point<int> at, int afterMs)
    {
        constexpr int holdMs = 20;
        pointAt (at);
        mouse (at, juce::ModifierKeys::leftButtonModifier, afterMs);
        pumpMessages (holdMs);
        mouse (at, {}, holdMs);
        juce::ModifierKeys::currentModifiers = {};
    }

    // Two taps whose presses lie `gapMs` apart: JUCE counts the second as a double click.
    // `betweenTaps` runs after the first tap, as the messages of that gap would.
    void doubleClick (juce::Point<int> at, int gapMs = 80, const std::function<void()>& betweenTaps = {})
    {
        moveTo (at);
        tap (at, 300);
        if (betweenTaps)
            betweenTaps();
        else
            pumpMessages (gapMs - 20);
        tap (at, gapMs - 20);
    }

    void click (juce::Point<int> at, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        mouse (at, mods);
        mouse (at, mods.withoutMouseButtons());
        juce::ModifierKeys::currentModifiers = {};
    }

    void click (juce::Component& c, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        click (centreOf (c), mods);
    }

    // What the window shows, written to the gallery for a person to look at.
    void saveSnapshot (const juce::String& name) const
    {
        const juce::File gallery (TALVE_GALLERY_DIR);
        gallery.createDirectory();
        auto file = gallery.getChildFile (name + ".png");
        file.deleteFile();
        if (auto out = file.createOutputStream())
            juce::PNGImageFormat().writeImageToStream (editor->createComponentSnapshot (editor->getLocalBounds()), *out);
    }

    FocusHold focus;
    std::unique_ptr<BrelkTalveAudioProcessor> processor;
    std::unique_ptr<BrelkTalveAudioProcessorEditor> editor;
    juce::int64 time = juce::Time::currentTimeMillis();
    bool pointerMoved = false;
};
} // namespace editorTest
