#pragma once

#include "support/MessagePump.h"
#include "ui/dialogs/ModalTransitionHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace dialogTest
{
inline bool transitionRunsBelow (juce::Component& component)
{
    if (auto* host = dynamic_cast<zuvrik::ui::ModalTransitionHost*> (&component); host != nullptr && host->isTransitionRunning())
        return true;

    for (auto* child : component.getChildren())
        if (transitionRunsBelow (*child))
            return true;

    return false;
}

// True while a dialog in any window of this process is still fading in or out.
inline bool anyFadeRunning()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (transitionRunsBelow (*desktop.getComponent (i)))
            return true;
    return false;
}

// Lets posted calls run for the given time, then on until every fade has finished
// (250 ms each; a slow or instrumented build needs longer).
inline void settleFades (int ms)
{
    pumpMessages (ms);
    pumpUntil ([]
               { return ! anyFadeRunning(); },
               10000);
}
} // namespace dialogTest
