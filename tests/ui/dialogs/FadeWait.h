#pragma once

#include "support/MessagePump.h"
#include "ui/dialogs/ModalTransitionHost.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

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
