/*
 * Loads, steps, saves and deletes presets for the editor and puts up the menu that offers them. A
 * preset is known by a key such as User/Lead, which the preset manager turns into a file;
 * cachedSlotKeys holds one key per slot and activeSlotIndex says which slot an action applies to.
 * Choosing, stepping, saving and moving on after a delete all end in loadPresetByName. The list is
 * scanned when first needed and again after a save or a delete. Dialog answers and delayed calls
 * come later, so they hold a SafePointer and look the editor up again before touching it.
 */
#include "ui/editor/BrelkTalveAudioProcessorEditor.h"

#include "state/PresetFileIO.h"
#include "state/PresetFolders.h"
#include "state/PresetManager.h"
#include "ui/dialogs/DialogFactory.h"
#include "ui/dialogs/PresetCalloutContent.h"
#include "ui/look/TransparentCalloutLookAndFeel.h"

// The preset list, the preset bar, the preset menu, saving and deleting.

using TalveEditor = BrelkTalveAudioProcessorEditor;

namespace
{
constexpr const char* loadFailedTitle = "Preset not loaded";
constexpr const char* loadFailedMessage = "We couldn't load this preset. Please try again.";
constexpr const char* deleteTitle = "Delete Preset";
constexpr int presetMenuWidth = 406;

void ignoreResult (int) {}

// Resolves keys through the editor's preset manager; empty without one.
PresetFileResolver resolverFor (PresetManager* manager)
{
    if (manager == nullptr)
        return nullptr;
    // Captures the raw pointer, so a resolver must not outlive the manager; the callers here build
    // one for a single call and hand it straight on.
    return [manager] (const juce::String& key)
    { return manager->getFileForKey (key); };
}

void showMessage (TalveEditor& editor, const juce::String& title, const juce::String& message)
{
    editor.showConfirmModal (title, message, "OK", {}, ignoreResult);
}

// One pulse over the preset name: 50 ms up to an alpha of 0.4, then 300 ms down. The whole run is
// set afresh, so a flash that is still going starts again from transparent.
void flashPresetName (TalveEditor& editor)
{
    auto& flash = editor.presetFlashOverlay;
    flash.setBounds (editor.presetNameButton.getBounds());
    // False leaves the keyboard focus where it is.
    flash.toFront (false);
    flash.mode = EphemeralOverlay::pulse;
    flash.fadeInMs = 50;
    flash.fadeOutMs = 300;
    flash.peakAlpha = 0.4f;
    flash.startAlpha = 0.0f;
    flash.elapsedSeconds = 0.0f;
    flash.fadingOut = 0;
    flash.pulsesLeft = 1;
    flash.setAlpha (0.0f);
    flash.setVisible (true);
    flash.startTimer (16);
}

// The bypass belongs to the session, never to a preset.
struct BypassKeeper
{
    // Snaps the normalised value to exactly 0 or 1, so 0.7 is remembered as 1. A missing parameter
    // is remembered as 0, and restore then does nothing.
    explicit BypassKeeper (juce::RangedAudioParameter* p) : param (p), saved (p != nullptr && p->getValue() > 0.5f ? 1.0f : 0.0f) {}

    // A value that already matches is left alone, which spares the host a needless notification.
    void restore() const
    {
        if (param != nullptr && ! juce::exactlyEqual (param->getValue(), saved))
            param->setValueNotifyingHost (saved);
    }

