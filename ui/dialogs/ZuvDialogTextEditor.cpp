#include "ui/dialogs/ZuvDialogTextEditor.h"

namespace ZuvDialog
{
void ZuvDialogTextEditor::returnPressed()
{
    if (onReturn)
        onReturn();
    else
        juce::TextEditor::returnPressed();
}
} // namespace ZuvDialog
