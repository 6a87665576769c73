#include <juce_audio_processors/juce_audio_processors.h>

#include <gtest/gtest.h>

#include "../support/MessagePump.h"
#include "PresetKeysFlow.h"
#include "Vst3Loading.h"

// After JUCE and GoogleTest: Xlib defines macros (Bool, None) that clash with their names.
#include "ToolkitXEmbed.h"

// The editor in a host window, as a host with a toolkit (Ardour on GTK) has it: the
// toolkit's fatal X error handler in force, XEmbed messages and focus changes for the
// editor's window, and, every other time, that window destroyed from the toolkit's own
// connection before the editor is deleted (as when the host destroys its window first),
// while messages for it still wait.
namespace
{
// The plug-in's window: the first window below the host's whose id comes from another connection.
Window findPluginWindow (Display* display, Window hostWindow, Window w)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree (display, w, &root, &parent, &children, &count) == 0)
        return 0;
    Window found = 0;
    constexpr Window idBase = ~(Window) 0x1fffff;
    for (unsigned int i = 0; i < count && found == 0; ++i)
        found = (children[i] & idBase) != (hostWindow & idBase) ? children[i]
                                                                : findPluginWindow (display, hostWindow, children[i]);
    if (children != nullptr)
        XFree (children);
    return found;
}

// The editor in a top-level window of the host's, and the plug-in's own window inside it.
struct HostedEditor
{
    std::unique_ptr<juce::AudioProcessorEditor> editor;
    Window hostWindow = 0, pluginWindow = 0;
};

HostedEditor openEditor (juce::AudioPluginInstance& plugin, Display* display, int windowStyle, int settleMs)
{
    HostedEditor hosted;
    hosted.editor.reset (plugin.createEditorIfNeeded());
    if (hosted.editor == nullptr)
        return hosted;
    hosted.editor->addToDesktop (windowStyle);
    hosted.editor->setVisible (true);
    pumpMessages (settleMs);
    if (auto* peer = hosted.editor->getPeer())
    {
        hosted.hostWindow = (Window) (juce::pointer_sized_uint) peer->getNativeHandle();
        hosted.pluginWindow = findPluginWindow (display, hosted.hostWindow, hosted.hostWindow);
    }
    return hosted;
}
} // namespace

TEST (Vst3Plugin, SurvivesAToolkitsFatalErrorHandlerWhileTheHostDestroysItsWindows)
{
    using namespace toolkit;
    Display* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr) << "needs an X display";

    auto plugin = loadVst3Plugin (48000.0, 256);
    ASSERT_NE (plugin, nullptr);

    // Another top-level window of the host: moving it makes X tell every client about it.
    const Window other = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 80, 80, 0, 0, 0);
    XMapWindow (display, other);

    XErrorHandler previous = nullptr;
    constexpr int rebuilds = 30;

    for (int round = 0; round < rebuilds; ++round)
    {
        auto [editor, hostWindow, pluginWindow] = openEditor (*plugin, display, 0, 150);
        ASSERT_NE (editor, nullptr);
        ASSERT_NE (pluginWindow, 0u);

        // As a toolkit does at start, but after both sides opened their displays.
        if (round == 0)
            previous = XSetErrorHandler (fatalXError);

        passFocusThrough (display, pluginWindow, hostWindow, [] { pumpMessages (30); });

        if (round % 2 == 0)
        {
            // X destroys the editor's window with the host's; the host here is JUCE, so only
            // the editor's window goes, and the host's side stays out of the way.
            destroyAndMoveAnother (display, pluginWindow, other, round % 7);
            pumpMessages (60);
        }

        editor.reset();
        pumpMessages (30);
        XSync (display, False);
    }

    // The editor still opens at its size after all of it.
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (0);
        editor->setVisible (true);
        pumpMessages (200);
        ASSERT_NE (editor->getPeer(), nullptr);
        EXPECT_EQ (editor->getPeer()->getBounds().getWidth(), 512);
    }
    pumpMessages (50);

    XSetErrorHandler (previous);
    XDestroyWindow (display, other);
    XCloseDisplay (display);
}

// The keyboard in the editor's dialogs inside a host's window. ctest runs this once on a bare
// display and once with a window manager, which on every click focuses the host's top-level
// window before the editor's window takes the focus back.
TEST (Vst3Keyboard, NamesAPresetAndAnswersTheDeleteQuestionFromTheKeyboard)
{
    Display* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr) << "needs an X display";

    auto plugin = loadVst3Plugin (48000.0, 256);
    ASSERT_NE (plugin, nullptr);
    auto hosted = openEditor (*plugin, display,
                              juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowAppearsOnTaskbar, 500);
    ASSERT_NE (hosted.editor, nullptr);
    const auto pluginWindow = hosted.pluginWindow;
    ASSERT_NE (pluginWindow, 0u);

    const auto userPresets = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
                                 .getChildFile ("zuvrik/TALVE/Presets/User");
    juce::AudioProcessorParameter* bypass = nullptr;
    for (auto* parameter : plugin->getParameters())
        if (parameter->getName (100) == "Bypass" && parameter != plugin->getBypassParameter())
            bypass = parameter;
    ASSERT_NE (bypass, nullptr);

    presetKeys::Host user;
    user.click = [pluginWindow] (presetKeys::Place at)
    { return presetKeys::clickInWindow (pluginWindow, at); };
    user.keys = presetKeys::xdotool;
    user.run = [] (int milliseconds)
    { pumpMessages (milliseconds); };
    user.userPresetExists = [userPresets] (const std::string& name)
    { return userPresets.getChildFile (juce::String (name) + ".zuv").existsAsFile(); };
    user.bypassIsOn = [bypass]
    { return bypass->getValue() > 0.5f; };
    presetKeys::nameAPresetAndAnswerTheDeleteQuestion (user);

    hosted.editor.reset();
    pumpMessages (50);
    XCloseDisplay (display);
}
