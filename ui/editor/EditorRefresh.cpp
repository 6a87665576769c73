/*
 * Keeps what the editor shows in step with the processor. timerCallback compares the processor's
 * state generation, parameters and channel counts with cached copies and refreshes the displays
 * that differ, while change notifications only set flags for the next tick to take. Each slot has
 * a cached key, baseline and changed flag; the baseline is captured in the processor first and
 * read back into the cache afterwards. The refresh methods read the parameters themselves, so they
 * can also be called directly after a load. The dim and flash overlays are run by filling in their
 * fields and starting their timers.
 */
#include "ui/editor/BrelkTalveAudioProcessorEditor.h"

#include "state/PresetManager.h"
#include "state/SlotFormat.h"
#include "ui/editor/EditorSlotAccess.h"
#include "ui/editor/EditorStatics.h"

#include <algorithm>

namespace
{
// A missing parameter reads as off, and so does a value of exactly 0.5.
bool isOn (const juce::RangedAudioParameter* p) { return p != nullptr && p->getValue() > 0.5f; }

// Halves to even, as the display has always rounded the limiter mode.
int limiterIndexFrom (juce::RangedAudioParameter* parameter)
{
    if (parameter == nullptr)
        return 0;

    // A choice parameter gives its index directly; another kind is converted from 0..1 to its own
    // range before rounding.
    float value = 0.0f;
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        value = (float) choice->getIndex();
    else
        value = parameter->convertFrom0to1 (parameter->getValue());

    // In the default rounding mode 0.5 gives 0 and 1.5 gives 2. The limit to 0..2 keeps the result
    // a valid index into the three texts of refreshLimiterButton.
    return juce::jlimit (0, 2, (int) std::nearbyint (value));
}

void setTextIfDifferent (juce::Button& b, const juce::String& text)
{
    if (b.getButtonText() != text)
        b.setButtonText (text);
}

void setLightTextWhenOff (BarButton& b, bool light)
{
    if (b.lightTextWhenOff == light)
        return;
    b.lightTextWhenOff = light;
    b.repaint();
}

// Opaque ARGB fills: light for a setting that is switched on, dark for one that is off.
constexpr juce::uint32 lightFill = 0xFFE6E7E8;
constexpr juce::uint32 darkFill = 0xFF2D2D2D;
} // namespace

//==============================================================================
void BrelkTalveAudioProcessorEditor::timerCallback()
{
    if (editorClosing)
        return;

    auto& p = *audioProcessor;
    // A new generation means the caches no longer describe the processor, so the active slot,
    // keys, baseline and buttons are all read again.
    if (const auto generation = editorSlots::stateGeneration (p); generation != cachedStateGeneration)
    {
        cachedStateGeneration = generation;
        const auto slotA = editorSlots::isSlotA (p);
        activeSlotIndex = slotA ? 0 : 1;
        setLightTextWhenOff (slotAButton, slotA);
        setLightTextWhenOff (slotBButton, ! slotA);
        // The keys come first, then the list, then the validation, which works on the cached keys
        // and needs the list to find a default.
        readSlotKeysIntoCache();
        if (! presetListScanned)
            scanPresetList();
        validateSlotKey (0);
        validateSlotKey (1);
        // Once the editor is open, a new state becomes its own reference; while it is opening, an
        // existing baseline is kept.
        if (editorOpening)
            baselineSlotIfMissing (activeSlotIndex);
        else
            rebaselineSlot (activeSlotIndex);
        refreshLimiterButton();
        refreshFilterAndPolarityButtons();
        refreshChannelModeButton();
        refreshPresetDisplay();
        // Taken up further down in this same tick, which also restacks the overlays.
        presetDisplayDirty = true;
    }

    pollParameterDisplays();

    // exchange reads and clears in one step, so a request that arrives after it waits for the next
    // tick instead of being lost.
    bool restackDue = restackPending.exchange (false);

    if (presetDisplayDirty.exchange (false))
    {
        refreshPresetDisplay();
        restackDue = true;
    }

    // Reads the changed flags of both slots again; pollParameterDisplays watches only the active
    // one.
    if (slotKeysChanged.exchange (false))
    {
        readSlotKeysIntoCache();
        for (int s = 0; s < 2; ++s)
            cachedSlotDirty[s] = editorSlots::isSlotDirty (p, s);
        refreshChannelModeButton();
        refreshPresetDisplay();
        restackDue = true;
    }

    hostPlaying = p.hostIsPlaying.load();
    inputMeter.update();
    outputMeter.update();

    const auto inputs = p.getTotalNumInputChannels();
    const auto outputs = p.getTotalNumOutputChannels();
    // The channel mode button depends on the layout as well as on its parameter. Each branch
    // restacks the overlays itself, so it happens once here at most.
    if (inputs != cachedNumInputs || outputs != cachedNumOutputs)
    {
        cachedNumInputs = inputs;
        cachedNumOutputs = outputs;
        refreshChannelModeButton();
        bringOverlaysToFront();
    }
    else if (restackDue)
    {
        bringOverlaysToFront();
    }
}

