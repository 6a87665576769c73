/*
 * Runs a vertical fader on top of juce::Slider, which keeps the value and turns drags into
 * changes, while the painting here is entirely its own. The drag layout, the hit test and the
 * painting take their positions from computeGeometry, so they agree at any size. Mouse events set
 * a hover target and put the value in the caption; the release starts a timed sequence that brings
 * the name back. The hover animation and that sequence share one timer, so neither may stop it
 * while the other still needs it.
 */
#include "ui/look/IOVerticalSlider.h"

#include "ui/look/ValueText.h"
#include "ui/look/ZuvColours.h"
#include "ui/look/ZuvFonts.h"

namespace
{
constexpr int columnWidth = 60;
constexpr int captionHeight = 60;
constexpr int captionWidth = 80;

// Built on the first call and shared by all faders, so painting does not make a new font each
// time.
const juce::Font& captionFont()
{
    static const juce::Font font (zuvFonts::makeMontserrat (18.0f));
    return font;
}
} // namespace

// For 80 x 300 with a thumb size of 16: usable is 240, g is 12, thumbRadius 14, sliderTop 30 and
// the bottom margin 32, which leaves a sliderHeight of 178. The column starts at x 10 and the 8
// pixel wide track at 36, both centred on 40. The caption box starts at y 208, just where the
// slider ends.
IOVerticalSlider::Geometry IOVerticalSlider::computeGeometry (int width, int height, int thumbSize)
{
    Geometry geo;
    const auto hc = juce::jmin (height, captionHeight);
    // Each later part is limited to what the earlier ones left, so sliderHeight cannot go
    // negative. At a height of 80, usable is 20, sliderTop takes all of it, and the margin and the
    // slider both get 0.
    const auto usable = juce::jmax (0, height - hc);
    const auto g = juce::jmax (0, juce::roundToInt (0.75f * (float) thumbSize));

    geo.thumbRadius = g + 2;
    geo.sliderTop = juce::jmin (usable, g + 18);
    const auto bottomMargin = juce::jmin (usable - geo.sliderTop, juce::jmax (geo.thumbRadius, thumbSize) + 16);
    geo.sliderHeight = usable - geo.sliderTop - bottomMargin;
    geo.x0 = (width - columnWidth) / 2;
    geo.centreX = geo.x0 + columnWidth / 2;
    geo.captionBox = { (width - captionWidth) / 2, height - hc - (captionHeight - hc) / 2 - thumbSize - 16, captionWidth,
                       captionHeight };

    const auto trackWidth = juce::jmax (0.0f, (float) thumbSize / 2.0f);
    geo.track = { (float) geo.x0 + ((float) columnWidth - (float) thumbSize / 2.0f) / 2.0f, (float) geo.sliderTop,
                  trackWidth, (float) geo.sliderHeight };
    return geo;
}

int IOVerticalSlider::IoInteractionLnf::getSliderThumbRadius (juce::Slider& slider)
{
    if (auto* fader = dynamic_cast<IOVerticalSlider*> (&slider))
        return fader->getGeometry().thumbRadius;

    return juce::jmin (12, slider.isHorizontal() ? slider.getHeight() / 2 : slider.getWidth() / 2);
}

juce::Slider::SliderLayout IOVerticalSlider::IoInteractionLnf::getSliderLayout (juce::Slider& slider)
{
    juce::Slider::SliderLayout layout;

    if (auto* fader = dynamic_cast<IOVerticalSlider*> (&slider))
    {
        const auto geo = fader->getGeometry();
        layout.sliderBounds = { geo.x0, geo.sliderTop, columnWidth, geo.sliderHeight };
    }
    else
    {
        layout.sliderBounds = slider.getLocalBounds();
    }

    return layout;
}

IOVerticalSlider::IOVerticalSlider (juce::String name)
    : nameText (std::move (name))
{
    // The look-and-feel only supplies the layout and thumb radius; its drawing is not used, as
    // paint does not call the base class.
    setLookAndFeel (&interactionLnf);
    setSliderStyle (juce::Slider::LinearVertical);
    setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    setWantsKeyboardFocus (false);
    setMouseDragSensitivity (dragPixelsNormal);
    // A press leaves the value where it is. The drag then moves it relative to the press, at the
    // rate set by the drag sensitivity, not by the length of the track.
    setSliderSnapsToMousePosition (false);
    onValueChange = [this]
    { repaint(); };
}

