/*
 * Opens and closes the plug-in's editor: it binds the controls to the processor's parameters,
 * fills the panels, and undoes that wiring when the window goes. The constructor's steps run in a
 * fixed order, since later ones read what earlier ones leave behind, such as the parameter
 * pointers, the active slot index and the cached slot keys. The 16 ms timer starts partway
 * through, before the switches, panels and header are set up. The destructor takes one of two
 * paths: a full detach on the message thread, or a bare release elsewhere.
 */
#include "ui/editor/BrelkTalveAudioProcessorEditor.h"

#include "BinaryData.h"
#include "state/PresetManager.h"
#include "ui/editor/EditorAttachments.h"
#include "ui/editor/EditorSlotAccess.h"
#include "ui/editor/EditorStatics.h"
#include "ui/editor/InfoKeyListener.h"
#include "ui/editor/SmallKnobLabelController.h"
#include "ui/look/TransparentCalloutLookAndFeel.h"
#include "ui/look/ZuvFonts.h"
#include "ui/look/ZuvrikHitboxLNF.h"
#include "ui/look/ZuvrikWhiteSmallKnobVectorLNF.h"

#include <algorithm>

using namespace editorAttachments;

//==============================================================================
namespace editorStatics
{
// Built on the first call and then shared; C++ makes the initialisation of a function-local static
// thread-safe.
const juce::Font& smallLabelFont()
{
    static const juce::Font font (zuvFonts::makeMontserrat (16.0f));
    return font;
}

// One instance serves every caller and outlives the editors, so a closing editor only detaches its
// knobs from it and deletes nothing.
ZuvrikWhiteSmallKnobVectorLNF& whiteSmallKnobLookAndFeel()
{
    static ZuvrikWhiteSmallKnobVectorLNF lookAndFeel;
    return lookAndFeel;
}

// Shares one instance among editors open at the same time without keeping it alive after them. The
// static is only a weak pointer: a first editor creates the object, a second gets the same one,
// and once the last owner lets go, the next call makes a new one.
std::shared_ptr<TransparentCalloutLookAndFeel> acquireCalloutLookAndFeel()
{
    static juce::SpinLock lock;
    static std::weak_ptr<TransparentCalloutLookAndFeel> shared;

    // The check and the creation must be one step. Without the lock, two callers could both find
    // the pointer expired and each make an instance.
    const juce::SpinLock::ScopedLockType hold (lock);
    auto instance = shared.lock();
    if (instance == nullptr)
    {
        instance = std::make_shared<TransparentCalloutLookAndFeel>();
        shared = instance;
    }
    return instance;
}
} // namespace editorStatics

juce::Font BrelkTalveAudioProcessorEditor::barFont (float height)
{
    return juce::Font (zuvFonts::makeMontserrat (height));
}

namespace
{
// A missing parameter counts as off. getValue is the normalised 0 to 1 value, so exactly 0.5 is
// still off.
bool isOn (const juce::RangedAudioParameter* p) { return p != nullptr && p->getValue() > 0.5f; }

// ImageCache identifies the image by the address of its data, so an editor opened while the image
// is still cached does not decode the PNG again.
juce::Image embeddedImage (const void* data, int size) { return juce::ImageCache::getFromMemory (data, size); }
} // namespace