// An empty key from the processor leaves the cached one standing; syncSlotFromProcessor puts the
// default there instead.
void BrelkTalveAudioProcessorEditor::readSlotKeysIntoCache()
{
    const auto keys = editorSlots::readSlotKeys (*audioProcessor);
    for (int s = 0; s < 2; ++s)
        if (keys[(size_t) s].isNotEmpty())
            cachedSlotKeys[s] = keys[(size_t) s];
}

// Only sets flags and leaves the work to timerCallback, so several changes between two ticks cost
// one refresh.
void BrelkTalveAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (editorClosing || source != static_cast<juce::ChangeBroadcaster*> (audioProcessor))
        return;

    slotKeysChanged = true;
    restackPending = true;
}

void BrelkTalveAudioProcessorEditor::componentVisibilityChanged (juce::Component& c)
{
    if (editorClosing)
        return;

    // A callout that appears or goes changes what lies under the mouse, so the hover state is
    // looked at again.
    if (dynamic_cast<juce::CallOutBox*> (&c) != nullptr)
        postHoverRecheck();
}

void BrelkTalveAudioProcessorEditor::componentBeingDeleted (juce::Component& c)
{
    if (editorClosing)
        return;

    // By now c is only a juce::Component (its CallOutBox part is gone), so the callouts
    // are recognised by address.
    const auto wasCallout = presetCallout.getComponent() == &c || stateMenuCallout.getComponent() == &c;
    // wasCallout had to be worked out before this, because clearing the pointers loses the answer.
    if (presetCallout.getComponent() == &c)
        presetCallout = nullptr;
    if (stateMenuCallout.getComponent() == &c)
        stateMenuCallout = nullptr;

    if (wasCallout || dynamic_cast<juce::CallOutBox*> (&c) != nullptr)
        postHoverRecheck();
}

//==============================================================================
void BrelkTalveAudioProcessorEditor::pollParameterDisplays()
{
    // Each display is compared with the value it last showed, so automation reaches it on the next
    // tick and an unchanged parameter causes no redraw.
    if (const auto bypass = isOn (bypassParam); bypass != lastBypassOn)
    {
        lastBypassOn = bypass;
        showBypassState (bypass);
    }

    // Tested together because a single refresh draws both buttons.
    const auto post = isOn (filterPlacementParam);
    const auto flipped = isOn (polarityParam);
    if (post != lastFiltersPost || flipped != lastPolarityFlipped)
    {
        lastFiltersPost = post;
        lastPolarityFlipped = flipped;
        refreshFilterAndPolarityButtons();
    }

    // The choice parameter is preferred; limiterParam stands in when there is none.
    const auto limiterIndex = limiterIndexFrom (limiterChoiceParam != nullptr ? limiterChoiceParam : limiterParam);
    if (limiterIndex != lastLimiterIndex)
    {
        lastLimiterIndex = limiterIndex;
        refreshLimiterButton();
    }

    if (const auto dual = isOn (channelModeParam); dual != lastDualMono)
    {
        lastDualMono = dual;
        refreshChannelModeButton();
    }

    // Checked before it is used as an index into the cached flags.
    if (activeSlotIndex == 0 || activeSlotIndex == 1)
    {
        const auto dirty = editorSlots::isSlotDirty (*audioProcessor, activeSlotIndex);
        if (dirty != cachedSlotDirty[activeSlotIndex])
        {
            cachedSlotDirty[activeSlotIndex] = dirty;
            refreshPresetDisplay();
        }
    }
}

