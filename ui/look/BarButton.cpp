/*
 * Filters mouse presses, fades a hover level on a timer and paints the button from that level. A
 * press that lies on the button and passes pressGate leaves its time in letThroughPress; drags
 * reach juce::Button only while they carry that time, and a release must also lie on the button.
 * Hover changes go through animateHoverTo, which starts the timer; each tick moves hoverValue, and
 * chooseColours turns it into the colours paintButton uses.
 */
#include "ui/look/BarButton.h"

#include "ui/look/ZuvColours.h"
#include "ui/look/ZuvShapes.h"

#include <cmath>
#include <utility>

using namespace zuvColours;

BarButton::BarButton (const juce::String& buttonText, const juce::Font& f)
    : juce::Button (buttonText), font (f)
{
}

BarButton::~BarButton() { stopTimer(); }

void BarButton::mouseEnter (const juce::MouseEvent& e)
{
    juce::Button::mouseEnter (e);
    animateHoverTo (1.0f);
}

void BarButton::mouseExit (const juce::MouseEvent& e)
{
    juce::Button::mouseExit (e);

    // While this property is set, leaving the button starts no fade; animateHoverOut ignores it
    // and can still lower the level.
    if (! (bool) getProperties().getWithDefault ("menuHoverLock", false))
        animateHoverTo (0.0f);
}

void BarButton::mouseDown (const juce::MouseEvent& e)
{
    // Cleared before the checks, so a refused press cannot inherit the time of an earlier one
    // whose release never arrived.
    letThroughPress.reset();
    if (! liesOnButton (e) || (pressGate && ! pressGate (e)))
    {
        rightClickPending = false;
        showUnpressed();
        return;
    }

    // Stored ahead of the right-click branch, so that mouseUp recognises the release of a right
    // press too and swallows it through rightClickPending.
    letThroughPress = e.mouseDownTime;

    if (e.mods.isPopupMenu())
    {
        rightClickPending = true;
        animateHoverTo (1.0f);

        if (onRightClick)
            onRightClick (e);

        return;
    }

    rightClickPending = false;
    juce::Button::mouseDown (e);
    animateHoverTo (1.0f);
}

void BarButton::mouseDrag (const juce::MouseEvent& e)
{
    // An empty letThroughPress equals no time, so drags of a refused press stop here and cannot
    // make juce::Button look held.
    if (letThroughPress == e.mouseDownTime)
        juce::Button::mouseDrag (e);
}

void BarButton::mouseUp (const juce::MouseEvent& e)
{
    // This flag and letThroughPress are both taken and cleared whichever way the release goes, so
    // nothing carries over to the next one.
    const auto wasRightClick = std::exchange (rightClickPending, false);

    // Only the release of the very press this button let through may click it, and only
    // where it lies on the button.
    if (std::exchange (letThroughPress, std::nullopt) != e.mouseDownTime || ! liesOnButton (e))
    {
        showUnpressed();
        return;
    }

    if (! wasRightClick)
        juce::Button::mouseUp (e);
}

// JUCE hands a press or release to the component it last found under the pointer, and
// juce::Button asks where it last saw the pointer: only the event's own position tells
// where the user pressed or released.
bool BarButton::liesOnButton (const juce::MouseEvent& e) const
{
    // The event's position is relative to its own component, hence the conversion. The right and
    // bottom edges are outside: on a button 100 wide, x = 99.9 counts and x = 100 does not.
    return getLocalBounds().toFloat().contains (getLocalPoint (e.eventComponent, e.position));
}

// JUCE may have drawn a refused press as held (it asks which component the mouse
// holds): nothing is held.
void BarButton::showUnpressed() { setState (isMouseOver() ? buttonOver : buttonNormal); }

// Returning false passes the key on, so a parent can still handle it.
bool BarButton::keyPressed (const juce::KeyPress&) { return false; }

void BarButton::animateHoverIn() { animateHoverTo (1.0f); }
void BarButton::animateHoverOut() { animateHoverTo (0.0f); }

void BarButton::animateHoverTo (float target)
{
    // Starts from the level shown now, so turning back midway does not jump: leaving at 0.6 fades
    // from 0.6 to 0, again over the full 250 ms.
    hoverFrom = hoverValue;
    hoverTo = target;
    hoverStartMs = clock();
    startTimer (zuvAnim::slowTickMs);
}

