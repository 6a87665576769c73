// The size menu's life inside the Surface: opening, fading, closing and placement.

#include "ui/rescale/RescaleSurface.h"

#include "ui/rescale/RescaleScales.h"

namespace zuvRescale
{
std::vector<int> Surface::scalesThatFit() const
{
    std::vector<int> scales;

    for (const auto scale : offeredScales)
        if (fitsOnScreen (scale))
            scales.push_back (scale);

    // Keeps the menu from being empty. The row is still disabled, because buildMenu and showMenu
    // ask fitsOnScreen again for each row.
    if (scales.empty())
        scales.push_back (75);

    return scales;
}

// Tells whether the existing box can be reused: the same scales in the same order, compared
// through the row names that Row's constructor makes, such as "150%".
bool Surface::menuOffers (const std::vector<int>& scales) const
{
    if (menuBoxRef == nullptr || menu == nullptr || menu->rows.size() != scales.size())
        return false;

    for (size_t i = 0; i < scales.size(); ++i)
        if (menu->rows[i]->getName() != juce::String (scales[i]) + "%")
            return false;

    return true;
}

void Surface::showMenu()
{
    // The button works as a toggle. State 3 falls through instead, so a menu that is fading out is
    // brought back, in the same box if its scales still match.
    if (menuState == 1 || menuState == 2)
    {
        closeMenu();
        return;
    }

    // Not while a size is still on its way, nor over a dialog.
    if (pendingScale != 0 || isDialogOpen())
        return;

    // The size menu's own box may still be modal here, since closeMenu leaves the modal state only
    // later, through the message queue.
    if (auto* modal = juce::Component::getCurrentlyModalComponent(); modal != nullptr && modal != menuBoxRef.getComponent())
        return;

    const auto scales = scalesThatFit();

    if (! menuOffers (scales))
        buildMenu (scales);

    // A reused menu still has the marks of its last opening, and the host scale or the display may
    // have changed since. With hostScale at 0 no row is marked.
    for (auto& row : menu->rows)
    {
        row->isCurrent = hostScale == row->getPercent();
        row->repaint();
        row->setEnabled (fitsOnScreen (row->getPercent()));
    }

    auto* box = menuBoxRef.getComponent();
    // closeMenu turned clicks off for the fade out, so a reused box needs them back.
    box->setInterceptsMouseClicks (true, true);
    box->setVisible (true);

    // A box reopened before its delayed exit has run is still modal and must not enter twice. The
    // last argument keeps JUCE from deleting the box on dismissal, because menuBox owns it.
    if (! box->isCurrentlyModal (false))
        box->enterModalState (true, nullptr, false);

    menuState = 1;
    setMenuOpenOnButton (true);
    startMenuFade (1.0f);
}

void Surface::buildMenu (const std::vector<int>& scales)
{
    // Also resets menuState to 0, so componentChildrenChanged ignores the new box when it is added
    // to the editor below.
    destroyMenu();

    menu = std::make_unique<Menu>();
    const auto count = (int) scales.size();
    // Four rows give 4 * 32 + 8 = 136 pixels, with 4 pixels of panel above the first row and 4
    // below the last.
    menu->setBounds (0, 0, menuWidth, count * rowHeight + 8);

    for (int i = 0; i < count; ++i)
    {
        const auto scale = scales[(size_t) i];
        auto row = std::make_unique<Row> (scale, font);
        row->isCurrent = hostScale == scale;
        row->isFirst = i == 0;
        row->isLast = i == count - 1;
        row->setEnabled (fitsOnScreen (scale));
        row->setBounds (0, 4 + i * rowHeight, menuWidth, rowHeight);
        row->onClick = [safe = juce::Component::SafePointer<Surface> (this), scale]
        {
            // Clicks count only while the menu is opening or open; a second click during the fade
            // out does nothing.
            if (safe == nullptr || (safe->menuState != 1 && safe->menuState != 2))
                return;

            safe->clickShield.coverLastPress();
            safe->closeMenu();

            // Asked again at the click, because a dialog may have opened or the display changed
            // since the row was enabled.
            if (safe != nullptr && ! safe->isDialogOpen() && safe->fitsOnScreen (scale))
                safe->setScale (scale, true);
        };
        menu->addAndMakeVisible (*row);
        menu->rows.push_back (std::move (row));
    }

    menuBox = std::make_unique<MenuBox> (*menu, resizeButton.getBounds(), *content, *this);
    menuBoxRef = menuBox.get();
    menuBox->setLookAndFeel (&menuLook);
    menuBox->setArrowSize (0.0f);
    menuBox->addComponentListener (this);
    placeMenuBox();
    // startMenuFade reads the box's alpha as its starting point, so a new box has to begin
    // invisible.
    menuBox->setAlpha (0.0f);
}

void Surface::placeMenuBox()
{
    auto* box = menuBoxRef.getComponent();
    if (box == nullptr || menu == nullptr)
        return;

    const auto height = menu->getHeight();
    // The 84 is the menu's width of 80 plus a gap of 4 to the left of the button. In an editor 600
    // high, a menu of 136 gets y = 600 - 136 - 8 = 456, which leaves 8 pixels below it.
    const juce::Rectangle<int> wanted (resizeButton.getX() - 84, content->getHeight() - height - 8, menuWidth, height);

    // Only when it differs: setting bounds calls back here.
    if (box->getX() != wanted.getX() || box->getY() != wanted.getY() || box->getWidth() != wanted.getWidth())
        box->setBounds (wanted);
}

void Surface::closeMenu()
{
    auto* box = menuBoxRef.getComponent();
    if (box == nullptr || (menuState != 1 && menuState != 2))
        return;

    // Set before anything else so that a repeated call returns early and the delayed exit below
    // can recognise a menu that is still closing.
    menuState = 3;
    box->setInterceptsMouseClicks (false, false);
    setMenuOpenOnButton (false);
    startMenuFade (0.0f);

    // Leaving the modal state from inside a modal callback is not safe; a reopened
    // menu in between keeps its modal state.
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<Surface> (this)]
        {
            if (safe != nullptr && safe->menuState == 3)
                if (auto* closingBox = safe->menuBoxRef.getComponent())
                    closingBox->exitModalState (0);
        });
}

