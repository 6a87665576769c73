// The keyboard in the Standalone's dialogs. ctest runs this once on a bare display and once
// with a window manager, which focuses the Standalone's window on a click before the
// Standalone sees the click.

#include "PresetKeysFlow.h"
#include "StandaloneApp.h"

#include <gtest/gtest.h>

namespace
{
using namespace standaloneTest;

using StandaloneKeyboard = StandaloneOpen;
} // namespace

TEST_F (StandaloneKeyboard, NamesAPresetAndAnswersTheDeleteQuestionFromTheKeyboard)
{
    presetKeys::Host user;
    user.click = [this] (presetKeys::Place at)
    { return std::system (clickCommand (onScreen (window, { at.x, at.y })).c_str()) == 0; };
    user.keys = presetKeys::xdotool;
    user.run = [] (int milliseconds)
    { juce::Thread::sleep (milliseconds); };
    user.userPresetExists = [this] (const std::string& name)
    { return app->userPreset (name).existsAsFile(); };
    presetKeys::nameAPresetAndAnswerTheDeleteQuestion (user);
}