void BarButton::timerCallback()
{
    // A button that is not on screen stops its timer and keeps the level it had; the next
    // animateHoverTo carries on from there.
    if (! isShowing())
    {
        stopTimer();
        return;
    }

    if (! advanceHover (clock()))
        stopTimer();

    // Also runs after the last step, or the final level would never be drawn.
    repaint();
}

bool BarButton::advanceHover (juce::uint32 now)
{
    const auto t = zuvAnim::progress (now, hoverStartMs, (float) zuvAnim::hoverDurationMs);
    // Halfway (125 of 250 ms) from 0.2 to 1.0 this gives 0.6.
    hoverValue = hoverFrom + (hoverTo - hoverFrom) * zuvAnim::linear (t);
    return t < 1.0f;
}

float BarButton::brightnessOf (juce::Colour c)
{
    // The weights add up to 1, so white gives 1. Pure green gives about 0.83 and counts as bright
    // in isBright; pure red, about 0.49, does not.
    const auto r = c.getFloatRed(), g = c.getFloatGreen(), b = c.getFloatBlue();
    return std::sqrt (0.241f * r * r + 0.691f * g * g + 0.068f * b * b);
}

bool BarButton::isShortcutOnAccent (juce::Colour base) const
{
    return accentHover && getProperties()["role"].toString().equalsIgnoreCase ("shortcut") && base.getARGB() == accent;
}

BarButton::Colours BarButton::chooseColours() const
{
    // hoverValue is a public field, so it is limited here before it is used to blend.
    const auto hover = juce::jlimit (0.0f, 1.0f, hoverValue);

    if (! colourFieldStyle)
    {
        const auto enabled = isEnabled();
        auto fill = colour (grey);

        // With hoverFill the bar rests at darkGrey and fades to grey; a disabled one stays at
        // darkGrey whatever the hover level.
        if (hoverFill)
            fill = enabled ? colour (darkGrey).interpolatedWith (colour (grey), hover) : colour (darkGrey);

        const auto light = enabled && (alwaysLightText || getToggleState() || lightTextWhenOff);
        return { fill, light ? colour (warmWhite) : colour (nearBlack) };
    }

    const auto base = useCustomColours ? customFill : colour (darkerGrey);
    const auto baseText = useCustomColours ? customText : colour (white);
    const auto shortcutOnAccent = isShortcutOnAccent (base);

    juce::Colour target;

    // A field already in the accent colour would fade to itself and show no hover, so it goes to
    // the lighter one.
    if (shortcutOnAccent)
        target = colour (lightAccent);
    else if (accentHover)
        target = colour (accent);
    else
        target = isBright (base) ? colour (white) : colour (grey);

    const auto fill = base.interpolatedWith (target, hover);
    auto textColour = alwaysLightText ? colour (white) : baseText;

    // Judged on the blended fill rather than the base, so the text can switch between black and
    // white partway through a fade.
    if (contrastText && ! alwaysLightText && ! shortcutOnAccent)
        textColour = isBright (fill) ? colour (black) : colour (white);

    return { fill, textColour };
}

juce::Path BarButton::shapeFor (juce::Rectangle<float> area, float radius) const
{
    return zuvShapes::roundedShape (area, radius, roundTopLeft, roundTopRight, roundBottomRight, roundBottomLeft);
}

float BarButton::textWidth (const juce::Font& f, const juce::String& s)
{
    return std::ceil (juce::GlyphArrangement::getStringWidth (f, s));
}

juce::String BarButton::fitPresetName (const juce::String& name, float available,
                                       const std::function<float (const juce::String&)>& widthOf)
{
    const juce::String dots ("...");

    if (available <= 0.0f)
        return {};

    if (widthOf (name) <= available)
        return name;

    // The dots are returned even where they are too wide themselves; only a width of zero or less
    // gives an empty string.
    if (widthOf (dots) >= available || name.isEmpty())
        return dots;

    // Longest prefix that still fits with the dots; widths grow with length.
    int fits = 0, tooLong = name.length();

    // A prefix of `fits` characters fits with the dots, one of `tooLong` does not. With 10 pixels
    // per character, a 10-character name and 75 available, the pair goes (0,10), (0,5), (2,5),
    // (3,5), (4,5): four characters and the dots take 70.
    while (tooLong - fits > 1)
    {
        const auto mid = (fits + tooLong) / 2;

        if (widthOf (name.substring (0, mid) + dots) <= available)
            fits = mid;
        else
            tooLong = mid;
    }

    return name.substring (0, fits) + dots;
}