void BrelkTalveAudioProcessorEditor::showBypassState (bool on)
{
    ledComponent.setVisible (! on);
    auto& dim = bypassDimOverlay;

    // Bypass on fades the dimming in over 250 ms and leaves it there. Bypass off fades from the
    // alpha shown at that moment, so an overlay caught at 0.3 goes down from 0.3 without a jump;
    // one that is already hidden and transparent is left alone.
    if (on)
        startDimRun (EphemeralOverlay::fadeInAndStay, 250, 1, bypassDimAlpha, 0.0f, 0.0f);
    else if (dim.isVisible() || dim.getAlpha() > 0.001f)
        startDimRun (EphemeralOverlay::fadeOutAndHide, 1, 250, 0.0f, dim.getAlpha(), dim.getAlpha());

    bringOverlaysToFront();
}

// startAlpha is where the run begins and componentAlpha what is shown until the first tick. Both
// calls pass equal values for the two, so the overlay does not flicker at the start.
void BrelkTalveAudioProcessorEditor::startDimRun (int mode, int fadeInMs, int fadeOutMs, float peakAlpha,
                                                  float startAlpha, float componentAlpha)
{
    auto& dim = bypassDimOverlay;
    dim.mode = mode;
    dim.fadeInMs = fadeInMs;
    dim.fadeOutMs = fadeOutMs;
    dim.peakAlpha = peakAlpha;
    dim.startAlpha = startAlpha;
    dim.elapsedSeconds = 0.0f;
    // A fade out begins in its falling phase; the other mode used here rises first.
    dim.fadingOut = mode == EphemeralOverlay::fadeOutAndHide ? 1 : 0;
    dim.pulsesLeft = 1;
    dim.setAlpha (componentAlpha);
    dim.setVisible (true);
    dim.startTimer (16);
}

//==============================================================================
void BrelkTalveAudioProcessorEditor::refreshPresetDisplay()
{
    if (! presetListScanned)
        scanPresetList();

    // Any value other than 1 is taken as slot 0, so the arrays are indexed within range.
    const auto slot = activeSlotIndex == 1 ? 1 : 0;
    auto key = cachedSlotKeys[slot].trim();
    if (presetList.empty())
        key = "Default";
    else if (key.isEmpty() || processorPresetManager == nullptr
             || ! processorPresetManager->getFileForKey (key).existsAsFile())
        key = getDefaultPresetKey();
    // The key is written back, so this refresh also replaces a cached key that is empty or whose
    // file is gone. The processor's copy is not touched; validateSlotKey does that.
    cachedSlotKeys[slot] = key;

    juce::String folder, name;
    // A key that splits into folder and name shows only the name, so User/Lead appears as Lead;
    // otherwise the whole key is shown.
    auto display = splitPresetKey (key, folder, name) ? name : key;
    if (display.isEmpty())
        display = "Default";

    const auto dirty = cachedSlotDirty[slot];
    auto& props = presetNameButton.getProperties();
    props.set ("presetName", display);
    props.set ("presetDirty", dirty);

    // Lead gets a space on either side, and an asterisk after the second one while the slot has
    // changes.
    const auto text = " " + display + " " + (dirty ? "*" : "");
    if (presetNameButton.getButtonText() != text)
    {
        presetNameButton.setButtonText (text);
        presetNameButton.repaint();
    }
}

void BrelkTalveAudioProcessorEditor::refreshLimiterButton()
{
    static const char* const texts[] = { "OFF", "SAFE", "AGGRO" };
    // Read afresh rather than from lastLimiterIndex, which still holds the old value right after a
    // load.
    const auto index = limiterIndexFrom (audioProcessor->apvts.getParameter ("limiterButton"));
    setTextIfDifferent (limiterModeButton, texts[index]);
    limiterModeButton.customFill = juce::Colour (index == 0 ? darkFill : lightFill);
    limiterModeButton.useCustomColours = true;
    limiterModeButton.repaint();
}