    juce::RangedAudioParameter* param;
    float saved;
};

//==============================================================================
void showSaveFailure (TalveEditor& editor, int status)
{
    // Takes the status numbers of both userPresetTarget and savePresetFile, so a refused name and
    // a failed write are reported the same way.
    const auto text = describeSaveFailure (status);
    showMessage (editor, text.title, text.message);
}

// Saving: steps 4 to 7 on a target resolved once, so the file asked about is the file written.
void savePresetAs (TalveEditor& editor, const juce::String& key, const juce::File& target)
{
    // Not checked here: the callers have ruled out a null manager before they get this far.
    auto* manager = editor.processorPresetManager;
    auto status = manager->savePresetFile (target).status;

    // A reported success counts only if a file with some content is really there; otherwise it
    // becomes a failure with status 6.
    if (status == 0 && ! (target.existsAsFile() && target.getSize() > 0))
        status = 6;

    if (status == 0)
    {
        // The scan has to come before the load. With the list still empty, refreshPresetDisplay,
        // which the load calls, would put the slot back on Default instead of the preset just
        // saved.
        editor.scanPresetList();
        editor.loadPresetByName (key);
        return;
    }

    showSaveFailure (editor, status);
}

// Where a save of a cleaned name goes: the file that is asked about and written, with
// a link at its place resolved once. Refused as a name when its file lies outside the
// user folder or its file name is too long for the file system; a link that leads out
// of the folder is refused as such (its target is never created).
struct SaveTarget
{
    // Meaningful only while status is 0; a refusal leaves it an empty File.
    juce::File file;
    int status = 0;
};

SaveTarget userPresetTarget (PresetManager& manager, const juce::String& name)
{
    // The tests below run on the file the key resolves to, not on the text of the name. isAChildOf
    // compares paths only, so links need the separate check further down. The length is counted in
    // UTF-8 bytes and includes the extension: ten letters é already take twenty.
    const auto file = manager.getFileForKey ("User/" + name);
    if (file.getFullPathName().isEmpty() || ! file.isAChildOf (manager.userFolder)
        || (int) file.getFileName().getNumBytesAsUTF8() > maxFileNameBytes)
        return { {}, refusedNameStatus };

    // Still a link after following: a dangling chain, which could lead anywhere.
    const auto target = talve::presets::followLink (file);
    // The followed target is tested rather than the link, because the target is what gets written.
    if (target.isSymbolicLink() || ! talve::presets::liesReallyInside (target, manager.userFolder))
        return { {}, linkLeadsOutStatus };

    return { target, 0 };
}

// The editor when a dialog was confirmed; otherwise null, after repainting a live editor.
TalveEditor* editorIfConfirmed (juce::Component::SafePointer<TalveEditor> safe, int result)
{
    // Only a result of 1 counts as a yes. Callers can stop on null without asking whether the
    // editor is gone or the user declined.
    auto* editor = safe.getComponent();
    if (editor != nullptr && result != 1)
    {
        editor->repaint();
        return nullptr;
    }
    return editor;
}

// Takes the answer of the name dialog through cleaning, resolving, refusing and, if the file
// exists, asking about an overwrite. The save then runs at once or from the callback of that
// question, with the same name and target either way.
void handleTypedPresetName (juce::Component::SafePointer<TalveEditor> safe, int result, const juce::String& typed)
{
    auto* editor = editorIfConfirmed (safe, result);
    if (editor == nullptr)
        return;

    // Everything below uses the cleaned name, so the key, the question and the file agree.
    const auto name = cleanPresetName (typed);
    auto* manager = editor->processorPresetManager;
    // Without a manager nothing can be resolved. An empty name is still reported then, with the
    // refused-name status, while a usable name ends quietly at the null check below.
    const auto resolved = (manager != nullptr && name.isNotEmpty()) ? userPresetTarget (*manager, name)
                                                                    : SaveTarget { {}, refusedNameStatus };

    if (name.isEmpty() || (manager != nullptr && resolved.status != 0))
    {
        showSaveFailure (*editor, resolved.status);
        editor->repaint();
        return;
    }

    if (manager == nullptr)
        return;

    const auto target = resolved.file;

    // Looks at the resolved target, so a link to an existing preset elsewhere in the user folder
    // raises the question too.
    if (target.existsAsFile())
    {
        editor->showConfirmModal ("Overwrite Preset", "\"" + name + "\" already exists. Overwrite it?", "OVERWRITE",
                                  "CANCEL",
                                  [safe, name, target] (int answer)
                                  {
                                      // The editor may close while the question is open, so both
                                      // it and its manager are checked again here; name and target
                                      // were captured by value.
                                      auto* e = safe.getComponent();
                                      if (e == nullptr)
                                          return;
                                      if (answer == 1 && e->processorPresetManager != nullptr)
                                          savePresetAs (*e, "User/" + name, target);
                                      e->repaint();
                                  });
        return;
    }

    savePresetAs (*editor, "User/" + name, target);
    editor->repaint();
}

//==============================================================================
enum class DeleteOutcome
{
    deleted,
    failed
};

// Works in three steps: nothing to remove, not allowed, then the delete itself. A file under the
// factory folder is refused even if the user folder encloses it as well.
DeleteOutcome deletePresetFile (PresetManager& manager, const juce::File& file)
{
    // Already gone counts as done.
    if (file.getFullPathName().isEmpty() || ! file.exists() || file.isDirectory())
        return DeleteOutcome::deleted;

    // A linked folder on the way must not carry the delete out of the user folder.
    if (file.isAChildOf (manager.factoryFolder) || ! file.isAChildOf (manager.userFolder)
        || ! talve::presets::liesReallyInside (file, manager.userFolder))
        return DeleteOutcome::failed;

    // Removes the file for good instead of moving it to the trash. A file that vanishes between
    // the checks and this call still counts as deleted.
    return file.deleteFile() ? DeleteOutcome::deleted : DeleteOutcome::failed;
}

// The answer to the delete question deletes exactly the preset the question named,
// whatever the slots did meanwhile.
void handleDeleteAnswer (juce::Component::SafePointer<TalveEditor> safe, int result, const juce::String& key,
                         const juce::File& file)
{
    auto* editor = editorIfConfirmed (safe, result);
    if (editor == nullptr)
        return;

    auto* manager = editor->processorPresetManager;
    // A missing manager is reported like a failed delete, so a confirmed question does not end in
    // silence.
    if (manager == nullptr || deletePresetFile (*manager, file) == DeleteOutcome::failed)
    {
        ZuvDialog::Factory::showConfirm (editor, deleteTitle, "We couldn't delete this preset. Please try again.", "OK",
                                         {}, ignoreResult);
        return;
    }

    // Scanned before a successor is chosen, so the deleted preset is no longer among the
    // candidates.
    editor->scanPresetList();

    // Only the slot that still shows the deleted preset moves on; another slot keeps its sound.
    if (editor->cachedSlotKeys[editor->activeSlotIndex] == key)
        editor->loadPresetByName (choosePresetAfterDelete (editor->presetList, resolverFor (manager)));

    editor->repaint();
}

//==============================================================================
void placePresetCallout (juce::Component::SafePointer<TalveEditor> safeEditor,
                         juce::Component::SafePointer<juce::CallOutBox> safeBox,
                         juce::WeakReference<juce::Component> safeContent, juce::Point<int> editorPoint)
{
    // Runs at launch and again from delayed calls, by which time the editor, the box or its
    // content may be gone; if one is missing, nothing is moved.
    auto* editor = safeEditor.getComponent();
    auto* box = safeBox.getComponent();
    auto* content = dynamic_cast<ZuvDialog::PresetCalloutContent*> (safeContent.get());
    if (editor == nullptr || box == nullptr || content == nullptr)
        return;

    auto* parent = box->getParentComponent();
    // editorPoint is in the editor's coordinates, but a component is positioned in those of its
    // parent, or of the screen when it has none.
    const auto point = parent != nullptr ? parent->getLocalPoint (editor, editorPoint) : editor->localPointToGlobal (editorPoint);
    box->setTopLeftPosition (point);
    // The content is told the same point, so the box and its content agree on where the menu is
    // pinned.
    content->pinnedPosition = point;
    content->hasPinnedPosition = true;
}
} // namespace

