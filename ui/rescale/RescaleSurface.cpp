/*
 * Shows an editor at a chosen scale and negotiates that scale with whoever controls the window.
 * setScale only notes a pending percentage and asks for a size through onSize. The timer then
 * compares it with the scale really shown, and either confirms it or gives up after a timeout and
 * settles for what is there. resized() turns whatever size was granted into a transform, so the
 * content keeps its own coordinates. A change in the content's own size starts the negotiation
 * again.
 */
#include "ui/rescale/RescaleSurface.h"

#include "ui/dialogs/DialogOwner.h"
#include "ui/dialogs/ModalTransitionHost.h"
#include "ui/rescale/RescaleScales.h"
#include "ui/rescale/ScaleSetting.h"

namespace zuvRescale
{
Surface::Surface (std::unique_ptr<juce::AudioProcessorEditor> contentToOwn, juce::String title, juce::Font fontToUse,
                  std::function<void (int, int)> onSizeRequest, std::unique_ptr<ScreenSource> screenSource)
    : content (std::move (contentToOwn)),
      settingsName ("Rescale-" + title),
      font (std::move (fontToUse)),
      onSize (std::move (onSizeRequest)),
      screen (screenSource != nullptr ? std::move (screenSource) : std::make_unique<ScreenSource>())
{
    jassert (content != nullptr);

    addAndMakeVisible (*content);
    content->setBounds (0, 0, content->getWidth(), content->getHeight());
    baseWidth = content->getWidth();
    baseHeight = content->getHeight();
    // Listening starts once the base size is recorded, so componentMovedOrResized has something to
    // compare with.
    content->addComponentListener (this);

    addAndMakeVisible (resizeButton);
    resizeButton.setWantsKeyboardFocus (false);
    resizeButton.onClick = [this]
    { showMenu(); };
    resizeButton.dialogCover = [this]
    { return dialogCover(); };

    // Added last, so it lies above both the content and the button.
    addAndMakeVisible (clickShield);

    // The stored scale is only read here; it takes effect when the owner calls setScale, as Editor
    // does in its constructor.
    currentPercent = scaleSetting::read (makeSettingsOptions());

    startTimer (tickMs);
}

Surface::~Surface()
{
    // Ticks stop first so none runs during teardown, and the listener is removed while the content
    // still exists.
    stopTimer();
    destroyMenu();
    content->removeComponentListener (this);
    resizeButton.onClick = nullptr;
    resizeButton.dialogCover = nullptr;
    // The members go in reverse order: the button, then the real editor, then menuLook.
}

juce::PropertiesFile::Options Surface::makeSettingsOptions() const
{
    juce::PropertiesFile::Options options;
    options.applicationName = settingsName;
    options.filenameSuffix = "settings";
    options.folderName = "zuvrik";
    options.osxLibrarySubFolder = "Application Support";
    return options;
}

//==============================================================================
void Surface::setScale (int percent, bool persist)
{
    // The smallest scale is the floor and is taken without a fit test, so there is always
    // something to request.
    int candidate = 75;

    if (isOfferedScale (percent))
    {
        // Going upwards leaves the largest scale that fits and does not exceed the request: asking
        // for 200 where only 150 fits gives 150. A percentage that is not offered gives 100, or 75
        // if 100 does not fit.
        for (const auto scale : { 100, 150, 200 })
            if (scale <= percent && fitsOnScreen (scale))
                candidate = scale;
    }
    else if (fitsOnScreen (100))
    {
        candidate = 100;
    }

    // A new request replaces an unfinished one and restarts its timeout.
    pendingScale = candidate;
    pendingPersist = persist;
    pendingSeenOnce = false;
    pendingSinceMs = screen->getMillisecondCounter();

    requestSizeFor (candidate);
}

void Surface::requestSizeFor (int percent)
{
    // The content's width and height ignore its transform, so they remain design lengths: 800 at
    // 150 percent asks for 1200.
    if (onSize != nullptr)
        onSize (scaledSize (content->getWidth(), percent), scaledSize (content->getHeight(), percent));
}

bool Surface::fitsOnScreen (int percent) const
{
    const auto displays = screen->getDisplays();
    if (displays.empty())
        return true;

    // Not on a display yet (the wrapper asks for its first size before the host shows
    // it): judge against the main display, where the host most likely opens the view.
    const auto area = screen->isShownInWindow (*this) ? screen->getScreenArea (*this) : juce::Rectangle<float>();
    if (area.isEmpty())
        return fitsOnDisplay (mainDisplayOf (displays), percent, 1.0);

    // The display the surface overlaps most; on a tie the later one.
    const ScreenSource::Display* best = nullptr;
    // Starting below zero lets the first display win even without overlap, so best is set before
    // it is used.
    float bestOverlap = -1.0f;

    for (const auto& display : displays)
    {
        const auto overlap = area.getIntersection (display.totalArea.toFloat());
        const auto size = overlap.getWidth() * overlap.getHeight();

        if (size >= bestOverlap)
        {
            bestOverlap = size;
            best = &display;
        }
    }

    // Whatever scaling the host or the system adds on top of ours.
    const double extra = getWidth() < 1 ? 1.0 : (double) area.getWidth() / (double) getWidth();
    // A surface 800 wide that covers 1200 on screen gives 1.5, so 100 percent must find the room
    // of 150.
    return fitsOnDisplay (*best, percent, extra);
}

bool Surface::fitsOnDisplay (const ScreenSource::Display& display, int percent, double extra) const
{
    // Some of the user area is held back: 1280x800 leaves 1248x728. Content of 800x500 at 150
    // percent needs 1200x750, so it fits in width but fails in height.
    const auto usableWidth = juce::jmax (0, display.userArea.getWidth() - 32);
    const auto usableHeight = juce::jmax (0, display.userArea.getHeight() - 72);

    return usableWidth * 100.0 >= content->getWidth() * percent * extra
           && usableHeight * 100.0 >= content->getHeight() * percent * extra;
}

const ScreenSource::Display& Surface::mainDisplayOf (const std::vector<ScreenSource::Display>& displays)
{
    for (const auto& display : displays)
        if (display.isMain)
            return display;

    // The list must not be empty; fitsOnScreen returns before this call when it is.
    return displays.front();
}

int Surface::detectHostScale() const
{
    return screen->getHostScale (*this, content->getWidth(), content->getHeight());
}

bool Surface::isDialogOpen() const
{
    if (const auto* owner = dynamic_cast<const ZuvDialog::DialogOwner*> (content.get()))
        return owner->getOpenDialogCount() > 0;

    return false;
}

std::optional<float> Surface::dialogCover() const
{
    // An empty optional says that no dialog is open, which differs from an open dialog with a
    // darkness of zero.
    if (! isDialogOpen())
        return std::nullopt;

    return zuvrik::ui::ModalTransitionHost::darknessOver (*content);
}

//==============================================================================
void Surface::timerCallback()
{
    runMenuSteps();

    // Until the surface is in a window no scale can be confirmed or timed out, so a pending one
    // simply waits.
    if (screen->isShownInWindow (*this))
        runScaleSteps();
}

void Surface::runScaleSteps()
{
    const auto shown = detectHostScale();

    if (pendingScale != 0)
    {
        if (shown == pendingScale)
        {
            // The host must show the size on two ticks in a row before it counts.
            if (! pendingSeenOnce)
            {
                pendingSeenOnce = true;
                return;
            }

            hostScale = currentPercent = shown;
            pendingScale = 0;

            // Storing waits for confirmation, so a size the host refuses does not overwrite the
            // saved scale.
            if (pendingPersist)
                scaleSetting::write (makeSettingsOptions(), shown);

            pendingPersist = false;
        }
        else
        {
            pendingSeenOnce = false;

            // Signed difference: the deadline survives the millisecond counter wrapping.
            if ((juce::int32) (screen->getMillisecondCounter() - pendingSinceMs) < confirmTimeoutMs)
                return;

            // Time is up: the request is dropped without being stored. If a scale is recognised on
            // screen it is adopted and its exact size requested; otherwise the last known one is
            // asked for again.
            pendingScale = 0;
            pendingPersist = false;

            if (shown != 0)
            {
                hostScale = shown;
                requestSizeFor (shown);
            }
            else if (hostScale != 0)
            {
                requestSizeFor (hostScale);
            }
        }
    }
    else if (shown != 0)
    {
        hostScale = shown;
    }

    // Reached only with no request pending. If the shown scale no longer fits, for example after a
    // move to a smaller display, setScale finds the largest that does, without storing it.
    if (hostScale > 75 && ! shrinkDone && ! fitsOnScreen (hostScale))
    {
        // One attempt is made until the scale fits again; otherwise a host that keeps its size
        // would be asked over and over.
        shrinkDone = true;
        closeMenu();
        setScale (hostScale, false);
        return;
    }

    if (hostScale != 0 && fitsOnScreen (hostScale))
        shrinkDone = false;
}

//==============================================================================
void Surface::resized()
{
    const auto w = content->getWidth();
    const auto h = content->getHeight();

    if (w <= 0 || h <= 0)
        return;

    // The smaller ratio keeps all of the content visible: 800x500 in 1200x800 scales by 1.5, not
    // 1.6.
    const auto scale = juce::jmin ((float) getWidth() / (float) w, (float) getHeight() / (float) h);
    const auto transform = juce::AffineTransform::scale (scale);

    content->setTransform (transform);
    resizeButton.setTransform (transform);
    // The button shares the content's transform, so its place is given in design units, 8 from the
    // right edge and 6 from the bottom. The shield has no transform and takes the surface's own
    // bounds.
    resizeButton.setBounds (w - 36, h - 34, 28, 28);
    clickShield.setBounds (getLocalBounds());
}

void Surface::componentMovedOrResized (juce::Component& component, bool, bool wasResized)
{
    if (&component == content.get())
    {
        // Plain moves and notices that repeat the known size need no new negotiation.
        if (! wasResized || (content->getWidth() == baseWidth && content->getHeight() == baseHeight))
            return;

        baseWidth = content->getWidth();
        baseHeight = content->getHeight();
        destroyMenu();
        startTimer (tickMs);
        // The scale still being negotiated comes first, then the last one seen on screen, then the
        // saved or confirmed one. A pending wish to store it is carried over.
        setScale (pendingScale != 0 ? pendingScale : (hostScale != 0 ? hostScale : currentPercent), pendingPersist);
        // Called directly because the surface's own size may stay the same, while the transform
        // must still follow the content's new size.
        resized();
        return;
    }

    if (&component == menuBoxRef.getComponent())
        placeMenuBox();
}
} // namespace zuvRescale