IOVerticalSlider::~IOVerticalSlider()
{
    // interactionLnf is a member and is destroyed before the Slider base, so the component must
    // let go of it first.
    setLookAndFeel (nullptr);
    stopTimer();
}

void IOVerticalSlider::stepHover (juce::uint32 now)
{
    const auto e = zuvAnim::progress (now, hoverStartMs, (float) zuvAnim::hoverDurationMs);
    hoverValue = hoverFrom + (hoverTo - hoverFrom) * zuvAnim::smoothstep (e);
    hoverAnimating = e < 1.0f;
    repaint();
}

void IOVerticalSlider::setHoverTarget (float target)
{
    // Entering and then pressing both ask for 1; without this check the press would restart the
    // growth.
    if (juce::exactlyEqual (target, hoverTo))
        return;

    const auto now = clock();

    // Bring hoverValue up to this moment before it becomes the new start, so that a reversal
    // halfway carries on from the current size without a jump.
    if (hoverAnimating)
        stepHover (now);

    hoverFrom = hoverValue;
    hoverTo = target;
    hoverStartMs = now;
    hoverAnimating = true;
    startTimer (zuvAnim::fastTickMs);
}

void IOVerticalSlider::setDragExtent (const juce::MouseEvent& e)
{
    setMouseDragSensitivity (e.mods.isShiftDown() ? dragPixelsFine : dragPixelsNormal);
}

// Cuts short any hold or fade left from an earlier release. In phase 0 the value stays up for as
// long as the drag lasts, and the timer is kept only if the hover still needs it.
void IOVerticalSlider::showValueNow()
{
    showValueText = true;
    textAlpha = 1.0f;
    textPhase = 0;

    if (! hoverAnimating)
        stopTimer();

    repaint();
}

void IOVerticalSlider::mouseEnter (const juce::MouseEvent& e)
{
    juce::Slider::mouseEnter (e);
    setHoverTarget (isEnabled() ? 1.0f : 0.0f);
}

void IOVerticalSlider::mouseExit (const juce::MouseEvent& e)
{
    juce::Slider::mouseExit (e);

    // A drag may leave the fader without shrinking the thumb; mouseUp then decides by where the
    // mouse is.
    if (! mouseIsDown)
        setHoverTarget (0.0f);
}

void IOVerticalSlider::mouseDown (const juce::MouseEvent& e)
{
    mouseIsDown = true;
    juce::Slider::mouseDown (e);
    setHoverTarget (isEnabled() ? 1.0f : 0.0f);
    setDragExtent (e);
    showValueNow();
}

void IOVerticalSlider::mouseDrag (const juce::MouseEvent& e)
{
    setDragExtent (e);

    if (isEnabled())
        juce::Slider::mouseDrag (e);

    showValueNow();
}

void IOVerticalSlider::mouseUp (const juce::MouseEvent& e)
{
    juce::Slider::mouseUp (e);
    mouseIsDown = false;
    setHoverTarget (isMouseOver (true) && isEnabled() ? 1.0f : 0.0f);
    // The value is held from the moment of release, even when the press changed nothing.
    textPhase = 1;
    textPhaseStartMs = clock();
    startTimer (zuvAnim::fastTickMs);
}

// Takes the column only, extended by the thumb radius at both ends so the thumb can be grabbed at
// its limits. In the 80 x 300 example that is x 10 to 69 and y 16 to 221.
bool IOVerticalSlider::hitTest (int x, int y)
{
    const auto geo = getGeometry();
    return x >= geo.x0 && x < geo.x0 + columnWidth && y >= geo.sliderTop - geo.thumbRadius && y < geo.sliderTop + geo.sliderHeight + geo.thumbRadius;
}

void IOVerticalSlider::enablementChanged()
{
    juce::Slider::enablementChanged();

    if (! isEnabled())
    {
        mouseIsDown = false;
        setHoverTarget (0.0f);
    }
}

