/*
 * Keeps one dialog content centred, drives its ticks and turns keys into results. Escape and
 * Return do not close the dialog directly: they post the close function, so the host is not
 * released while it is still handling the key.
 */
#include "ui/dialogs/EmbeddedDialogHost.h"

namespace ZuvDialog
{
EmbeddedDialogHost::EmbeddedDialogHost (std::unique_ptr<ZuvModalContent> contentToOwn)
    : content (std::move (contentToOwn))
{
    if (content != nullptr)
        if (auto* box = getContainer())
            box->addAndMakeVisible (*content);

    setInterceptsMouseClicks (true, true);
    setMouseClickGrabsKeyboardFocus (false);
    setWantsKeyboardFocus (true);
    // Named in full because the base class brings a timer of its own, which runs the fades.
    juce::MultiTimer::startTimer (contentTickTimerId, tickMs);
}

EmbeddedDialogHost::~EmbeddedDialogHost()
{
    juce::MultiTimer::stopTimer (contentTickTimerId);
    // The look and feel may be a member of the content, so it is cleared before the content is
    // destroyed.
    setLookAndFeel (nullptr);
    closeFunction = nullptr;
    content.reset();
}

bool EmbeddedDialogHost::keyPressed (const juce::KeyPress& key)
{
    // A key answers only a question the user could read: until then, and during either
    // fade, keys reach nothing. Tab never does, so the keyboard stays with the newest dialog.
    if (key.getKeyCode() == juce::KeyPress::tabKey || ! acceptsInput())
        return true;

    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        requestCloseAsync (0);
        return true;
    }

    // Returning false leaves the key unhandled, so JUCE offers it to the parent components.
    if (key.getKeyCode() != juce::KeyPress::returnKey || content == nullptr)
        return false;

    // Ctrl+Return is the Linux counterpart of Cmd+Return.
    const auto mods = key.getModifiers();

    if (content->returnKeyConfirms (key) || mods.isCtrlDown() || mods.isCommandDown())
    {
        requestCloseAsync (1);
        return true;
    }

    return false;
}

void EmbeddedDialogHost::resized()
{
    // The base class adds its container first, so it is child 0; it must stay there.
    if (auto* box = getChildComponent (0))
        box->setBounds (getLocalBounds());

    if (content == nullptr)
        return;

    // A content without a size gets 480 x 384: in a host of 1000 x 700 it lands at 260, 158.
    const auto w = content->getWidth() < 1 ? defaultContentWidth : content->getWidth();
    const auto h = content->getHeight() < 1 ? defaultContentHeight : content->getHeight();
    content->setBounds ((getWidth() - w) / 2, (getHeight() - h) / 2, w, h);
}

void EmbeddedDialogHost::timerCallback (int)
{
    if (content != nullptr)
        content->tick (juce::Time::getMillisecondCounter());
}

void EmbeddedDialogHost::requestCloseAsync (int result)
{
    if (! closeFunction || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return;

    // The lambda holds its own copy of the close function, so the host may be deleted before it
    // runs.
    juce::MessageManager::callAsync ([close = closeFunction, result]
                                     { close (result); });
}
} // namespace ZuvDialog
