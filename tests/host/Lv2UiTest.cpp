#include "Lv2Host.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <thread>

// After GoogleTest: Xlib defines macros (Bool, None) that clash with its names.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "PresetKeysFlow.h"
#include "ToolkitXEmbed.h"

// The plug-in's X11 UI opened the way an LV2 host opens it: found through the bundle's
// description, instantiated inside a host window with instance access, driven by idle
// calls while audio runs and parameters move, then closed.
namespace
{
const std::string pluginUri = "urn:zuvrik:talve";

struct HostWindow
{
    Display* display = nullptr;
    Window window = 0;

    // On the process's display, or on the one a host was told to use.
    explicit HostWindow (const char* displayName = nullptr)
        : display (XOpenDisplay (displayName))
    {
        if (display == nullptr)
            return;
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 40, 40, 640, 640, 0, 0, 0);
        XMapWindow (display, window);
        XSync (display, False);
    }

    ~HostWindow()
    {
        if (display == nullptr)
            return;
        XDestroyWindow (display, window);
        XCloseDisplay (display);
    }

    // The single child window the UI put into the host window, or 0.
    Window onlyChild() const
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return 0;
        const Window child = count == 1 ? children[0] : 0;
        if (children != nullptr)
            XFree (children);
        return child;
    }

    // How many different colours a window shows: a painted editor has many, an empty window one.
    int distinctColours (Window w, int width, int height) const
    {
        XImage* image = XGetImage (display, w, 0, 0, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap);
        if (image == nullptr)
            return 0;
        std::set<unsigned long> colours;
        for (int y = 0; y < height; y += 4)
            for (int x = 0; x < width; x += 4)
                colours.insert (XGetPixel (image, x, y));
        XDestroyImage (image);
        return (int) colours.size();
    }
};

struct SizeRequests
{
    int width = 0, height = 0, calls = 0;

    static int resize (LV2UI_Feature_Handle handle, int width, int height)
    {
        auto& self = *static_cast<SizeRequests*> (handle);
        self.width = width;
        self.height = height;
        ++self.calls;
        return 0;
    }
};

// The UI's binary and URI as the bundle describes them.
struct UiDescription
{
    std::string uri, binary;
    bool isX11 = false;
};

UiDescription describeUi (const std::string& bundle)
{
    UiDescription result;
    LilvWorld* world = lilv_world_new();
    std::string bundleUri = "file://" + bundle + "/";
    LilvNode* bundleNode = lilv_new_uri (world, bundleUri.c_str());
    lilv_world_load_bundle (world, bundleNode);
    LilvNode* uri = lilv_new_uri (world, pluginUri.c_str());
    if (const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri))
    {
        LilvUIs* uis = lilv_plugin_get_uis (plugin);
        LilvNode* x11 = lilv_new_uri (world, LV2_UI__X11UI);
        LILV_FOREACH (uis, i, uis)
        {
            const LilvUI* ui = lilv_uis_get (uis, i);
            result.uri = lilv_node_as_uri (lilv_ui_get_uri (ui));
            result.isX11 = lilv_ui_is_a (ui, x11);
            if (char* path = lilv_file_uri_parse (lilv_node_as_uri (lilv_ui_get_binary_uri (ui)), nullptr))
            {
                result.binary = path;
                lilv_free (path);
            }
        }
        lilv_node_free (x11);
        lilv_uis_free (uis);
    }
    lilv_node_free (uri);
    lilv_node_free (bundleNode);
    lilv_world_free (world);
    return result;
}

void fillNoise (Lv2Host& host, int length, unsigned& seed)
{
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < length; ++i)
        {
            seed = seed * 1664525u + 1013904223u;
            host.inputChannel (c)[i] = 0.5f * ((float) (seed >> 8) / 8388608.0f - 1.0f);
        }
}
} // namespace

