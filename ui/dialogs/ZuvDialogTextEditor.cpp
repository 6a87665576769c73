#include "ui/dialogs/ZuvDialogTextEditor.h"

namespace ZuvDialog
{
ZuvDialogTextEditor::ZuvDialogTextEditor()
{
    // Long text scrolls inside the border, so the border is what keeps it off the ends.
    const auto border = getBorder();
    setBorder ({ border.getTop(), cornerInset, border.getBottom(), cornerInset });
}

void ZuvDialogTextEditor::returnPressed()
{
    if (onReturn)
        onReturn();
    else
        juce::TextEditor::returnPressed();
}
} // namespace ZuvDialog