void BrelkTalveAudioProcessorEditor::refreshFilterAndPolarityButtons()
{
    auto& state = audioProcessor->apvts;
    const auto post = isOn (state.getParameter ("filterButton"));
    const auto flipped = isOn (state.getParameter ("wetPolarity"));

    auto show = [] (BarButton& b, const char* text, bool on)
    {
        setTextIfDifferent (b, text);
        b.customFill = juce::Colour (on ? lightFill : darkFill);
        b.useCustomColours = true;
        b.repaint();
    };
    show (filterPlacementButton, post ? "FILTERS: POST" : "FILTERS: PRE", post);
    show (polarityButton, flipped ? "PH 180" : "PH 0", flipped);
}

void BrelkTalveAudioProcessorEditor::refreshChannelModeButton()
{
    auto& p = *audioProcessor;
    // Two channels are needed both ways: one in and two out counts as mono here.
    const auto stereo = p.getTotalNumInputChannels() == 2 && p.getTotalNumOutputChannels() == 2;
    auto* parameter = p.apvts.getParameter ("channelMode");
    // Without the parameter, the button's own state is the only record of the mode.
    const auto dual = parameter != nullptr ? isOn (parameter) : channelModeButton.getToggleState();
    auto& b = channelModeButton;

    // No notification, so that a refresh is not taken for a click.
    b.setToggleState (dual, juce::dontSendNotification);
    if (stereo)
    {
        // Set on each refresh because the mono branch switches both off, and the layout can return
        // to stereo.
        b.setInterceptsMouseClicks (true, true);
        b.setClickingTogglesState (true);
        setTextIfDifferent (b, dual ? "DUAL MONO" : "STEREO");
        b.customFill = juce::Colour (dual ? lightFill : darkFill);
        b.customText = juce::Colour (dual ? 0xFF000000 : 0xFFFFFFFF);
    }
    else
    {
        // A mono layout has no channel mode to choose: the button goes quiet.
        b.setClickingTogglesState (false);
        b.setInterceptsMouseClicks (false, false);
        // The hover timer stops before its values are cleared, so no later tick lights up the
        // quiet button.
        b.stopTimer();
        b.hoverValue = b.hoverFrom = b.hoverTo = 0.0f;
        setTextIfDifferent (b, "MONO");
        // 0x8C is 140 of 255, so the fill is about 55 percent opaque.
        b.customFill = juce::Colour (darkFill).withAlpha ((juce::uint8) 0x8C);
        b.customText = editorStatics::paletteMidGrey;
    }
    b.useCustomColours = true;
    b.repaint();
}

//==============================================================================
void BrelkTalveAudioProcessorEditor::validateSlotKey (int slot)
{
    if (slot != 0 && slot != 1)
        return;

    // A key is kept only if its file exists; an empty or stale one gives way to the default key.
    auto key = cachedSlotKeys[slot].trim();
    if (key.isEmpty())
        key = getDefaultPresetKey();

    const auto keep = processorPresetManager != nullptr && key.trim().isNotEmpty()
                      && processorPresetManager->getFileForKey (key.trim()).existsAsFile();
    if (! keep)
        key = getDefaultPresetKey();

    // Written to both sides, so the processor does not go on holding a key that was rejected here.
    cachedSlotKeys[slot] = key;
    audioProcessor->setSlotPreset (slot, key);
}

// Makes the slot's present state the reference for its changed marker. The capture has to come
// before the read, or the cache would take over the old baseline.
void BrelkTalveAudioProcessorEditor::rebaselineSlot (int slot)
{
    if (slot != 0 && slot != 1)
        return;

    cachedSlotHasBaseline[slot] = false;
    audioProcessor->captureSlotBaseline (slot);
    readSlotBaselineIntoCache (slot);
    presetDisplayDirty = true;
}

// A slot changed while the editor was closed (automation, a host's own controls) keeps
// its baseline, so it opens with its changed marker; only a slot without one gets one.
void BrelkTalveAudioProcessorEditor::baselineSlotIfMissing (int slot)
{
    if (slot != 0 && slot != 1)
        return;

    if (! editorSlots::slotHasBaseline (*audioProcessor, slot))
    {
        rebaselineSlot (slot);
        return;
    }

    // The kept baseline is only read here, so the changed flag that comes with it can be true.
    readSlotBaselineIntoCache (slot);
    presetDisplayDirty = true;
}