void Surface::destroyMenu()
{
    if (auto* box = menuBoxRef.getComponent())
    {
        box->removeComponentListener (this);
        box->setLookAndFeel (nullptr);
        box->exitModalState (0);
        box->setVisible (false);
    }

    menuBoxRef = nullptr;
    // The box goes before the menu, because it refers to the menu as its content.
    menuBox.reset();
    menu.reset();
    menuState = 0;
    setMenuOpenOnButton (false);
}

void Surface::setMenuOpenOnButton (bool open)
{
    resizeButton.menuOpen = open;
    resizeButton.updateHover();
    resizeButton.repaint();
}

void Surface::startMenuFade (float target)
{
    const auto* box = menuBoxRef.getComponent();
    menuFadeFrom = box != nullptr ? box->getAlpha() : 0.0f;
    menuFadeTo = target;
    menuFadeStartMs = screen->getMillisecondCounterHiRes();
    startTimer (fadeTickMs);
}

float Surface::menuFadeProgress() const
{
    return (float) juce::jlimit (0.0, 1.0, (screen->getMillisecondCounterHiRes() - menuFadeStartMs) / fadeMs);
}

void Surface::runMenuSteps()
{
    auto* box = menuBoxRef.getComponent();
    if (box == nullptr)
        return;

    if (! screen->isShownInWindow (*this))
    {
        // With no window showing the surface there is nothing to fade, so the menu is removed at
        // once, whatever its state.
        destroyMenu();
        startTimer (tickMs);
        return;
    }

    if (menuState == 1 || menuState == 3)
    {
        const auto t = menuFadeProgress();
        box->setAlpha (menuFadeFrom + (menuFadeTo - menuFadeFrom) * t);

        if (t >= 1.0f)
        {
            if (menuState == 3)
                destroyMenu();
            else
                menuState = 2;

            // Returns to the slow tick and does not stop the timer, since an open menu still has
            // to be watched for lost modality and dialogs.
            startTimer (tickMs);
        }
    }
    else if (menuState == 2 && ! box->isCurrentlyModal (false))
    {
        // Something other than closeMenu ended the box's modal state, so the menu fades out after
        // it.
        closeMenu();
    }

    // A dialog opened over the editor takes the menu away.
    if ((menuState == 1 || menuState == 2) && isDialogOpen())
        closeMenu();
}

// One menu at a time: a menu or dialog the editor opens takes the size menu away.
void Surface::componentChildrenChanged (juce::Component& changed)
{
    if (&changed != content.get() || (menuState != 1 && menuState != 2))
        return;

    // The editor adds a callout hidden and shows it right after, so look once it is shown.
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<Surface> (this)]
        {
            // By the time this runs the menu may have closed already; closeMenu then returns
            // without effect.
            if (safe != nullptr && safe->editorShowsOtherMenuOrDialog())
                safe->closeMenu();
        });
}

bool Surface::editorShowsOtherMenuOrDialog() const
{
    if (isDialogOpen())
        return true;

    for (auto* child : content->getChildren())
        if (child != menuBoxRef.getComponent() && child->isVisible() && dynamic_cast<juce::CallOutBox*> (child) != nullptr)
            return true;

    return false;
}
} // namespace zuvRescale