//==============================================================================
void BrelkTalveAudioProcessorEditor::scanPresetList()
{
    // Without a manager the list and its flag stay as they are, so a later call tries again.
    auto* manager = processorPresetManager;
    if (manager == nullptr)
        return;

    // If the root is not a folder, the folder that holds the file of the key Default is scanned
    // instead.
    auto root = manager->presetsRoot;
    if (! root.isDirectory())
        root = manager->getFileForKey ("Default").getParentDirectory();

    // The user and factory folders may be links of their own, to a synced folder say.
    presetList = scanPresetFolder (root, resolverFor (manager), { manager->factoryFolder, manager->userFolder });
    // Set even if nothing was found, so an empty folder is not scanned again on each refresh.
    presetListScanned = true;
}

juce::String BrelkTalveAudioProcessorEditor::getDefaultPresetKey()
{
    // The default is chosen from the list, so the list has to be filled first.
    if (! presetListScanned)
        scanPresetList();

    return chooseDefaultPresetKey (presetList, resolverFor (processorPresetManager));
}

// Loads a key into the active slot; an empty key stands for the default preset. The cached key,
// the processor's key and the baseline change only once the file has loaded, so after a failure
// the slot keeps its old key, which is how stepPreset notices one.
void BrelkTalveAudioProcessorEditor::loadPresetByName (const juce::String& name)
{
    auto* manager = processorPresetManager;
    if (manager == nullptr)
        return;

    auto key = name.trim();
    if (key.isEmpty())
        key = getDefaultPresetKey();

    const auto file = manager->getFileForKey (key);
    // Done before the load, so the menu is also gone when the failure message appears.
    dismissPresetCallouts();

    // Has to be read before loadPresetFile, which can change the parameter.
    const BypassKeeper bypass (audioProcessor->apvts.getParameter ("bypassOn"));
    // Fixed once, so the key, the processor's record and the baseline all go to the same slot.
    const auto slot = activeSlotIndex;

    if (! manager->loadPresetFile (file))
    {
        ZuvDialog::Factory::showConfirm (this, loadFailedTitle, loadFailedMessage, "OK", {}, ignoreResult);
        return;
    }

    cachedSlotKeys[slot] = key;
    audioProcessor->setSlotPreset (slot, key);
    // A load that worked ends any stepping past failed presets; the next step starts from this
    // key.
    presetStepAnchor = {};
    // Comes before rebaselineSlot, so the baseline is captured with the session's bypass back in
    // place.
    bypass.restore();

    refreshLimiterButton();
    refreshFilterAndPolarityButtons();
    refreshChannelModeButton();

    flashPresetName (*this);
    presetNameButton.animateHoverOut();

    // The loaded state becomes the slot's reference first; the display then reads the new changed
    // flag.
    rebaselineSlot (slot);
    refreshPresetDisplay();
    bringOverlaysToFront();
    audioProcessor->postHostStateChange();
}