void BrelkTalveAudioProcessorEditor::readSlotBaselineIntoCache (int slot)
{
    auto& p = *audioProcessor;
    const auto baseline = editorSlots::slotBaseline (p, slot);
    // The copy checks no length: each row of cachedSlotBaseline must have room for everything
    // slotBaseline returns.
    std::copy (baseline.begin(), baseline.end(), cachedSlotBaseline[slot]);
    cachedSlotDirty[slot] = editorSlots::isSlotDirty (p, slot);
    cachedSlotHasBaseline[slot] = editorSlots::slotHasBaseline (p, slot);
}

// Takes one slot over as the processor has it, with the default key in place of an empty one. The
// baseline is read, not captured, so changes in the slot stay marked.
void BrelkTalveAudioProcessorEditor::syncSlotFromProcessor (int slot)
{
    if (slot != 0 && slot != 1)
        return;

    auto& p = *audioProcessor;
    const auto key = editorSlots::readSlotKeys (p)[(size_t) slot].trim();
    cachedSlotKeys[slot] = key.isEmpty() ? juce::String (talve::state::defaultPresetKey) : key;
    readSlotBaselineIntoCache (slot);
    refreshPresetDisplay();
    repaint();
}

//==============================================================================
void BrelkTalveAudioProcessorEditor::flashComponent (juce::Component& target, float alpha)
{
    startFlash (target, alpha, 1);
}

void BrelkTalveAudioProcessorEditor::flashSlotButton (int slot)
{
    // Any other number means the slot that is not active: with A active it becomes 1 and the B
    // button flashes.
    if (slot != 0 && slot != 1)
        slot = editorSlots::isSlotA (*audioProcessor) ? 1 : 0;

    startFlash (slot == 0 ? slotAButton : slotBButton, 0.4f, 2);
}

// A single overlay serves all targets and takes on the place and corners of the one it covers, so
// a new flash cuts short one still running elsewhere.
void BrelkTalveAudioProcessorEditor::startFlash (juce::Component& target, float alpha, int pulses)
{
    auto& flash = clickFlashOverlay;
    flash.colour = juce::Colours::white;

    if (auto* bar = dynamic_cast<BarButton*> (&target))
    {
        flash.cornerRadius = bar->cornerRadius;
        flash.roundTopLeft = bar->roundTopLeft;
        flash.roundTopRight = bar->roundTopRight;
        flash.roundBottomRight = bar->roundBottomRight;
        flash.roundBottomLeft = bar->roundBottomLeft;
    }
    else
    {
        flash.cornerRadius = 12.0f;
        flash.roundTopLeft = flash.roundTopRight = flash.roundBottomRight = flash.roundBottomLeft = true;
    }

    // The target's bounds are relative to its parent, so the overlay must sit in that same parent
    // for them to fit. The editor stands in when the target has none.
    auto* parent = target.getParentComponent() != nullptr ? target.getParentComponent() : this;
    if (flash.getParentComponent() != parent)
    {
        if (auto* oldParent = flash.getParentComponent())
            oldParent->removeChildComponent (&flash);
        flash.setVisible (true);
        parent->addChildComponent (flash);
    }

    flash.setBounds (target.getBounds());
    flash.toFront (false);

    flash.mode = EphemeralOverlay::pulse;
    flash.fadeInMs = 60;
    flash.fadeOutMs = 260;
    // An alpha outside 0 to 1 is brought into range, so 1.5 flashes as 1.
    flash.peakAlpha = juce::jlimit (0.0f, 1.0f, alpha);
    flash.startAlpha = 0.0f;
    flash.elapsedSeconds = 0.0f;
    flash.fadingOut = 0;
    // Each pulse has 60 ms to rise and 260 ms to fall; flashSlotButton asks for two,
    // flashComponent for one.
    flash.pulsesLeft = pulses;
    flash.setAlpha (0.0f);
    flash.setVisible (true);
    flash.toFront (false);
    flash.startTimer (16);

    // Comes last, because the flash has just been raised above its siblings and the overlays need
    // their own order back.
    bringOverlaysToFront();
}