//==============================================================================
BrelkTalveAudioProcessorEditor::BrelkTalveAudioProcessorEditor (BrelkTalveAudioProcessor& p)
    : zuvAaxAutomation::Editor (p),
      audioProcessor (&p),
      processorPresetManager (p.presetManager.get()),
      calloutLookAndFeel (editorStatics::acquireCalloutLookAndFeel())
{
    readShortcutSettingAndSubscribe();
    tagForAutomation (limiterModeButton, p.apvts, "limiterButton");
    tagForAutomation (phaseDelayControl, p.apvts, "msDelayForPhase");
    setLookAndFeel (&phatLookAndFeel);
    p.addChangeListener (this);
    // Must run before the first timer tick and before showInitialBypassState, which depend on the
    // pointers and last-shown values set here.
    lookUpParameters();

    // A key listener hears keys only while this component or one of its children has keyboard
    // focus, so the editor accepts focus itself and takes it on a click.
    setWantsKeyboardFocus (true);
    setMouseClickGrabsKeyboardFocus (true);
    keyListener = std::make_unique<InfoKeyListener> (*this);
    addKeyListener (keyListener.get());

    backgroundImage = embeddedImage (BinaryData::BRELK_BG_png, BinaryData::BRELK_BG_pngSize);
    ledImage = embeddedImage (BinaryData::ELE_BRELK_OD_LED_png, BinaryData::ELE_BRELK_OD_LED_pngSize);
    footswitchImage = embeddedImage (BinaryData::KON_BRELK_CMP_TOGGLE_png, BinaryData::KON_BRELK_CMP_TOGGLE_pngSize);
    modeSwitchImage = embeddedImage (BinaryData::KON_BRELK_OD_SWITCH_png, BinaryData::KON_BRELK_OD_SWITCH_pngSize);

    setUpKnobsFadersAndMeters();

    // One tick on the half-built editor. Every member exists already; the tick only reads
    // and restyles them, and the steps below set the slot view again.
    startTimer (16);
    timerCallback();

    setUpSwitchesAndPanels();
    setUpInfoPanelButtons();
    setUpExtrasPanelControls();
    setUpSmallKnobs();
    setUpHeader();
    setUpOverlays();

    refreshLimiterButton();
    refreshFilterAndPolarityButtons();

    // Both slots start clean and without a baseline, then only the active one gets its baseline.
    // This has to follow setUpHeader, which sets activeSlotIndex. With slot B active the index is
    // 1, so 1 - 1 leaves slot 0 marked as having none.
    for (int s = 0; s < 2; ++s)
    {
        cachedSlotDirty[s] = false;
        cachedSlotHasBaseline[s] = false;
        std::fill (std::begin (cachedSlotBaseline[s]), std::end (cachedSlotBaseline[s]), 0.0f);
    }
    baselineSlotIfMissing (activeSlotIndex);
    cachedSlotHasBaseline[1 - activeSlotIndex] = false;

    cachedNumInputs = p.getTotalNumInputChannels();
    cachedNumOutputs = p.getTotalNumOutputChannels();
    refreshChannelModeButton();

    showInitialBypassState();
    pollParameterDisplays();

    // The list must be there before checkSlotKeysOnOpen, which picks its fallback keys from it,
    // and the keys must be settled before the preset display is refreshed.
    if (! presetListScanned)
        scanPresetList();

    checkSlotKeysOnOpen();
    refreshPresetDisplay();

    // The true flag also delivers mouse events that land on child components. Without it the
    // listener would hear only those on the editor's own surface.
    outsideClickListener = std::make_unique<ZuvrikPanelOutsideClickListener> (*this);
    addMouseListener (outsideClickListener.get(), true);

    // Sized last because setSize calls resized at once, and by now the child components have been
    // set up. editorOpening stays true until that first layout is done.
    setSize (designWidth, designHeight);
    editorOpening = false;
}

