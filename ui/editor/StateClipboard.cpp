/*
 * Builds the process's one clipboard on the first call to get and returns that same object
 * afterwards.
 */
#include "ui/editor/StateClipboard.h"

StateClipboard& StateClipboard::get()
{
    static StateClipboard clipboard;
    return clipboard;
}
