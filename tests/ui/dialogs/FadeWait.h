#pragma once

#include "support/MessagePump.h"
#include "ui/dialogs/ModalTransitionHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace dialogTest
{
// The clock of every dialog fade over one parent, which the test can hold and move on by
// hand. Each transition host gets it as soon as it is added, before its fade starts, so a
// fade held before a dialog opens is exactly as far along as the test says, however slow
// the machine. While not held it runs with real time (from where it was released).
class FadeClock : private juce::ComponentListener
{
public:
    explicit FadeClock (juce::Component& parentToWatch) : parent (&parentToWatch)
    {
        parentToWatch.addComponentListener (this);
        componentChildrenChanged (parentToWatch);
    }

    ~FadeClock() override
    {
        if (parent != nullptr)
            parent->removeComponentListener (this);
    }

    void hold()
    {
        if (! time->held)
            time->heldAt = time->now();
        time->held = true;
    }

    void advance (double ms) { time->heldAt += ms; }

    void release()
    {
        if (time->held)
            time->lag = juce::Time::getMillisecondCounterHiRes() - time->heldAt;
        time->held = false;
    }

private:
    struct State
    {
        bool held = false;
        double heldAt = 0.0, lag = 0.0;

        double now() const { return held ? heldAt : juce::Time::getMillisecondCounterHiRes() - lag; }
    };

    void componentChildrenChanged (juce::Component& component) override
    {
        for (auto* child : component.getChildren())
            if (auto* host = dynamic_cast<zuvrik::ui::ModalTransitionHost*> (child))
                host->clock = [t = time]
                { return t->now(); };
    }

    juce::Component::SafePointer<juce::Component> parent;
    std::shared_ptr<State> time = std::make_shared<State>();
};

// A dialog still fading, or open but not yet taking answers (it takes them only once it
// has been shown for a moment).
inline bool dialogSettlingBelow (juce::Component& component)
{
    if (auto* host = dynamic_cast<zuvrik::ui::ModalTransitionHost*> (&component))
        if (host->isTransitionRunning() || (! host->isClosing() && ! host->isReadable()))
            return true;

    for (auto* child : component.getChildren())
        if (dialogSettlingBelow (*child))
            return true;

    return false;
}

// Parents of dialogs that lie in no window (a test's stand-in for the editor), which
// settleFades waits for too.
inline std::vector<juce::Component::SafePointer<juce::Component>>& parentsOffScreen()
{
    static std::vector<juce::Component::SafePointer<juce::Component>> parents;
    return parents;
}

inline void watchOffScreen (juce::Component& parent)
{
    auto& parents = parentsOffScreen();
    parents.erase (std::remove_if (parents.begin(), parents.end(), [] (const auto& p)
                                   { return p == nullptr; }),
                   parents.end());
    parents.emplace_back (&parent);
}

// True while a dialog in any window of this process, or below a parent off screen, is
// still fading in or out, or waits for the moment after which it takes answers.
inline bool anyDialogSettling()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (dialogSettlingBelow (*desktop.getComponent (i)))
            return true;
    for (auto& parent : parentsOffScreen())
        if (parent != nullptr && dialogSettlingBelow (*parent))
            return true;
    return false;
}

// Lets posted calls run for the given time, then on until every fade has finished
// (250 ms each) and every open dialog takes answers (after a moment shown); a slow or
// instrumented build needs longer.
inline void settleFades (int ms)
{
    pumpMessages (ms);
    pumpUntil ([]
               { return ! anyDialogSettling(); },
               10000);
}
} // namespace dialogTest