void BrelkTalveAudioProcessorEditor::stepPreset (int delta)
{
    if (! presetListScanned)
        scanPresetList();

    if (processorPresetManager == nullptr)
        return;

    const auto order = presetsInMenuOrder (presetList);
    const auto slot = activeSlotIndex;
    // With A, B and C in order, the slot on A and B failing to load, a step of 1 tries B and
    // leaves an anchor of A and B for this slot. The next press starts from B and reaches C.
    const auto index = stepPresetIndex (order, presetStepAnchor.startKey (slot, cachedSlotKeys[slot]), delta);
    if (index < 0)
        return;

    const auto key = order[(size_t) index].key;
    // A successful load stores the key trimmed, hence the trimmed comparison that follows.
    loadPresetByName (key);

    // A preset that failed to load is stepped over, so the next press reaches the one after it.
    if (cachedSlotKeys[slot] != key.trim())
        presetStepAnchor = { slot, cachedSlotKeys[slot], key };
}

void BrelkTalveAudioProcessorEditor::togglePresetMenuViaMouse()
{
    if (editorClosing)
        return;

    const auto now = juce::Time::getMillisecondCounter();

    if (presetCallout != nullptr)
    {
        dismissPresetCallouts();
        // Opens a short gate after closing, so the click that closed the menu does not open it
        // again at once.
        presetMenuReopenAfterMs = now + presetMenuReopenGateMs;
        return;
    }

    if (presetMenuReopenBlocked (now, presetMenuReopenAfterMs))
        return;

    juce::Component::SafePointer<TalveEditor> safe (this);
    // The menu opens from a later message, not from within the mouse event. The conditions are
    // tested again there, because the editor, the menu or the gate may have changed in between.
    juce::MessageManager::callAsync (
        [safe]
        {
            auto* editor = safe.getComponent();
            if (editor == nullptr || editor->editorClosing || editor->presetCallout != nullptr
                || presetMenuReopenBlocked (juce::Time::getMillisecondCounter(), editor->presetMenuReopenAfterMs))
                return;

            editor->showPresetCalloutMenu();
        });
}