// Steps the hover first, then the caption: phase 1 holds the value, 2 fades it out, 3 fades the
// name in, and 0 is at rest. Each phase is timed from the tick that ended the one before, so the
// whole return takes at least 2000 ms.
void IOVerticalSlider::timerCallback()
{
    const auto now = clock();

    if (hoverAnimating)
        stepHover (now);

    if (textPhase == 0)
    {
        if (! hoverAnimating)
            stopTimer();

        return;
    }

    // Unsigned subtraction stays right when the millisecond counter wraps: from 4294967290 to 10
    // gives 16.
    const auto elapsed = (juce::uint32) (now - textPhaseStartMs);

    if (textPhase == 1)
    {
        if (elapsed > valueHoldMs)
        {
            textPhase = 2;
            textPhaseStartMs = now;
        }
    }
    else if (textPhase == 2)
    {
        textAlpha = 1.0f - juce::jmin (1.0f, (float) elapsed / captionFadeMs);

        if ((float) elapsed >= captionFadeMs)
        {
            // The text is swapped while its alpha is 0, so the change from value to name is not
            // seen.
            showValueText = false;
            textPhase = 3;
            textPhaseStartMs = now;
        }

        repaint();
    }
    else
    {
        textAlpha = juce::jmin (1.0f, (float) elapsed / captionFadeMs);
        repaint();

        if ((float) elapsed >= captionFadeMs)
        {
            if (! hoverAnimating)
                stopTimer();

            textPhase = 0;
        }
    }
}

float IOVerticalSlider::getThumbPosition() const
{
    const auto range = getRange();

    // An empty range would divide by zero below; its thumb rests at the bottom.
    if (range.getEnd() <= range.getStart())
        return 0.0f;

    // Linear in the value: with a range of -60 to 12, -24 gives 36 / 72 = 0.5.
    return (float) juce::jlimit (0.0, 1.0, (getValue() - range.getStart()) / range.getLength());
}

juce::String IOVerticalSlider::getCaptionText()
{
    return showValueText ? stripNegativeZeroSign (getTextFromValue (getValue())) : nameText;
}

void IOVerticalSlider::paint (juce::Graphics& g)
{
    const auto geo = getGeometry();
    const auto w = getWidth(), h = getHeight();
    const auto black = juce::Colours::black;

    // The meter behind the fader stands in for the track.
    g.setColour (zuvColours::colour (zuvColours::darkerGrey).withAlpha (0.0f));
    g.fillRoundedRectangle (geo.track, 3.0f);

    // With a thumb size of 16 the diameter goes from 24 at rest to 32 at full hover. As cy does
    // not depend on it, the thumb grows around its centre.
    const auto d = 1.5f * (float) thumbSize + 8.0f * hoverValue;
    const auto r = d / 2.0f;
    const auto cy = (float) geo.sliderTop + (float) geo.sliderHeight - getThumbPosition() * (float) geo.sliderHeight;
    const auto top = cy - r;
    const auto cx = (float) geo.centreX;
    const auto split = juce::roundToInt (cy);

    {
        // Each shadow has its own saved state. Without the restore, the second clip would be cut
        // down to the first one, which it does not overlap, and the lower shadow would vanish.
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (0, 0, w, split);
        // The shadow fades outwards from the thumb's edge. For d = 24 it reaches 8.64 pixels above
        // the thumb and 2.16 pixels under it, and the thumb drawn later hides that overlap. The
        // lower shadow mirrors it with a stronger alpha, 0x66 against 0x0D.
        g.setGradientFill (juce::ColourGradient (black.withAlpha ((juce::uint8) 0x0D), cx, top + 0.09f * d,
                                                 black.withAlpha ((juce::uint8) 0), cx, top - 0.36f * d, false));
        g.fillEllipse (cx - 0.675f * d, top - 0.36f * d, 1.35f * d, 0.45f * d);
    }

    {
        juce::Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (0, split, w, h - split);
        g.setGradientFill (juce::ColourGradient (black.withAlpha ((juce::uint8) 0x66), cx, top + 0.91f * d,
                                                 black.withAlpha ((juce::uint8) 0), cx, top + 1.36f * d, false));
        g.fillEllipse (cx - 0.675f * d, top + 0.91f * d, 1.35f * d, 0.45f * d);
    }

    g.setColour (juce::Colours::white);
    g.fillEllipse (cx - r, top, d, d);

    g.setFont (captionFont());
    g.setColour (juce::Colours::white.withAlpha (juce::jlimit (0.0f, 1.0f, textAlpha)));
    g.drawText (getCaptionText(), geo.captionBox, juce::Justification::centred, false);
}
