#pragma once

// What a user does with the keyboard in the editor's dialogs, whatever hosts the editor:
// names a preset in the save dialog, once typing as the dialog shows and once after a click
// into its field, then answers the Delete question with Escape and with Return. Each host
// test drives it with real input through the X server (xdotool), with and without a window
// manager.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

namespace presetKeys
{
// A place in the editor's design (512 x 528) at 100 %.
struct Place
{
    int x = 0, y = 0;
};

// The preset menu over the factory presets and a few user presets shows its last rows here.
constexpr Place presetName { 256, 31 };
constexpr Place saveRow { 109, 408 };
constexpr Place deleteRow { 139, 436 };
constexpr Place nameField { 256, 281 };
constexpr Place questionText { 256, 240 };

// A question ignores keys and clicks until it has been on screen, readable, for a moment
// the editor really ran; this is well past that.
constexpr int questionReadMs = 1200;
constexpr int menuOpenMs = 600;
constexpr int answerMs = 600;

// Real input through the X server, as a user's.
inline bool xdotool (const std::string& arguments) { return std::system (("xdotool " + arguments).c_str()) == 0; }

inline bool clickInWindow (unsigned long window, Place at)
{
    return xdotool ("mousemove --window " + std::to_string (window) + " " + std::to_string (at.x) + " "
                    + std::to_string (at.y) + " click 1");
}

// How a host test reaches its editor.
struct Host
{
    std::function<bool (Place)> click;
    std::function<bool (const std::string& xdotoolArguments)> keys;
    std::function<void (int milliseconds)> run; // lets the editor run, as its host would
    std::function<bool (const std::string& name)> userPresetExists;
    std::function<bool()> bypassIsOn; // may be empty when the host cannot tell
};

// The hand acts while the editor runs on, as it does in a host while a user types: a test
// that waited for xdotool would stall the editor, and a question takes nothing from input
// handled right after a stall.
inline bool whileRunning (const Host& host, const std::function<bool()>& hand)
{
    std::atomic<bool> done { false }, ok { false };
    std::thread thread ([&]
                        {
                            ok = hand();
                            done = true; });
    while (! done)
        host.run (10);
    thread.join();
    return ok;
}

inline bool keys (const Host& host, const std::string& xdotoolArguments)
{
    return whileRunning (host, [&]
                         { return host.keys (xdotoolArguments); });
}

inline bool click (const Host& host, Place at)
{
    return whileRunning (host, [&]
                         { return host.click (at); });
}

inline void typeName (const Host& host, const std::string& name)
{
    ASSERT_TRUE (keys (host, "key ctrl+a"));
    ASSERT_TRUE (keys (host, "type --delay 20 " + name));
    ASSERT_TRUE (keys (host, "key Return"));
    host.run (answerMs);
}

inline void openFromThePresetMenu (const Host& host, Place row)
{
    ASSERT_TRUE (click (host, presetName));
    host.run (menuOpenMs);
    ASSERT_TRUE (click (host, row));
    host.run (questionReadMs);
}

// Starts without user presets.
inline void nameAPresetAndAnswerTheDeleteQuestion (const Host& host)
{
    ASSERT_FALSE (host.userPresetExists ("Lead"));

    // The field has the keyboard with the suggested name selected as the dialog shows.
    openFromThePresetMenu (host, saveRow);
    typeName (host, "Lead");
    ASSERT_TRUE (host.userPresetExists ("Lead")) << "typed as the save dialog showed";

    openFromThePresetMenu (host, saveRow);
    ASSERT_TRUE (click (host, nameField));
    host.run (300);
    typeName (host, "Crunch");
    ASSERT_TRUE (host.userPresetExists ("Crunch")) << "typed after a click into the field";

    // Escape closes the question without deleting, also after a click on the question, which a
    // window manager answers by taking the focus from the editor's window and giving it back:
    // a Return after it finds no question.
    openFromThePresetMenu (host, deleteRow);
    ASSERT_TRUE (click (host, questionText));
    host.run (300);
    ASSERT_TRUE (keys (host, "key Escape"));
    host.run (answerMs);
    ASSERT_TRUE (keys (host, "key Return"));
    host.run (answerMs);
    ASSERT_TRUE (host.userPresetExists ("Crunch")) << "Escape on the Delete question";

    openFromThePresetMenu (host, deleteRow);
    ASSERT_TRUE (keys (host, "key Return"));
    host.run (answerMs);
    EXPECT_FALSE (host.userPresetExists ("Crunch")) << "Return on the Delete question";

    // With no dialog open the editor's shortcuts work again (B switches the bypass).
    if (host.bypassIsOn)
    {
        ASSERT_FALSE (host.bypassIsOn());
        ASSERT_TRUE (keys (host, "key b"));
        host.run (300);
        EXPECT_TRUE (host.bypassIsOn()) << "the B shortcut once the dialogs are closed";
    }
}
} // namespace presetKeys
