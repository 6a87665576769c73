#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ZuvDialog
{
// A dialog's text field: Return goes to `onReturn` when it is set.
class ZuvDialogTextEditor : public juce::TextEditor
{
public:
    void returnPressed() override;

    std::function<void()> onReturn;
};
} // namespace ZuvDialog