void BrelkTalveAudioProcessorEditor::readShortcutSettingAndSubscribe()
{
    auto& p = *audioProcessor;
    zuvUiShortcuts::readSetting (p);

    // The standalone app reads the setting but does not subscribe to changes. The destructor
    // unsubscribes in either case, so unsubscribe has to accept a subscription that was never
    // made.
    if (p.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
        return;

    // The callback can outlive the editor. A SafePointer turns null when the component is deleted,
    // so a late call is dropped; a captured this could not tell.
    juce::Component::SafePointer<BrelkTalveAudioProcessorEditor> safeThis (this);
    zuvUiShortcuts::subscribe (shortcutSubscription, p,
                               [safeThis]
                               {
                                   if (safeThis != nullptr)
                                       safeThis->refreshShortcutsButton();
                               });
}

void BrelkTalveAudioProcessorEditor::lookUpParameters()
{
    auto& state = audioProcessor->apvts;
    const auto& tracked = audioProcessor->getSlotModel().getTrackedParameters();
    // Copies without a bounds check: trackedParamPtrs must have room for every parameter the slot
    // model tracks, so the two have to grow together.
    std::copy (tracked.begin(), tracked.end(), trackedParamPtrs);

    // getParameter gives null for an unknown ID, and the dynamic_cast below gives null for a
    // parameter that is not a choice. Code that uses these pointers has to allow for that, as isOn
    // does.
    bypassParam = state.getParameter ("bypassOn");
    filterPlacementParam = state.getParameter ("filterButton");
    polarityParam = state.getParameter ("wetPolarity");
    channelModeParam = state.getParameter ("channelMode");
    limiterParam = state.getParameter ("limiterButton");
    limiterChoiceParam = dynamic_cast<juce::AudioParameterChoice*> (limiterParam);

    // The opposite of what is shown now, so the first tick redraws every display.
    lastBypassOn = ! isOn (bypassParam);
    lastFiltersPost = ! isOn (filterPlacementParam);
    lastPolarityFlipped = ! isOn (polarityParam);
    lastDualMono = ! isOn (channelModeParam);
    // No choice has index -1, so whatever index the limiter really has counts as a change.
    lastLimiterIndex = -1;
}

void BrelkTalveAudioProcessorEditor::setUpKnobsFadersAndMeters()
{
    auto& p = *audioProcessor;
    // The rows hold pointers because a tuple built from the controls themselves would try to copy
    // them, and components cannot be copied.
    for (auto [knob, attachment, id] : { std::tuple { &driveKnob, &driveAttachment, "talveDrive" },
                                         std::tuple { &levelKnob, &levelAttachment, "talveLevel" } })
    {
        setupBigKnob (*this, *knob);
        attachSlider (*attachment, p.apvts, id, *knob);
        setDoubleClickDefault (p, *knob, id);
    }

    // Unlike the big knobs, the faders get no double-click default here.
    for (auto [fader, attachment, id] : { std::tuple { &inputFader, &inputGainAttachment, "inputGain" },
                                          std::tuple { &outputFader, &outputGainAttachment, "outputGain" } })
    {
        addAndMakeVisible (*fader);
        fader->thumbSize = 16;
        fader->repaint();
        attachSlider (*attachment, p.apvts, id, *fader);
    }

    addAndMakeVisible (inputMeter);
    addAndMakeVisible (outputMeter);
    // Where the two overlap, the fader has to be in front, so that it is drawn over the meter and
    // gets the mouse first.
    inputMeter.toBehind (&inputFader);
    outputMeter.toBehind (&outputFader);

    auto* proc = audioProcessor;
    // The level is a single atomic that guards no other data, so a relaxed load is enough. These
    // functions hold a raw processor pointer and this, which is why the destructor detaches them
    // before the members go.
    inputMeter.setSources ([proc]
                           { return proc->inputLedLevel.load (std::memory_order_relaxed); },
                           [this]
                           { return hostPlaying; });
    outputMeter.setSources ([proc]
                            { return proc->outputLedLevel.load (std::memory_order_relaxed); },
                            [this]
                            { return hostPlaying; });
}

void BrelkTalveAudioProcessorEditor::setUpSwitchesAndPanels()
{
    auto& state = audioProcessor->apvts;

    ledComponent.setImagePlacement (juce::RectanglePlacement::centred);
    addAndMakeVisible (ledComponent);
    ledComponent.setImage (ledImage);
    // The LED is only a picture, so clicks pass through it to whatever lies underneath.
    ledComponent.setInterceptsMouseClicks (false, false);

    addAndMakeVisible (modeSwitch);
    modeSwitch.setClickingTogglesState (true);
    modeSwitch.setWantsKeyboardFocus (false);
    modeSwitch.onImage = {};
    modeSwitch.offImage = modeSwitchImage;
    modeSwitch.noFallbackImage = true;
    modeSwitch.onCaption = {};
    modeSwitch.offCaption = {};
    attachButton (modeSwitchAttachment, state, "talveSwitch", modeSwitch);

    addAndMakeVisible (bypassSwitch);
    bypassSwitch.setClickingTogglesState (true);
    bypassSwitch.setWantsKeyboardFocus (false);
    // Both states share one image, so the picture does not tell on from off; the LED and the dim
    // overlay show the bypass state.
    bypassSwitch.onImage = footswitchImage;
    bypassSwitch.offImage = footswitchImage;
    bypassSwitch.drawOnlyWhileDown = true;
    attachButton (bypassAttachment, state, "bypassOn", bypassSwitch);

    for (auto* panel : { &extrasPanel, &infoPanel })
    {
        // Added without being made visible, so both panels start closed.
        addChildComponent (*panel);
        panel->setOpaque (false);
    }

    // A hidden component gets no mouse events, so the hitbox has to be visible; it goes unseen
    // through its empty text and transparent colours.
    addAndMakeVisible (infoPanelHitbox);
    infoPanelHitbox.setButtonText ({});
    for (auto id : { juce::TextButton::buttonColourId, juce::TextButton::buttonOnColourId,
                     juce::TextButton::textColourOffId, juce::TextButton::textColourOnId })
        infoPanelHitbox.setColour (id, juce::Colours::transparentBlack);
    infoPanelHitbox.setWantsKeyboardFocus (false);
    // setLookAndFeel takes no ownership. The member keeps the object alive, and the destructor
    // detaches the hitbox before freeing it.
    hitboxLookAndFeel = std::make_unique<ZuvrikHitboxLNF>();
    infoPanelHitbox.setLookAndFeel (hitboxLookAndFeel.get());
    infoPanelHitbox.onClick = [this]
    { toggleInfoPanel(); };
}

void BrelkTalveAudioProcessorEditor::setUpInfoPanelButtons()
{
    for (auto* b : { &manualButton, &websiteButton, &shortcutsButton })
    {
        infoPanel.addAndMakeVisible (*b);
        b->addListener (this);
        b->colourFieldStyle = true;
        b->accentHover = true;
        b->contrastText = true;
    }

    shortcutsButton.getProperties().set ("role", "shortcut");
    if (shortcutsButton.getButtonText() != "SHORTCUTS")
    {
        shortcutsButton.setButtonText ("SHORTCUTS");
        shortcutsButton.repaint();
    }
    refreshShortcutsButton();
}

void BrelkTalveAudioProcessorEditor::setUpExtrasPanelControls()
{
    auto& state = audioProcessor->apvts;
    for (auto* b : { &channelModeButton, &limiterModeButton, &polarityButton, &filterPlacementButton })
        b->colourFieldStyle = true;
    for (auto* b : { &limiterModeButton, &polarityButton, &filterPlacementButton })
        b->contrastText = true;
    channelModeButton.hoverRing = false;
    for (auto* b : { &channelModeButton, &polarityButton, &filterPlacementButton })
        b->setClickingTogglesState (true);

    extrasPanel.addAndMakeVisible (channelModeButton);
    channelModeButton.addListener (this);
    attachButton (channelModeAttachment, state, "channelMode", channelModeButton);

    // The limiter is read as a choice, not as an on/off switch, so its button neither toggles nor
    // gets an attachment. Its clicks reach the editor as a listener, and refreshLimiterButton
    // brings the button up to date.
    extrasPanel.addAndMakeVisible (limiterModeButton);
    limiterModeButton.addListener (this);

    extrasPanel.addAndMakeVisible (polarityButton);
    polarityButton.addListener (this);
    attachButton (polarityAttachment, state, "wetPolarity", polarityButton);

    extrasPanel.addAndMakeVisible (phaseDelayControl);
    bindPhaseDelay (phaseDelayControl, state);

    extrasPanel.addAndMakeVisible (filterPlacementButton);
    filterPlacementButton.addListener (this);
    attachButton (filterPlacementAttachment, state, "filterButton", filterPlacementButton);
}

void BrelkTalveAudioProcessorEditor::setUpSmallKnobs()
{
    struct SmallKnob
    {
        InteractiveSlider& knob;
        std::unique_ptr<SliderAttachment>& attachment;
        const char* parameterID;
        const char* suffix;
        juce::Label& nameLabel;
        juce::Label& valueLabel;
        const char* name;
        int percentMode;
        std::unique_ptr<SmallKnobLabelController>& controller;
    };
    // Each row refers to the editor's own members, so the loops below work on those directly. A
    // new small knob needs a row here and a place in the knob and controller lists of
    // detachEverythingOnMessageThread.
    SmallKnob knobs[] = {
        { hpfKnob, hpfAttachment, "hpfHz", "Hz", hpfNameLabel, hpfValueLabel, "hpf", 0, hpfLabelController },
        { mixKnob, mixAttachment, "globalMix", "%", mixNameLabel, mixValueLabel, "mix", 1, mixLabelController },
        { lpfKnob, lpfAttachment, "lpfHz", "Hz", lpfNameLabel, lpfValueLabel, "lpf", 0, lpfLabelController },
    };

    auto& p = *audioProcessor;
    for (auto& k : knobs)
    {
        setupSmallKnob (k.knob, "white");
        k.knob.setLookAndFeel (&editorStatics::whiteSmallKnobLookAndFeel());
        k.knob.setTextValueSuffix (k.suffix);
        k.knob.setColour (juce::Slider::textBoxTextColourId, juce::Colours::black);
        attachSlider (k.attachment, p.apvts, k.parameterID, k.knob);
        setDoubleClickDefault (p, k.knob, k.parameterID);
        extrasPanel.addAndMakeVisible (k.knob);

        for (auto* label : { &k.nameLabel, &k.valueLabel })
        {
            label->setFont (editorStatics::smallLabelFont());
            label->setColour (juce::Label::textColourId, juce::Colours::white);
            label->setJustificationType (juce::Justification::centred);
            label->setInterceptsMouseClicks (false, false);
            extrasPanel.addAndMakeVisible (*label);
        }
        k.nameLabel.setText (k.name, juce::dontSendNotification);
        k.valueLabel.setText ({}, juce::dontSendNotification);
        // The value label is there from the start but fully transparent, so at first only the name
        // can be seen.
        k.valueLabel.setAlpha (0.0f);
    }

    // The callbacks are set in a second pass, after the attachments exist, so a value set while
    // attaching runs none of them.
    for (auto& k : knobs)
    {
        k.controller = std::make_unique<SmallKnobLabelController> (k.knob, k.nameLabel, k.valueLabel, k.name,
                                                                   k.percentMode);
        // The array and its rows die when this method returns, but taking the address of a
        // reference gives the address of the member behind it, so these pointers last as long as
        // the editor. Pointing at the unique_ptr rather than at the controller lets the callbacks
        // see when it is null.
        auto* controller = &k.controller;
        auto* valueLabel = &k.valueLabel;
        k.knob.onDragStart = [controller]
        {
            if (*controller != nullptr)
                (*controller)->onPress();
        };
        k.knob.onValueChange = [controller, valueLabel]
        {
            if (*controller != nullptr && (*controller)->enabled)
                valueLabel->setText ((*controller)->makeValueText(), juce::dontSendNotification);
        };
        k.knob.onDragEnd = [controller]
        {
            if (*controller != nullptr)
                (*controller)->onRelease();
        };
    }

    extrasPanel.addAndMakeVisible (versionLabel);
    versionLabel.setText ("TALVE v" + juce::String (JucePlugin_VersionString), juce::dontSendNotification);
    versionLabel.setFont (juce::Font (zuvFonts::makeMontserratBold (16.0f)));
    versionLabel.setColour (juce::Label::textColourId, juce::Colours::white);
    versionLabel.setJustificationType (juce::Justification::centred);
    versionLabel.setInterceptsMouseClicks (false, false);
}

void BrelkTalveAudioProcessorEditor::setUpHeader()
{
    prevPresetButton.setWantsKeyboardFocus (false);
    nextPresetButton.setWantsKeyboardFocus (false);
    presetNameButton.getProperties().set ("isPresetDisplay", true);
    for (auto* b : { &prevPresetButton, &nextPresetButton, &presetNameButton, &slotAButton, &slotBButton })
    {
        addAndMakeVisible (*b);
        b->addListener (this);
    }
    slotAButton.onRightClick = [this] (const juce::MouseEvent&)
    { showStateContextMenuForSlot (0, slotAButton); };
    slotBButton.onRightClick = [this] (const juce::MouseEvent&)
    { showStateContextMenuForSlot (1, slotBButton); };

    // Slot A is index 0 and slot B index 1 throughout. The active slot's button gets light text
    // while it is off.
    const auto slotA = editorSlots::isSlotA (*audioProcessor);
    slotAButton.lightTextWhenOff = slotA;
    slotBButton.lightTextWhenOff = ! slotA;
    activeSlotIndex = slotA ? 0 : 1;

    readSlotKeysIntoCache();
    cachedStateGeneration = editorSlots::stateGeneration (*audioProcessor);

    addAndMakeVisible (extrasButton);
    extrasButton.addListener (this);
    extrasButton.setClickingTogglesState (true);
    // JUCE flips the toggle state before it calls onClick, so the state read here is the new one:
    // the first click reads true and opens the panel.
    extrasButton.onClick = [this]
    { setExtrasPanelOpen (extrasButton.getToggleState()); };
    styleBarButtons();
}

void BrelkTalveAudioProcessorEditor::styleBarButtons()
{
    presetNameButton.cornerRadius = 0.0f;
    presetNameButton.roundTopLeft = presetNameButton.roundTopRight = false;
    presetNameButton.roundBottomLeft = presetNameButton.roundBottomRight = false;
    presetNameButton.alwaysLightText = true;
    presetNameButton.hoverFill = true;
    // Acts when the mouse goes down instead of when it is released.
    presetNameButton.setTriggeredOnMouseDown (true);

    // Left-hand buttons are rounded on the left only and right-hand ones on the right only, which
    // leaves their facing edges square.
    for (auto* b : { &prevPresetButton, &slotAButton })
    {
        b->cornerRadius = 12.0f;
        b->roundTopRight = b->roundBottomRight = false;
        b->roundTopLeft = b->roundBottomLeft = true;
        b->hoverFill = true;
    }
    for (auto* b : { &nextPresetButton, &slotBButton })
    {
        b->cornerRadius = 12.0f;
        b->roundTopLeft = b->roundBottomLeft = false;
        b->roundTopRight = b->roundBottomRight = true;
        b->hoverFill = true;
    }
    prevPresetButton.alwaysLightText = true;
    nextPresetButton.alwaysLightText = true;
    extrasButton.hoverFill = true;
}

void BrelkTalveAudioProcessorEditor::setUpOverlays()
{
    for (auto* overlay : { &bypassDimOverlay, &presetFlashOverlay, &clickFlashOverlay })
        addChildComponent (*overlay);

    // The dimming must not block the mouse: with bypass on, clicks still reach the controls below,
    // the bypass switch among them.
    bypassDimOverlay.setInterceptsMouseClicks (false, false);
    bypassDimOverlay.setWantsKeyboardFocus (true);
    bypassDimOverlay.colour = juce::Colours::black;
    bypassDimOverlay.cornerRadius = 0.0f;

    presetFlashOverlay.colour = juce::Colours::white;
    presetFlashOverlay.cornerRadius = 0.0f;
    presetFlashOverlay.roundTopLeft = presetFlashOverlay.roundTopRight = false;
    presetFlashOverlay.roundBottomLeft = presetFlashOverlay.roundBottomRight = false;

    addAndMakeVisible (menuClickShield);
}

void BrelkTalveAudioProcessorEditor::showInitialBypassState()
{
    // The LED is lit while the effect is active, so it shows the opposite of bypass. A missing
    // bypass parameter counts as off and opens the editor undimmed.
    if (! isOn (bypassParam))
    {
        ledComponent.setVisible (true);
        bypassDimOverlay.setAlpha (0.0f);
        bypassDimOverlay.setVisible (false);
        return;
    }

    // Already dark on its first tick: a 1 ms fade straight to the final alpha.
    ledComponent.setVisible (false);
    bypassDimOverlay.toFront (false);
    startDimRun (EphemeralOverlay::fadeInAndStay, 1, 1, bypassDimAlpha, 0.0f, 0.0f);
}

// Makes sure both cached slot keys name something usable before they are displayed. An empty key
// or "Default" first becomes the fallback, and a key without a file is then replaced. Example: if
// the list holds "User/One" and "Factory/Two" and neither default key, a cached " default " is
// trimmed, matches "Default" without regard to case, and becomes "Factory/Two".
void BrelkTalveAudioProcessorEditor::checkSlotKeysOnOpen()
{
    auto fallback = juce::String ("Default");
    if (! presetList.empty())
    {
        auto findKey = [this] (auto&& matches) -> const PresetListEntry*
        {
            for (auto& entry : presetList)
                if (matches (entry.key))
                    return &entry;
            return nullptr;
        };
        // The searches run from the most to the least specific: the default preset's key, then
        // "Default", then the first factory preset. If none matches, the first entry of the list
        // is taken, which exists because the list is not empty here.
        const PresetListEntry* found = findKey ([] (const juce::String& k)
                                                { return k.equalsIgnoreCase (talve::state::defaultPresetKey); });
        if (found == nullptr)
            found = findKey ([] (const juce::String& k)
                             { return k.equalsIgnoreCase ("Default"); });
        if (found == nullptr)
            found = findKey ([] (const juce::String& k)
                             { return k.startsWithIgnoreCase ("Factory/"); });
        fallback = found != nullptr ? found->key : presetList.front().key;
    }

    auto existsAsFile = [this] (const juce::String& key)
    {
        const auto file = processorPresetManager->getFileForKey (key);
        return file.existsAsFile();
    };

    for (auto& cached : cachedSlotKeys)
    {
        auto key = cached.trim();
        if (key.isEmpty() || key.equalsIgnoreCase ("Default"))
            key = fallback;

        // The null test has to come first, since existsAsFile uses the preset manager. Without a
        // manager no file can be checked, and the key stays as it is. The last resort, the first
        // listed key, is not checked for a file again.
        if (processorPresetManager != nullptr && ! (key.trim().isNotEmpty() && existsAsFile (key.trim())))
        {
            if (existsAsFile (talve::state::defaultPresetKey))
                key = talve::state::defaultPresetKey;
            else if (existsAsFile ("Default"))
                key = "Default";
            else
                key = presetList.empty() ? juce::String ("Default") : presetList.front().key;
        }

        key = key.trim();
        // The cache never keeps an empty key from here: one that trims to nothing is stored as
        // "Default".
        cached = key.isEmpty() ? juce::String ("Default") : key;
    }
}

//==============================================================================
BrelkTalveAudioProcessorEditor::~BrelkTalveAudioProcessorEditor()
{
    // Goes first, so that a shortcut change no longer reaches an editor that is being taken apart.
    zuvUiShortcuts::unsubscribe (shortcutSubscription);
    editorClosing = true;

    // Component calls belong on the message thread, so this result decides how much is detached.
    // It is also false when no message manager exists any more.
    const auto onMessageThread = juce::MessageManager::existsAndIsCurrentThread();

    // The component keeps only a raw pointer to the listener, so it is removed here before the
    // reset below frees it.
    if (onMessageThread)
        removeMouseListener (outsideClickListener.get());
    outsideClickListener.reset();

    // Done on both paths, because the sources read the processor and this editor through raw
    // pointers.
    inputMeter.detachSources();
    outputMeter.detachSources();

    if (onMessageThread)
        detachEverythingOnMessageThread();
    else
        releaseOwnedOffMessageThread();

    audioProcessor->removeChangeListener (this);

    if (onMessageThread)
        removeKeyListener (keyListener.get());
    keyListener.reset();

    if (onMessageThread)
    {
        // Components are detached from a look-and-feel before it is destroyed, so the hitbox lets
        // go first and only then is its object freed.
        infoPanelHitbox.setLookAndFeel (nullptr);
        hitboxLookAndFeel.reset();
        setLookAndFeel (nullptr);
    }
}

void BrelkTalveAudioProcessorEditor::forEachBarButton (const std::function<void (BarButton&)>& fn)
{
    // Teardown relies on this list: a bar button left out of it would keep its callbacks and its
    // listener.
    for (auto* b : { &presetNameButton, &prevPresetButton, &nextPresetButton, &slotAButton, &slotBButton,
                     &extrasButton, &channelModeButton, &limiterModeButton, &polarityButton, &filterPlacementButton,
                     &manualButton, &websiteButton, &shortcutsButton })
        fn (*b);
}

void BrelkTalveAudioProcessorEditor::detachEverythingOnMessageThread()
{
    // The timer stops before anything else, since a tick during the steps below would meet
    // controls and dialogs already half taken apart.
    stopTimer();
    // With false, moving components stay where they are instead of jumping to their final
    // positions.
    panelAnimator.cancelAllAnimations (false);

    extrasButton.onClick = nullptr;
    slotAButton.onRightClick = nullptr;
    slotBButton.onRightClick = nullptr;
    infoPanelHitbox.onClick = nullptr;
    auto dropKnobCallbacks = [this]
    {
        for (auto* knob : { &hpfKnob, &mixKnob, &lpfKnob })
        {
            knob->onDragStart = nullptr;
            knob->onValueChange = nullptr;
            knob->onDragEnd = nullptr;
        }
    };
    dropKnobCallbacks();

    phaseDelayControl.detachCallbacks();

    forEachBarButton (
        [this] (BarButton& b)
        {
            b.onClick = nullptr;
            b.onRightClick = nullptr;
            b.removeListener (this);
        });

    destroyAttachments();

    dismissStateContextMenu();
    dismissPresetCallouts();

    for (auto& host : dialogHosts)
    {
        // A host uses the look-and-feel that its dialog's content owns, so it is detached before
        // both are destroyed. newestDialogHost owns nothing and would dangle after the clear, so
        // it is set to null with it.
        host->setLookAndFeel (nullptr);
        removeChildComponent (host.get());
    }
    dialogHosts.clear();
    newestDialogHost = nullptr;
    openDialogCount = 0;

    bringOverlaysToFront();

    stopTimer();
    inputMeter.detachSources();
    outputMeter.detachSources();
    for (auto* knob : { &driveKnob, &levelKnob, &hpfKnob, &mixKnob, &lpfKnob })
        knob->closeValueEditor();
    dropKnobCallbacks();
    // The small knobs share a look-and-feel that lives on after this editor, so only the link from
    // the knobs is cut.
    for (auto* knob : { &hpfKnob, &mixKnob, &lpfKnob })
        knob->setLookAndFeel (nullptr);

    // A release callback still pending for a controller must find it gone.
    for (auto* controller : { &hpfLabelController, &mixLabelController, &lpfLabelController })
    {
        if (*controller == nullptr)
            continue;
        (*controller)->enabled = false;
        // A press number noted earlier no longer matches after this: if the count was 4, it is now
        // 5.
        ++(*controller)->pressGeneration;
        (*controller)->stopTimer();
        (*controller)->masterReference.clear();
    }
}

// The short path for a destructor running off the message thread. It makes no calls to stop the
// timer, dismiss callouts or remove listeners; it clears the callout pointers and frees the dialog
// hosts and the attachments.
void BrelkTalveAudioProcessorEditor::releaseOwnedOffMessageThread()
{
    presetCallout = nullptr;
    stateMenuCallout = nullptr;
    dialogHosts.clear();
    newestDialogHost = nullptr;
    openDialogCount = 0;
    destroyAttachments();
}
