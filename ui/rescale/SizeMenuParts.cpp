// The size button, the menu panel, its rows and the callout box that carries them.

#include "ui/rescale/RescaleSurface.h"

#include "ui/look/ZuvColours.h"

namespace zuvRescale
{
namespace
{
    // Shared by the button and the rows. Going from 0.4 to 1 with 125 of 250 ms gone gives t = 0.5
    // and a value of 0.7; after the full time it stays at the target.
    float linearFade (float from, float to, double elapsedMs)
    {
        const auto t = (float) juce::jlimit (0.0, 1.0, elapsedMs / Surface::fadeMs);
        return from + (to - from) * t;
    }
} // namespace

//==============================================================================
Surface::ResizeButton::ResizeButton() : juce::Button ("Interface size")
{
    setTooltip ("Interface size");
    setWantsKeyboardFocus (false);
    setMouseClickGrabsKeyboardFocus (false);

    // Two open corner arrows, top-left and bottom-right, in a 24 x 24 box.
    glyph.startNewSubPath (4.0f, 10.0f);
    glyph.lineTo (4.0f, 4.0f);
    glyph.lineTo (10.0f, 4.0f);
    glyph.startNewSubPath (4.0f, 4.0f);
    glyph.lineTo (10.0f, 10.0f);
    glyph.startNewSubPath (20.0f, 14.0f);
    glyph.lineTo (20.0f, 20.0f);
    glyph.lineTo (14.0f, 20.0f);
    glyph.startNewSubPath (20.0f, 20.0f);
    glyph.lineTo (14.0f, 14.0f);
}

Surface::ResizeButton::~ResizeButton() { stopTimer(); }

void Surface::ResizeButton::mouseEnter (const juce::MouseEvent& e)
{
    juce::Button::mouseEnter (e);
    updateHover();
}

void Surface::ResizeButton::mouseExit (const juce::MouseEvent& e)
{
    juce::Button::mouseExit (e);
    updateHover();
}

void Surface::ResizeButton::mouseDown (const juce::MouseEvent& e)
{
    pressedHere = true;
    juce::Button::mouseDown (e);
}

void Surface::ResizeButton::mouseDrag (const juce::MouseEvent& e)
{
    // A drag whose press began elsewhere must not reach the base class, which would show the
    // button as held down.
    if (pressedHere)
        juce::Button::mouseDrag (e);
}

void Surface::ResizeButton::mouseUp (const juce::MouseEvent& e)
{
    // A release whose press went elsewhere (the click that closed the menu) never clicks.
    if (pressedHere)
    {
        // Cleared before the base class runs the click, so whatever the click handler does, this
        // press is already finished.
        pressedHere = false;
        juce::Button::mouseUp (e);
    }
    else
    {
        // Only the hover look is restored here, without going through the base class's release
        // handling, which could trigger a click.
        setState (isMouseOver (true) ? buttonOver : buttonNormal);
    }

    updateHover();
}

std::optional<float> Surface::ResizeButton::currentCover() const
{
    // With no callback set, the button counts as free.
    return dialogCover != nullptr ? dialogCover() : std::nullopt;
}

void Surface::ResizeButton::advanceHover()
{
    // Computed from the start time, not added up in steps, so extra calls from painting or mouse
    // events do not speed the fade up.
    hoverValue = linearFade (hoverFrom, hoverTo, juce::Time::getMillisecondCounterHiRes() - hoverStartMs);
}

void Surface::ResizeButton::updateHover()
{
    // Brings the value up to date first, because a change of direction starts from it. Leaving
    // after 125 ms of fading in gives 0.5, and the glow then falls from there to 0.
    advanceHover();

    const auto lit = ! currentCover().has_value() && (menuOpen || isMouseOver (true) || isDown());
    // hoverTo holds the current aim. Without this return, each repaint would restart the running
    // fade through paintButton and it would not finish.
    if (lit == (hoverTo > 0.5f))
        return;

    hoverFrom = hoverValue;
    hoverTo = lit ? 1.0f : 0.0f;
    hoverStartMs = juce::Time::getMillisecondCounterHiRes();
    startTimer (fadeTickMs);
}

void Surface::ResizeButton::timerCallback()
{
    advanceHover();
    repaint();

    if (juce::Time::getMillisecondCounterHiRes() - hoverStartMs >= fadeMs)
        stopTimer();
}

void Surface::ResizeButton::paintButton (juce::Graphics& g, bool, bool)
{
    // Checked on every paint as well, so a dialog that opens or closes without any mouse event
    // still re-aims the glow.
    updateHover();

    // 0.875 is half the stroke width of 1.75, so the outer half of the line is included when the
    // glyph is fitted into the button.
    const auto glyphArea = glyph.getBounds().expanded (0.875f);
    const auto target = getLocalBounds().reduced (6).toFloat();
    const auto fit = juce::RectanglePlacement (juce::RectanglePlacement::centred).getTransformToFit (glyphArea, target);

    juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (fit);
    // Under a dialog it darkens with the editor below it.
    const auto cover = currentCover().value_or (0.0f);
    // Opacity goes from 0.72 at rest to 1 when lit, then shrinks with the cover: at rest under a
    // cover of 0.5 it is 0.72 * 0.5 = 0.36.
    g.setColour (juce::Colours::white.withAlpha ((0.72f + 0.28f * hoverValue) * (1.0f - cover)));
    g.strokePath (glyph, juce::PathStrokeType (1.75f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

//==============================================================================
Surface::Row::Row (int percentToOffer, const juce::Font& fontToUse)
    : juce::Button (juce::String (percentToOffer) + "%"), font (fontToUse), percent (percentToOffer)
{
    // The name is both the text drawn and what Surface::menuOffers compares, so changing its
    // format here means changing it there.
    setButtonText (getName());
    // Keyboard focus is left to the MenuBox, which handles Escape.
    setWantsKeyboardFocus (false);
}

Surface::Row::~Row() { stopTimer(); }

void Surface::Row::mouseEnter (const juce::MouseEvent& e)
{
    juce::Button::mouseEnter (e);
    startHoverFade (1.0f);
}

void Surface::Row::mouseExit (const juce::MouseEvent& e)
{
    juce::Button::mouseExit (e);
    startHoverFade (0.0f);
}

void Surface::Row::startHoverFade (float target)
{
    // Starting from the present value lets the pointer leave halfway through a fade without a jump
    // in brightness.
    hoverFrom = hoverValue;
    hoverTo = target;
    hoverStartMs = juce::Time::getMillisecondCounter();
    startTimer (fadeTickMs);
}

void Surface::Row::timerCallback()
{
    // Unsigned subtraction stays right when the 32-bit counter wraps: a start of 4294967290 and a
    // reading of 4 give 10 ms.
    const auto elapsed = (double) (juce::uint32) (juce::Time::getMillisecondCounter() - hoverStartMs);
    hoverValue = linearFade (hoverFrom, hoverTo, elapsed);
    repaint();

    if (elapsed >= fadeMs)
        stopTimer();
}

void Surface::Row::paintButton (juce::Graphics& g, bool, bool)
{
    const auto bounds = getLocalBounds().toFloat();

    if (hoverValue > 0.0f)
    {
        // Only the outer corners are rounded, with the panel's own radius of 12, so the first and
        // last rows follow its shape. A single row is both first and last and gets all four.
        juce::Path fill;
        fill.addRoundedRectangle (bounds.getX(), bounds.getY(), bounds.getWidth(), bounds.getHeight(), 12.0f, 12.0f,
                                  isFirst, isFirst, isLast, isLast);
        g.setColour (juce::Colour (zuvColours::grey).withAlpha (hoverValue));
        g.fillPath (fill);
    }

    auto textColour = juce::Colour (zuvColours::sizeMenuGrey);

    if (isCurrent)
    {
        g.setColour (juce::Colour (zuvColours::accentSizeMark));
        // In a row 32 high the 16 pixel mark starts at y = 8, which centres it.
        g.fillRoundedRectangle (10.0f, (bounds.getHeight() - 16.0f) / 2.0f, 2.0f, 16.0f, 1.0f);
        textColour = juce::Colour (zuvColours::warmWhite);
    }

    g.setColour (textColour);
    g.setFont (font);
    g.drawText (getName(), getLocalBounds(), juce::Justification::centred, false);
}

//==============================================================================
void Surface::Menu::paint (juce::Graphics& g)
{
    g.setColour (juce::Colour (zuvColours::darkGrey));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 12.0f);
}

//==============================================================================
Surface::MenuBox::MenuBox (Menu& menu, juce::Rectangle<int> pointAt, juce::Component& parent, Surface& ownerSurface)
    : juce::CallOutBox (menu, pointAt, &parent), owner (&ownerSurface)
{
    // Without keyboard focus the box would not receive the Escape key handled in keyPressed.
    setWantsKeyboardFocus (true);
}

Surface::MenuBox::~MenuBox() = default;

bool Surface::MenuBox::keyPressed (const juce::KeyPress& key)
{
    // Returning false marks the key as unused, so it can be offered to other handlers.
    if (key.getKeyCode() != juce::KeyPress::escapeKey)
        return false;

    // The owner closes the menu so that it fades and its state and button follow. The plain
    // pointer holds because the Surface owns this box.
    owner->closeMenu();
    return true;
}

// Replaces the callout box's own dismissal, so a click outside also ends in the Surface's fade
// out.
void Surface::MenuBox::inputAttemptWhenModal() { owner->closeMenu(); }
} // namespace zuvRescale