//==============================================================================
void BrelkTalveAudioProcessorEditor::showPresetCalloutMenu()
{
    if (editorClosing)
        return;

    if (! presetListScanned)
        scanPresetList();

    dismissStateContextMenu();

    const auto currentKey = cachedSlotKeys[activeSlotIndex];
    auto rows = buildPresetMenuRows (presetList, currentKey);
    // Measured now, because the rows are moved into the content just below.
    const auto height = presetMenuHeightForRows (rows, presetGroupExpanded);

    juce::Component::SafePointer<TalveEditor> safe (this);
    // The content gets a pointer to presetGroupExpanded, not a copy, so that member has to outlive
    // it. The flag after it is false for a factory preset, by the same test on which
    // confirmAndDeleteCurrent refuses to delete.
    auto content = std::make_unique<ZuvDialog::PresetCalloutContent> (
        std::move (rows), &presetGroupExpanded, ! isFactoryPresetKey (currentKey),
        [safe] (const juce::String& key)
        {
            if (auto* e = safe.getComponent())
                e->loadPresetByName (key);
        },
        [safe]
        {
            if (auto* e = safe.getComponent())
                e->doSavePreset();
        },
        [safe]
        {
            if (auto* e = safe.getComponent())
                e->confirmAndDeleteCurrent();
        },
        [safe]
        {
            // Only a row that acted closes the menu this way.
            if (auto* e = safe.getComponent())
            {
                e->menuClickShield.coverLastPress();
                e->dismissPresetCallouts();
            }
        });

    content->setWantsKeyboardFocus (true);
    content->scrollToCurrentOnResize = true; // taken by the first layout, not left for a later one
    content->setSize (presetMenuWidth, height);
    // Kept because the unique_ptr is empty once the box has taken the content over.
    auto* contentPtr = content.get();

    setMenuHoverLock (true);
    for (auto* button : { &prevPresetButton, &presetNameButton, &nextPresetButton })
        button->animateHoverIn();

    const auto prev = prevPresetButton.getBounds();
    const auto name = presetNameButton.getBounds();
    // With the previous button at x 120 and the name button ending at y 40, the menu's corner goes
    // to (40, 46) in the editor.
    const juce::Point<int> anchor (prev.getX() - 80, name.getBottom() + 6);

    // The box owns the content and deletes itself when dismissed, so it is referred to later only
    // through safe pointers.
    auto& box = juce::CallOutBox::launchAsynchronously (
        std::move (content), { prev.getX() - 80, name.getBottom(), presetMenuWidth, 1 }, this);
    box.setLookAndFeel (calloutLookAndFeel.get());
    box.setArrowSize (0.0f);
    // Lets the editor hear when the box is shown, hidden or deleted; componentBeingDeleted clears
    // presetCallout then.
    box.addComponentListener (this);
    box.setSize (presetMenuWidth, height);

    juce::Component::SafePointer<juce::CallOutBox> safeBox (&box);
    juce::WeakReference<juce::Component> safeContent (contentPtr);
    // A CallOutBox places itself around its target area; this moves it to the fixed anchor
    // instead.
    placePresetCallout (safe, safeBox, safeContent, anchor);
    contentPtr->applyHeightToMatchRows();

    // Placed again after 1 ms and 16 ms, so a move made by a later layout is undone.
    for (const auto delay : { 1, 16 })
        juce::Timer::callAfterDelay (delay, [safe, safeBox, safeContent, anchor]
                                     { placePresetCallout (safe, safeBox, safeContent, anchor); });

    box.setAlpha (0.0f);
    box.setVisible (true);
    // Start and end bounds are the same, so only the alpha changes, from 0 to 1 in 250 ms.
    juce::Desktop::getInstance().getAnimator().animateComponent (&box, box.getBounds(), 1.0f, 250, false, 1.0, 1.0);

    presetCallout = &box;
    bringOverlaysToFront();
}

