#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace ZuvDialog
{
// A dialog's text field: Return goes to `onReturn` when it is set.
class ZuvDialogTextEditor : public juce::TextEditor
{
public:
    ZuvDialogTextEditor();

    void returnPressed() override;

    std::function<void()> onReturn;

    // The field's rounded ends; the text stays clear of them and of the focus ring.
    static constexpr int cornerInset = 12;
};
} // namespace ZuvDialog