TEST (Lv2Ui, OpensInAHostWindowWhileAudioRunsAndClosesCleanly)
{
    HostWindow hostWindow;
    ASSERT_NE (hostWindow.display, nullptr) << "needs an X display";

    const auto description = describeUi (TALVE_LV2_BUNDLE);
    ASSERT_FALSE (description.binary.empty());
    EXPECT_TRUE (description.isX11);

    Lv2Host host (TALVE_LV2_BUNDLE, pluginUri);
    ASSERT_TRUE (host.isLoaded());
    ASSERT_TRUE (host.instantiate (48000.0, 256));
    host.activate();

    void* library = dlopen (description.binary.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE (library, nullptr) << dlerror();
    auto* getDescriptor = reinterpret_cast<LV2UI_DescriptorFunction> (dlsym (library, "lv2ui_descriptor"));
    ASSERT_NE (getDescriptor, nullptr);
    const LV2UI_Descriptor* descriptor = getDescriptor (0);
    ASSERT_NE (descriptor, nullptr);
    EXPECT_EQ (std::string (descriptor->URI), description.uri);

    SizeRequests sizes;
    LV2UI_Resize resize { &sizes, &SizeRequests::resize };
    const LV2_Feature instanceAccess { LV2_INSTANCE_ACCESS_URI, host.instanceHandle() };
    const LV2_Feature parent { LV2_UI__parent, reinterpret_cast<void*> (hostWindow.window) };
    const LV2_Feature map { LV2_URID__map, host.getMap() };
    const LV2_Feature resizeFeature { LV2_UI__resize, &resize };
    const LV2_Feature idleFeature { LV2_UI__idleInterface, nullptr };
    const LV2_Feature* features[] = { &instanceAccess, &parent, &map, &resizeFeature, &idleFeature, nullptr };

    // The UI talks to the plug-in through instance access; port writes go nowhere.
    const auto write = [] (LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {};

    LV2UI_Widget widget = nullptr;
    LV2UI_Handle ui = descriptor->instantiate (descriptor, pluginUri.c_str(), TALVE_LV2_BUNDLE, write, nullptr,
                                               &widget, features);
    ASSERT_NE (ui, nullptr);
    EXPECT_NE (widget, nullptr);

    auto* idle = static_cast<const LV2UI_Idle_Interface*> (descriptor->extension_data (LV2_UI__idleInterface));
    ASSERT_NE (idle, nullptr);

    // Half a second of a host's life: audio in blocks, automation, idle calls for the UI.
    unsigned seed = 1;
    for (int round = 0; round < 50; ++round)
    {
        fillNoise (host, 256, seed);
        host.setParameter (pluginUri + ":talveDrive", (float) (round % 11));
        host.setParameter (pluginUri + ":bypassOn", round % 20 < 10 ? 0.0f : 1.0f);
        host.writePendingMessages();
        host.run (256);
        idle->idle (ui);
        XSync (hostWindow.display, False);
        std::this_thread::sleep_for (std::chrono::milliseconds (10));
    }

    EXPECT_GE (sizes.calls, 1);
    EXPECT_EQ (sizes.width, 512);
    EXPECT_EQ (sizes.height, 528);

    const Window child = hostWindow.onlyChild();
    ASSERT_NE (child, 0u);
    EXPECT_EQ ((Window) reinterpret_cast<uintptr_t> (widget), child);
    XWindowAttributes attributes {};
    ASSERT_NE (XGetWindowAttributes (hostWindow.display, child, &attributes), 0);
    EXPECT_EQ (attributes.width, 512);
    EXPECT_EQ (attributes.height, 528);
    EXPECT_EQ (attributes.map_state, IsViewable);
    EXPECT_GT (hostWindow.distinctColours (child, attributes.width, attributes.height), 20);

    for (int i = 0; i < 2; ++i)
    {
        fillNoise (host, 256, seed);
        host.run (256);
        const auto* out = host.outputChannel (0);
        for (int s = 0; s < 256; ++s)
            ASSERT_TRUE (std::isfinite (out[s]));
    }

    descriptor->cleanup (ui);
    XSync (hostWindow.display, False);
    EXPECT_EQ (hostWindow.onlyChild(), 0u);

    // The plug-in goes on after its UI has gone, as when a host closes the editor.
    fillNoise (host, 256, seed);
    host.run (256);
    EXPECT_TRUE (std::isfinite (host.outputChannel (1)[255]));
    dlclose (library);
}

// A host's toolkit ends the process on any X error it sees (GTK prints the error and
// exits), and its handler is the one in force when the UI's window code runs. The host
// here embeds the editor the way a toolkit's socket does: XEmbed messages, focus moved
// between its windows, and, every other time, its own window destroyed before the editor
// is cleaned up, so that messages queued for the editor's window arrive after X has
// destroyed that window with its parent.
namespace
{
using namespace toolkit;

struct LoadedUi
{
    void* library = nullptr;
    const LV2UI_Descriptor* descriptor = nullptr;
    const LV2UI_Idle_Interface* idle = nullptr;

    explicit LoadedUi (const std::string& binary)
    {
        library = dlopen (binary.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            return;
        if (auto* getDescriptor = reinterpret_cast<LV2UI_DescriptorFunction> (dlsym (library, "lv2ui_descriptor")))
            descriptor = getDescriptor (0);
        if (descriptor != nullptr)
            idle = static_cast<const LV2UI_Idle_Interface*> (descriptor->extension_data (LV2_UI__idleInterface));
    }

    ~LoadedUi()
    {
        if (library != nullptr)
            dlclose (library);
    }

    LV2UI_Handle open (Lv2Host& host, Window parent, LV2UI_Widget& widget) const
    {
        const LV2_Feature instanceAccess { LV2_INSTANCE_ACCESS_URI, host.instanceHandle() };
        const LV2_Feature parentFeature { LV2_UI__parent, reinterpret_cast<void*> (parent) };
        const LV2_Feature map { LV2_URID__map, host.getMap() };
        const LV2_Feature idleFeature { LV2_UI__idleInterface, nullptr };
        const LV2_Feature* features[] = { &instanceAccess, &parentFeature, &map, &idleFeature, nullptr };
        const auto write = [] (LV2UI_Controller, uint32_t, uint32_t, uint32_t, const void*) {};
        return descriptor->instantiate (descriptor, pluginUri.c_str(), TALVE_LV2_BUNDLE, write, nullptr, &widget, features);
    }

    void idleFor (LV2UI_Handle ui, Display* display, int times) const
    {
        for (int i = 0; i < times; ++i)
        {
            idle->idle (ui);
            XSync (display, False);
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }
};
} // namespace

TEST (Lv2Ui, SurvivesAToolkitsFatalErrorHandlerWhileTheHostDestroysItsWindows)
{
    HostWindow hostWindow;
    auto* display = hostWindow.display;
    ASSERT_NE (display, nullptr) << "needs an X display";

    const auto description = describeUi (TALVE_LV2_BUNDLE);
    ASSERT_FALSE (description.binary.empty());
    Lv2Host host (TALVE_LV2_BUNDLE, pluginUri);
    ASSERT_TRUE (host.isLoaded());
    ASSERT_TRUE (host.instantiate (48000.0, 256));
    host.activate();

    LoadedUi loaded (description.binary);
    ASSERT_NE (loaded.descriptor, nullptr);
    ASSERT_NE (loaded.idle, nullptr);

    // Another top-level window of the host: moving it makes X tell every client about it.
    const Window other = XCreateSimpleWindow (display, DefaultRootWindow (display), 0, 0, 80, 80, 0, 0, 0);
    XMapWindow (display, other);

    XErrorHandler previous = nullptr;
    constexpr int rebuilds = 40;

    for (int round = 0; round < rebuilds; ++round)
    {
        const Window socket = XCreateSimpleWindow (display, DefaultRootWindow (display), 40, 40, 640, 640, 0, 0, 0);
        const Window focusProxy = XCreateSimpleWindow (display, socket, 0, 0, 1, 1, 0, 0, 0);
        XMapWindow (display, socket);
        XMapWindow (display, focusProxy);
        XSync (display, False);

        LV2UI_Widget widget = nullptr;
        LV2UI_Handle ui = loaded.open (host, socket, widget);
        ASSERT_NE (ui, nullptr);
        const auto editorWindow = (Window) reinterpret_cast<uintptr_t> (widget);
        ASSERT_NE (editorWindow, 0u);

        // As a toolkit does at start, but after the UI opened its display.
        if (round == 0)
            previous = XSetErrorHandler (fatalXError);

        loaded.idleFor (ui, display, 3);

        sendXEmbed (display, editorWindow, embeddedNotify, 0, (long) socket);
        passFocusThrough (display, editorWindow, focusProxy, [&] { loaded.idleFor (ui, display, 3); });

        if (round % 2 == 0)
        {
            // The host destroys its window first: the editor's window goes with it while
            // the messages above still wait for the UI, and windows the UI may ask about vanish.
            destroyAndMoveAnother (display, socket, other, round % 7);
            loaded.idleFor (ui, display, 3);
            loaded.descriptor->cleanup (ui);
        }
        else
        {
            loaded.idleFor (ui, display, 1);
            loaded.descriptor->cleanup (ui);
            XDestroyWindow (display, socket);
        }

        XSync (display, False);
    }

    // The UI still opens and paints after all of it.
    {
        LV2UI_Widget widget = nullptr;
        LV2UI_Handle ui = loaded.open (host, hostWindow.window, widget);
        ASSERT_NE (ui, nullptr);
        const auto editorWindow = (Window) reinterpret_cast<uintptr_t> (widget);
        XWindowAttributes attributes {};
        int colours = 0;
        for (int i = 0; i < 200 && colours <= 20; ++i)
        {
            loaded.idleFor (ui, display, 5);
            ASSERT_NE (XGetWindowAttributes (display, editorWindow, &attributes), 0);
            colours = hostWindow.distinctColours (editorWindow, attributes.width, attributes.height);
        }
        EXPECT_GT (colours, 20);
        loaded.descriptor->cleanup (ui);
        XSync (display, False);
    }

    XSetErrorHandler (previous);
    XDestroyWindow (display, other);
}

// A host marks its session modified when the plug-in says its state changed
// (state:StateChanged on its atom output). Every edit in the editor says so once, with the
// next block, however many came before; a host's own restore and automation, playing and
// opening the editor never do, or a session would read as modified for being played.
namespace
{
int stateChangesInOneBlock (Lv2Host& host, unsigned& seed)
{
    fillNoise (host, 256, seed);
    host.writePendingMessages();
    host.run (256);
    int count = 0;
    for (const auto& message : host.outputMessages())
        count += message.type == LV2_STATE__StateChanged ? 1 : 0;
    return count;
}

// The state of another instance whose drive was moved, as a reopened session holds it.
LilvState* stateWithAnotherDrive (Lv2Host& saving)
{
    if (! saving.instantiate (48000.0, 256))
        return nullptr;
    saving.activate();
    saving.setParameter (pluginUri + ":talveDrive", 8.0f);
    unsigned seed = 3;
    stateChangesInOneBlock (saving, seed);
    return saving.saveState();
}

// Real pointer input through the X server (XTest), as a user's; "@" stands for a
// position in the window.
bool pointer (Window window, std::string actions)
{
    const auto inWindow = "--window " + std::to_string (window) + " ";
    for (auto at = actions.find ('@'); at != std::string::npos; at = actions.find ('@', at))
        actions.replace (at, 1, inWindow);
    return std::system (("xdotool " + actions).c_str()) == 0;
}

// An instance in a host with a window for its editor, which a test opens when it needs it.
struct Lv2UiInAHostWindow : ::testing::Test
{
    HostWindow hostWindow;
    Display* display = hostWindow.display;
    Lv2Host host { TALVE_LV2_BUNDLE, pluginUri };
    std::unique_ptr<LoadedUi> loaded;
    LV2UI_Handle ui = nullptr;
    Window editor = 0;
    unsigned seed = 1;

    void SetUp() override
    {
        ASSERT_NE (display, nullptr) << "needs an X display";
        ASSERT_TRUE (host.isLoaded());
        ASSERT_TRUE (host.instantiate (48000.0, 256));
        host.activate();
    }

    void TearDown() override
    {
        if (ui != nullptr)
        {
            loaded->descriptor->cleanup (ui);
            XSync (display, False);
        }
    }

    void openEditor()
    {
        const auto description = describeUi (TALVE_LV2_BUNDLE);
        ASSERT_FALSE (description.binary.empty());
        loaded = std::make_unique<LoadedUi> (description.binary);
        ASSERT_NE (loaded->idle, nullptr);
        LV2UI_Widget widget = nullptr;
        ui = loaded->open (host, hostWindow.window, widget);
        ASSERT_NE (ui, nullptr);
        editor = (Window) reinterpret_cast<uintptr_t> (widget);
    }

    // An edit and the poller's tick happen on the host's UI thread, with no block run.
    void edit (const std::string& actions)
    {
        ASSERT_TRUE (pointer (editor, actions)) << actions;
        for (int round = 0; round < 15; ++round)
        {
            loaded->idleFor (ui, display, 1);
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        }
    }
};

struct Lv2UiHostNotice : Lv2UiInAHostWindow
{
};

// At the design size: the drive knob's centre, the next-preset arrow and slot B.
const std::string dragOfTheDriveUp = "mousemove @192 168 mousedown 1 mousemove @192 120 mouseup 1";
} // namespace

TEST_F (Lv2UiHostNotice, EachEditInTheEditorMarksTheSessionOnceAndNothingElseDoes)
{
    Lv2Host saving (TALVE_LV2_BUNDLE, pluginUri);
    ASSERT_TRUE (saving.isLoaded());

    // A session reopened, then played for ten seconds with its drive automated; the
    // plug-in's own message thread runs meanwhile.
    auto* session = stateWithAnotherDrive (saving);
    ASSERT_NE (session, nullptr);
    host.restoreState (session);
    lilv_state_free (session);

    int notices = 0;
    for (int block = 0; block < 10 * 48000 / 256; ++block)
    {
        host.setParameter (pluginUri + ":talveDrive", 5.0f + 3.0f * std::sin (0.01f * (float) block));
        notices += stateChangesInOneBlock (host, seed);
        if (block % 8 == 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (4));
    }
    EXPECT_EQ (notices, 0) << "restored, automated and played";

    openEditor();
    ASSERT_NE (ui, nullptr);

    // A second with the editor open and playing.
    notices = 0;
    for (int round = 0; round < 100; ++round)
    {
        loaded->idleFor (ui, display, 1);
        notices += stateChangesInOneBlock (host, seed);
        std::this_thread::sleep_for (std::chrono::milliseconds (8));
    }
    EXPECT_EQ (notices, 0) << "the editor opened";

    const std::pair<const char*, std::string> edits[] = {
        { "a drag of the drive knob", dragOfTheDriveUp },
        { "a second drag of the drive knob", "mousemove @192 168 mousedown 1 mousemove @192 200 mouseup 1" },
        { "the next preset", "mousemove @361 32 click 1" },
        { "a switch to slot B", "mousemove @437 32 click 1" },
    };
    for (const auto& [name, actions] : edits)
    {
        edit (actions);
        EXPECT_EQ (stateChangesInOneBlock (host, seed), 1) << name;
        EXPECT_EQ (stateChangesInOneBlock (host, seed), 0) << "the block after " << name;
    }
}

// A host that gives the output less room than it asks for (100 bytes: room for one value
// a block) still learns of an edit made while the values sent at start wait for room: the
// notice and every value go out whole in the blocks after, none lost.
TEST_F (Lv2UiHostNotice, AnEditWhileValuesWaitForRoomIsNotLost)
{
    host.setOutputCapacity (100);
    openEditor();
    ASSERT_NE (ui, nullptr);
    loaded->idleFor (ui, display, 20);
    edit (dragOfTheDriveUp);

    int notices = 0;
    std::set<std::string> parameters;
    for (int block = 0; block < 20; ++block)
    {
        fillNoise (host, 256, seed);
        host.writePendingMessages();
        host.run (256);
        const auto output = host.output();
        EXPECT_EQ (output.fault, "") << "block " << block;
        for (const auto& message : output.messages)
        {
            notices += message.type == LV2_STATE__StateChanged ? 1 : 0;
            if (message.type == LV2_PATCH__Set)
                parameters.insert (message.property);
        }
    }
    EXPECT_EQ (notices, 1);
    EXPECT_EQ (parameters.size(), 14u);
}

// With less room than the notice takes (40 bytes, the sequence's header included), an
// edit's notice is not written in part: it waits, whole, for the first block with room.
TEST_F (Lv2UiHostNotice, ANoticeWaitsWholeForABlockWithRoomForIt)
{
    host.setOutputCapacity (32);
    openEditor();
    ASSERT_NE (ui, nullptr);
    loaded->idleFor (ui, display, 20);
    edit (dragOfTheDriveUp);

    const auto noticesInOneBlock = [this] (const std::string& when)
    {
        fillNoise (host, 256, seed);
        host.writePendingMessages();
        host.run (256);
        const auto output = host.output();
        EXPECT_EQ (output.fault, "") << when;
        int notices = 0;
        for (const auto& message : output.messages)
            notices += message.type == LV2_STATE__StateChanged ? 1 : 0;
        return notices;
    };

    for (int block = 0; block < 3; ++block)
        EXPECT_EQ (noticesInOneBlock ("block " + std::to_string (block)), 0) << "block " << block;

    host.setOutputCapacity (Lv2Host::wholeOutput);
    EXPECT_EQ (noticesInOneBlock ("the first block with room"), 1);
}

// The keyboard in the editor's dialogs inside a host's window. ctest runs this once on a bare
// display and once with a window manager, which on every click focuses the host's top-level
// window before the editor's window takes the focus back.
namespace
{
struct Lv2UiKeyboard : Lv2UiInAHostWindow
{
    std::filesystem::path userPresets;
    bool bypassOn = false;

    void SetUp() override
    {
        const auto* home = std::getenv ("HOME");
        ASSERT_NE (home, nullptr);
        userPresets = std::filesystem::path (home) / ".config/zuvrik/TALVE/Presets/User";
        std::error_code ignored;
        std::filesystem::remove_all (userPresets, ignored);
        Lv2UiInAHostWindow::SetUp();
    }

    // The host plays while its UI thread idles the editor, and keeps the bypass the plug-in reports.
    void run (int milliseconds)
    {
        for (int elapsed = 0; elapsed < milliseconds; elapsed += 10)
        {
            loaded->idleFor (ui, display, 1);
            fillNoise (host, 256, seed);
            host.writePendingMessages();
            host.run (256);
            for (const auto& message : host.outputMessages())
                if (message.type == LV2_PATCH__Set && message.property == pluginUri + ":bypassOn")
                    bypassOn = message.value > 0.5f;
            std::this_thread::sleep_for (std::chrono::milliseconds (8));
        }
    }

    bool editorIsViewable() const
    {
        XWindowAttributes attributes {};
        return XGetWindowAttributes (display, editor, &attributes) != 0 && attributes.map_state == IsViewable;
    }
};
} // namespace

TEST_F (Lv2UiKeyboard, NamesAPresetAndAnswersTheDeleteQuestionFromTheKeyboard)
{
    openEditor();
    ASSERT_NE (ui, nullptr);
    for (int i = 0; i < 100 && ! editorIsViewable(); ++i)
        run (50);
    ASSERT_TRUE (editorIsViewable());
    run (500);

    presetKeys::Host user;
    user.click = [this] (presetKeys::Place at)
    { return presetKeys::clickInWindow (editor, at); };
    user.keys = presetKeys::xdotool;
    user.run = [this] (int milliseconds)
    { run (milliseconds); };
    user.userPresetExists = [this] (const std::string& name)
    { return std::filesystem::is_regular_file (userPresets / (name + ".zuv")); };
    user.bypassIsOn = [this]
    { return bypassOn; };
    presetKeys::nameAPresetAndAnswerTheDeleteQuestion (user);
}

// DISPLAY=:79 jalv.gtk3 --display=:72: the host's window is on the display the host was told
// to use, and the process's DISPLAY names one where no server runs, or, unset, :0, which can be
// someone else's server. The UI's window cannot go into the host's then, so it must make none:
// instantiate returns no UI and the host shows its own controls. A GTK host asks its own
// display about the widget it gets and ends on the error (exit 1); this one does the same with
// a handler that counts. Each runs as a host process of its own, started afresh by the test:
// the UI's JUCE opens its display once per process.
namespace
{
int hostHandlerCalls = 0;

int countingHostHandler (Display*, XErrorEvent* event)
{
    std::fprintf (stderr, "X error %d for request %d reached the host's handler\n",
                  (int) event->error_code, (int) event->request_code);
    ++hostHandlerCalls;
    return 0;
}

// A display number where no server runs: none answers, nothing holds its lock.
std::string displayWithoutAServer()
{
    for (int number = 79; number < 200; ++number)
    {
        const auto name = ":" + std::to_string (number);
        struct stat info;
        if (stat (("/tmp/.X" + std::to_string (number) + "-lock").c_str(), &info) == 0)
            continue;
        if (Display* display = XOpenDisplay (name.c_str()))
        {
            XCloseDisplay (display);
            continue;
        }
        return name;
    }
    return {};
}

// Another server, as someone else's :0 would be: an Xvfb of the host process's own on a free
// number, with a client of its own (someone else's session). The server ends when its last
// client leaves, so also when the host process ends.
struct OtherServer
{
    pid_t pid = -1;
    std::string name;
    Display* someoneElse = nullptr;

    bool start()
    {
        int fds[2];
        if (pipe (fds) != 0)
            return false;
        pid = fork();
        if (pid == 0)
        {
            close (fds[0]);
            const auto fd = std::to_string (fds[1]);
            execlp ("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "640x480x24", "-nolisten", "tcp",
                    "-terminate", static_cast<char*> (nullptr));
            _exit (127);
        }
        close (fds[1]);
        // It writes its number once it accepts connections.
        char number[16] {};
        size_t length = 0;
        while (length < sizeof (number) - 1 && read (fds[0], number + length, 1) == 1 && number[length] != '\n')
            ++length;
        close (fds[0]);
        number[length] = 0;
        if (length > 0)
        {
            name = std::string (":") + number;
            someoneElse = XOpenDisplay (name.c_str());
        }
        if (someoneElse == nullptr)
            stop();
        return someoneElse != nullptr;
    }

    void stop()
    {
        if (pid > 0)
        {
            kill (pid, SIGTERM);
            waitpid (pid, nullptr, 0);
            pid = -1;
        }
    }
};

enum class ProcessDisplay
{
    noServer,
    otherServer
};

void PrintTo (ProcessDisplay display, std::ostream* out)
{
    *out << (display == ProcessDisplay::noServer ? "no server" : "another server");
}

// The host process: prints what became of the UI and ends normally, unless X ended it first.
[[noreturn]] void hostTheUiWithItsWindowOnItsOwnDisplay (ProcessDisplay processDisplay)
{
    const std::string hostsDisplay = getenv ("DISPLAY") != nullptr ? getenv ("DISPLAY") : "";
    OtherServer other;
    if (processDisplay == ProcessDisplay::otherServer)
    {
        if (! other.start())
        {
            std::fprintf (stderr, "no other server could be started\n");
            std::_Exit (2);
        }
        setenv ("DISPLAY", other.name.c_str(), 1);
    }
    else
    {
        const auto none = displayWithoutAServer();
        if (none.empty())
        {
            std::fprintf (stderr, "no display number without a server\n");
            std::_Exit (2);
        }
        setenv ("DISPLAY", none.c_str(), 1);
    }

    HostWindow hostWindow (hostsDisplay.c_str());
    if (hostWindow.display == nullptr)
    {
        other.stop();
        std::fprintf (stderr, "the host's display %s cannot be opened\n", hostsDisplay.c_str());
        std::_Exit (2);
    }
    XSetErrorHandler (countingHostHandler);

    // X window ids are unique on one server only. A host has made many resources by the time it
    // opens a UI; this one makes some first, so that its window's id is none that the UI's
    // connection to the other server takes for itself when it starts.
    for (int i = 0; i < 1000; ++i)
        XFreePixmap (hostWindow.display, XCreatePixmap (hostWindow.display, hostWindow.window, 1, 1, 1));
    const Window socket = XCreateSimpleWindow (hostWindow.display, DefaultRootWindow (hostWindow.display),
                                               40, 40, 640, 640, 0, 0, 0);
    XMapWindow (hostWindow.display, socket);
    XSync (hostWindow.display, False);

    const auto description = describeUi (TALVE_LV2_BUNDLE);
    Lv2Host host (TALVE_LV2_BUNDLE, pluginUri);
    if (! host.isLoaded() || ! host.instantiate (48000.0, 256))
        std::_Exit (3);
    host.activate();
    LoadedUi loaded (description.binary);
    if (loaded.descriptor == nullptr || loaded.idle == nullptr)
        std::_Exit (3);

    LV2UI_Widget widget = nullptr;
    LV2UI_Handle ui = loaded.open (host, socket, widget);
    if (ui != nullptr)
    {
        // What GTK does with the widget: a foreign window of the host's own display.
        XWindowAttributes attributes;
        XGetWindowAttributes (hostWindow.display, (Window) reinterpret_cast<uintptr_t> (widget), &attributes);
        loaded.idleFor (ui, hostWindow.display, 5);
        loaded.descriptor->cleanup (ui);
    }
    XSync (hostWindow.display, False);

    // The plug-in goes on without its UI.
    unsigned seed = 7;
    fillNoise (host, 256, seed);
    host.run (256);
    const bool audioRuns = std::isfinite (host.outputChannel (0)[255]);

    std::fprintf (stderr, "%s, audio %s; the host's handler was called %d times\n", ui != nullptr ? "a UI" : "no UI",
                  audioRuns ? "runs" : "stopped", hostHandlerCalls);
    std::fflush (stderr);
    std::_Exit (0);
}

class Lv2UiWithoutTheHostsDisplay : public ::testing::TestWithParam<ProcessDisplay>
{
};
} // namespace

TEST_P (Lv2UiWithoutTheHostsDisplay, GivesTheHostNoUiAndLeavesItRunning)
{
    // A fresh process that runs this test alone up to here, then hosts the UI.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    EXPECT_EXIT (hostTheUiWithItsWindowOnItsOwnDisplay (GetParam()), ::testing::ExitedWithCode (0),
                 "no UI, audio runs; the host's handler was called 0 times");
}

INSTANTIATE_TEST_SUITE_P (
    ProcessDisplays, Lv2UiWithoutTheHostsDisplay,
    ::testing::Values (ProcessDisplay::noServer, ProcessDisplay::otherServer),
    [] (const ::testing::TestParamInfo<ProcessDisplay>& info)
    { return std::string (info.param == ProcessDisplay::noServer ? "DisplayNamesNoServer" : "DisplayNamesAnotherServer"); });