void BarButton::paintPresetDisplay (juce::Graphics& g, int inset, int tw)
{
    const auto name = getProperties().getWithDefault ("presetName", getButtonText()).toString();
    const auto dirty = (bool) getProperties().getWithDefault ("presetDirty", false);

    // Fitting a long name shapes its text many times; it is redone only when what it
    // depends on changes, not at every hover frame.
    auto& f = fittedLine;
    if (!f.valid || f.name != name || f.dirty != dirty || f.width != tw || f.font != font)
    {
        const juce::String mark (dirty ? "*" : "");
        auto widthOf = [this] (const juce::String& s) { return textWidth (font, s); };
        // The mark's width is set aside before fitting, so a long name is cut rather than pushing
        // the mark out.
        const auto available = (float) tw - (widthOf (" ") + widthOf (" ") + widthOf (mark));
        f.line = " " + fitPresetName (name, available, widthOf) + " ";
        f.mark = mark;
        f.lineWidth = widthOf (f.line);
        // Centres line and mark as one: 100 pixels with a line of 60 and a mark of 8 leaves 16 on
        // the left. Never negative, so an overlong line starts at the inset.
        f.offset = juce::jmax (0.0f, ((float) tw - (widthOf (mark) + f.lineWidth)) / 2.0f);
        f.name = name;
        f.dirty = dirty;
        f.width = tw;
        f.font = font;
        f.valid = true;
    }

    const auto x = (float) inset + f.offset;
    // Centres the font's height, then goes down by the ascent: height 30, font height 16 and
    // ascent 12 put the baseline at 19.
    const auto baseline = ((float) getHeight() - font.getHeight()) / 2.0f + font.getAscent();
    g.drawSingleLineText (f.line, juce::roundToInt (x), juce::roundToInt (baseline));
    g.drawSingleLineText (f.mark, juce::roundToInt (x + f.lineWidth), juce::roundToInt (baseline));
}

// The two state flags go unused: hover shows through hoverValue, so it can fade instead of
// switching.
void BarButton::paintButton (juce::Graphics& g, bool, bool)
{
    const auto bounds = getLocalBounds().toFloat();
    const auto w = bounds.getWidth(), h = bounds.getHeight();
    const auto colours = chooseColours();

    g.setColour (colours.fill);
    g.fillPath (shapeFor (bounds, cornerRadius));

    g.setFont (font);
    g.setColour (colours.text);

    const auto isPresetDisplay = (bool) getProperties().getWithDefault ("isPresetDisplay", false);
    const auto inset = isPresetDisplay ? 2 : textInset;
    const auto tw = juce::jmax (0, juce::jmax (0, getWidth() - inset) - inset);

    if (isPresetDisplay)
        paintPresetDisplay (g, inset, tw);
    else
        g.drawText (getButtonText(), juce::Rectangle<int> (inset, 0, tw, getHeight()), textJustification, true);

    const auto curved = juce::PathStrokeType (1.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    if (drawOutline)
    {
        // A 2-pixel stroke is centred on its path, so insetting by 1 keeps it inside the bounds;
        // the radius shrinks by the same 1 to stay concentric.
        g.setColour (colour (nearBlack));
        g.strokePath (shapeFor ({ 1.0f, 1.0f, juce::jmax (0.0f, w - 2.0f), juce::jmax (0.0f, h - 2.0f) },
                                juce::jmax (0.0f, cornerRadius - 1.0f)),
                      juce::PathStrokeType (2.0f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    // The ring is for bars whose fill does not react to hover; its opacity follows the hover
    // level.
    if (! colourFieldStyle && ! hoverFill && hoverRing && hoverValue > 0.001f)
    {
        auto ring = contrastText ? (isBright (colours.fill) ? colour (black) : colour (white))
                                 : (accentRing ? colour (accent) : colour (white));
        g.setColour (ring.withAlpha (juce::jlimit (0.0f, 1.0f, hoverValue)));
        g.strokePath (shapeFor ({ 0.5f, 0.5f, juce::jmax (0.0f, w - 1.0f), juce::jmax (0.0f, h - 1.0f) },
                                juce::jmax (0.0f, cornerRadius - 0.5f)),
                      curved);
    }
}