//==============================================================================
void BrelkTalveAudioProcessorEditor::doSavePreset()
{
    if (! presetListScanned)
        scanPresetList();

    juce::Component::SafePointer<TalveEditor> safe (this);
    showPresetNameModal ("Save Preset", "Enter a name for the new preset", proposePresetName (cachedSlotKeys[activeSlotIndex]),
                         [safe] (int result, const juce::String& typed)
                         { handleTypedPresetName (safe, result, typed); });
}

// Closes open menus and asks for a name. onResult runs even if the editor has gone meanwhile, so
// it must guard itself, as the one from doSavePreset does. If the editor is already closing, it is
// not called at all.
void BrelkTalveAudioProcessorEditor::showPresetNameModal (const juce::String& title, const juce::String& message,
                                                          const juce::String& initialText,
                                                          std::function<void (int, const juce::String&)> onResult)
{
    if (editorClosing)
        return;

    dismissStateContextMenu();
    dismissPresetCallouts();

    juce::Component::SafePointer<TalveEditor> safe (this);
    ZuvDialog::Factory::showPresetNameDialog (this, title, message, initialText,
                                              [safe, onResult] (int result, const juce::String& text)
                                              {
                                                  if (onResult)
                                                      onResult (result, text);
                                                  if (auto* e = safe.getComponent())
                                                      e->repaint();
                                              });
}

// Saves at once under a name that is already known: no name dialog and no question about an
// existing file.
void BrelkTalveAudioProcessorEditor::savePresetWithName (const juce::String& name)
{
    auto* manager = processorPresetManager;
    if (manager == nullptr)
        return;

    const auto n = name.trim();
    // A name that starts with Factory/ in upper or lower case is refused, so factory/Lead does not
    // become the key User/factory/Lead.
    const auto target = (n.isEmpty() || n.startsWithIgnoreCase ("Factory/")) ? SaveTarget { {}, refusedNameStatus }
                                                                             : userPresetTarget (*manager, n);

    if (target.status != 0)
    {
        showSaveFailure (*this, target.status);
        return;
    }

    savePresetAs (*this, "User/" + n, target.file);
}

void BrelkTalveAudioProcessorEditor::confirmAndDeleteCurrent()
{
    if (! presetListScanned)
        scanPresetList();

    const auto key = cachedSlotKeys[activeSlotIndex];

    if (key.isEmpty())
    {
        showMessage (*this, deleteTitle, "No preset selected. Select a preset to delete.");
        return;
    }

    if (isFactoryPresetKey (key))
    {
        showMessage (*this, deleteTitle, "Factory presets cannot be deleted.");
        return;
    }

    auto* manager = processorPresetManager;
    // Without a manager the file is empty and does not exist, so the manager is not used for
    // shownKey; a yes then ends in the failure message.
    const auto file = manager != nullptr ? manager->getFileForKey (key) : juce::File();
    juce::Component::SafePointer<TalveEditor> safe (this);

    // The question names the preset of the file it deletes, which an old key such as
    // "User/Lead.zuv" (the file Lead.zuv) does not spell as that file's own key does.
    const auto shownKey = file.existsAsFile() ? manager->getKeyForFile (file) : key;

    const auto question = "Are you sure you want to permanently delete\n\"" + presetDisplayName (shownKey) + "\"?";
    // Passes on the slot's original key, not shownKey, because handleDeleteAnswer compares it with
    // the cached one.
    showConfirmModal (deleteTitle, question, "Delete", "Cancel", [safe, key, file] (int result)
                      { handleDeleteAnswer (safe, result, key, file); });
}
