#pragma once

#include "core/BrelkTalveAudioProcessor.h"
#include "state/SlotFormat.h"
#include "ui/dialogs/DialogOwner.h"
#include "ui/editor/AaxAutomationEditor.h"
#include "ui/editor/InfoPanel.h"
#include "ui/editor/PresetList.h"
#include "ui/editor/ShortcutSetting.h"
#include "ui/look/BarButton.h"
#include "ui/look/EphemeralOverlay.h"
#include "ui/look/IOVerticalSlider.h"
#include "ui/look/InteractiveSlider.h"
#include "ui/look/MenuClickShield.h"
#include "ui/look/MsDelayForPhaseControl.h"
#include "ui/look/PhatLookAndFeel.h"
#include "ui/look/SimpleVUMeter.h"
#include "ui/look/ToggleImageButton.h"
#include "ui/look/ZuvrikPanelToggleHitboxButton.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <vector>

class InfoKeyListener;
class PresetManager;
class TransparentCalloutLookAndFeel;
class ZuvrikHitboxLNF;
class ZuvrikPanelOutsideClickListener;

// The plug-in's face: one fixed 512 x 528 component holding every control, panel,
// overlay and menu anchor. The rescaling wrapper owns it and draws it scaled; it never
// changes size itself. It polls the processor from a 16 ms timer instead of listening.
class BrelkTalveAudioProcessorEditor : public zuvAaxAutomation::Editor,
                                       public juce::Button::Listener,
                                       public juce::ChangeListener,
                                       public juce::Timer,
                                       public juce::ComponentListener,
                                       public ZuvDialog::DialogOwner
{
public:
    static constexpr int designWidth = 512;
    static constexpr int designHeight = 528;
    static constexpr int headerHeight = 64;
    static constexpr float bypassDimAlpha = 0.72f;

    explicit BrelkTalveAudioProcessorEditor (BrelkTalveAudioProcessor& processor);
    ~BrelkTalveAudioProcessorEditor() override;

    //==============================================================================
    // juce::Component (layout, painting, visibility)
    void mouseDown (const juce::MouseEvent& e) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void handleCommandMessage (int commandId) override;

    // Listener and timer callbacks
    void buttonClicked (juce::Button* button) override;
    void timerCallback() override;
    void componentVisibilityChanged (juce::Component& c) override;
    void componentBeingDeleted (juce::Component& c) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    //==============================================================================
    // Preset list and preset bar
    void scanPresetList();
    juce::String getDefaultPresetKey();
    void loadPresetByName (const juce::String& name);
    void stepPreset (int delta);
    void togglePresetMenuViaMouse();

    // Preset callout menu
    void showPresetCalloutMenu();

    // Saving and deleting presets
    void doSavePreset();
    void showPresetNameModal (const juce::String& title, const juce::String& message, const juce::String& initialText,
                              std::function<void (int, const juce::String&)> onResult);
    void savePresetWithName (const juce::String& name);
    void confirmAndDeleteCurrent();

    // Dialog, callout and hover glue (the dialog code reaches these through DialogOwner)
    void showConfirmModal (const juce::String& title, const juce::String& message, const juce::String& confirmText,
                           const juce::String& cancelText, std::function<void (int)> onResult);
    void releaseDialogHost (juce::Component* host) override;
    void removeDialogHost (juce::Component* host);
    void bringOverlaysToFront() override;
    void dismissPresetCallouts() override;
    void setMenuHoverLock (bool locked);
    void refreshPresetBarHover();

    juce::Component& getDialogParentComponent() override { return *this; }
    void appendDialogHost (std::unique_ptr<juce::Component> host) override;
    void setNewestDialogHost (juce::Component* host) override;
    int getOpenDialogCount() const override { return openDialogCount.load(); }

    // Where the hover re-check finds the mouse, in screen coordinates; nothing when no
    // display can be asked. Tests replace it.
    std::function<std::optional<juce::Point<float>>()> mousePositionSource;

    // Refresh timer and display refreshes
    void pollParameterDisplays();
    void refreshPresetDisplay();
    void refreshLimiterButton();
    void refreshFilterAndPolarityButtons();
    void refreshChannelModeButton();
    void validateSlotKey (int slot);
    void rebaselineSlot (int slot);
    void syncSlotFromProcessor (int slot);
    void flashComponent (juce::Component& target, float alpha);
    void flashSlotButton (int slot);

    // Buttons, commands and keyboard shortcuts
    static void cycleChoiceParameter (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID);

    // A/B state menu
    void showStateContextMenuForSlot (int slot, BarButton& anchor);
    void dismissStateContextMenu();

    // Keyboard-shortcut setting
    void refreshShortcutsButton();

    // Information panels and small-knob labels
    void toggleInfoPanel();
    void setExtrasPanelOpen (bool open);

    class SmallKnobLabelController;

    // Where the background lands: scaled to cover the area, centred.
    static juce::AffineTransform coverTransform (int width, int height, int imageWidth, int imageHeight);

    // The bar buttons' font: Montserrat of the given height.
    static juce::Font barFont (float height);

    //==============================================================================
    // Members, in construction order. Children are public so the menus, panels and
    // dialogs of the other editor files (and the tests) can reach them.
    int activeSlotIndex = 0;
    int cachedStateGeneration = 0;
    juce::String cachedSlotKeys[2] { talve::state::defaultPresetKey, talve::state::defaultPresetKey };
    bool cachedSlotDirty[2] { false, false };
    float cachedSlotBaseline[2][13] {};
    bool cachedSlotHasBaseline[2] { false, false };
    juce::RangedAudioParameter* trackedParamPtrs[BrelkTalveAudioProcessor::numTrackedParameters] {};
    juce::RangedAudioParameter* bypassParam = nullptr;
    juce::RangedAudioParameter* filterPlacementParam = nullptr;
    juce::RangedAudioParameter* polarityParam = nullptr;
    juce::RangedAudioParameter* channelModeParam = nullptr;
    juce::RangedAudioParameter* limiterParam = nullptr;
    juce::AudioParameterChoice* limiterChoiceParam = nullptr;
    bool lastBypassOn = false;
    bool lastFiltersPost = false;
    bool lastPolarityFlipped = false;
    bool lastDualMono = false;
    int lastLimiterIndex = -1;
    BrelkTalveAudioProcessor* audioProcessor = nullptr;
    PhatLookAndFeel phatLookAndFeel;
    juce::Image backgroundImage;
    PresetManager* processorPresetManager = nullptr;
    std::vector<PresetListEntry> presetList;
    bool presetListScanned = false;
    std::map<juce::String, bool> presetGroupExpanded;
    PresetStepAnchor presetStepAnchor;
    std::atomic<bool> presetDisplayDirty { false };
    std::atomic<bool> restackPending { false };
    std::atomic<bool> slotKeysChanged { false };
    int cachedNumInputs = -1;
    int cachedNumOutputs = -1;
    std::vector<std::unique_ptr<juce::Component>> dialogHosts;
    juce::Component::SafePointer<juce::Component> newestDialogHost;
    std::atomic<int> openDialogCount { 0 };
    zuvUiShortcuts::Subscription shortcutSubscription;
    juce::Image ledImage;
    juce::Image footswitchImage;
    juce::Image modeSwitchImage;
    juce::ImageComponent ledComponent;
    InteractiveSlider driveKnob, levelKnob;
    bool hostPlaying = true;
    IOVerticalSlider inputFader { "IN" }, outputFader { "OUT" };
    SimpleVUMeter inputMeter, outputMeter;
    ToggleImageButton modeSwitch { "talveSwitch" };
    ToggleImageButton bypassSwitch { "bypassOn" };
    BarButton presetNameButton { "Default", barFont (17.0f) };
    BarButton prevPresetButton { "<", barFont (18.0f) }, nextPresetButton { ">", barFont (18.0f) };
    BarButton slotAButton { "A", barFont (18.0f) }, slotBButton { "B", barFont (18.0f) };
    BarButton extrasButton { "+", barFont (23.0f) };
    BarButton channelModeButton { "STEREO", barFont (15.0f) };
    BarButton limiterModeButton { "SAFE", barFont (15.0f) };
    BarButton polarityButton { "PH 0", barFont (15.0f) };
    MsDelayForPhaseControl phaseDelayControl;
    BarButton filterPlacementButton { "FILTERS: POST", barFont (15.0f) };
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> driveAttachment, levelAttachment,
        inputGainAttachment, outputGainAttachment, hpfAttachment, lpfAttachment, mixAttachment;
    std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment> modeSwitchAttachment, bypassAttachment,
        polarityAttachment, filterPlacementAttachment, channelModeAttachment;
    juce::Component::SafePointer<juce::Component> presetCallout, stateMenuCallout;
    juce::uint32 presetMenuReopenAfterMs = 0;
    std::unique_ptr<InfoKeyListener> keyListener;
    std::shared_ptr<TransparentCalloutLookAndFeel> calloutLookAndFeel;
    std::unique_ptr<ZuvrikHitboxLNF> hitboxLookAndFeel;
    std::unique_ptr<ZuvrikPanelOutsideClickListener> outsideClickListener;
    // Read from other threads (callout and state-menu dismissal), hence atomic.
    std::atomic<bool> editorClosing { false };
    InfoPanel infoPanel;
    ZuvrikPanelToggleHitboxButton infoPanelHitbox;
    InfoPanel extrasPanel;
    BarButton manualButton { "MANUAL", barFont (15.0f) }, websiteButton { "WEBSITE", barFont (15.0f) },
        shortcutsButton { "SHORTCUTS", barFont (15.0f) };
    InteractiveSlider hpfKnob, mixKnob, lpfKnob;
    juce::Label hpfNameLabel, hpfValueLabel, mixNameLabel, mixValueLabel, lpfNameLabel, lpfValueLabel;
    std::unique_ptr<SmallKnobLabelController> hpfLabelController, mixLabelController, lpfLabelController;
    EphemeralOverlay bypassDimOverlay;
    EphemeralOverlay presetFlashOverlay;
    EphemeralOverlay clickFlashOverlay;
    MenuClickShield menuClickShield;
    juce::Label versionLabel;
    juce::ComponentAnimator panelAnimator;

private:
    void destroyAttachments();

    // Construction steps, in the order the constructor runs them.
    void readShortcutSettingAndSubscribe();
    void lookUpParameters();
    void setUpKnobsFadersAndMeters();
    void setUpSwitchesAndPanels();
    void setUpInfoPanelButtons();
    void setUpExtrasPanelControls();
    void setUpSmallKnobs();
    void setUpHeader();
    void setUpOverlays();
    void showInitialBypassState();
    void checkSlotKeysOnOpen();
    void styleBarButtons();

    // Destruction on the message thread.
    void detachEverythingOnMessageThread();
    void releaseOwnedOffMessageThread();
    void forEachBarButton (const std::function<void (BarButton&)>& fn);

    // Refresh helpers
    void showBypassState (bool on);
    void readSlotKeysIntoCache();
    void baselineSlotIfMissing (int slot);
    void readSlotBaselineIntoCache (int slot);
    void postHoverRecheck();
    void startFlash (juce::Component& target, float alpha, int pulses);
    void startDimRun (int mode, int fadeInMs, int fadeOutMs, float peakAlpha, float startAlpha, float componentAlpha);
    std::optional<juce::Point<float>> mousePositionIfShown() const;

    // The background resampled once per size and device scale, so the many small
    // repaints (the meters') copy pixels instead of resampling the picture each time.
    juce::Image renderBackground (int width, int height) const;
    juce::Image backgroundAtSize;

    void followShowingState();

    // True until the constructor ends: opening the editor never re-baselines a slot.
    bool editorOpening = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BrelkTalveAudioProcessorEditor)
};
