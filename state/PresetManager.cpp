/*
 * Finds, loads and saves presets for the parameter state. A load runs from the file through
 * bounded reading, guarded parsing, validation and sanitising on a private tree; after that the
 * lock is taken and the tree replaces the live state, with the applying flag raised during the
 * swap and the callbacks called around it. A save runs the other way, from the state to XML and
 * through a temporary file over the target. Construction creates the folders, refreshes the
 * factory presets and loads the default preset, so the callbacks can run before the constructor
 * returns.
 */
#include "state/PresetManager.h"

#include "state/FactoryPresets.h"
#include "state/PresetFileIO.h"
#include "state/SlotFormat.h"
#include "state/StateTree.h"
#include "state/StateValidation.h"
#include "state/XmlGuard.h"

namespace
{
// A preset is a root with one level of parameters; a little headroom costs nothing.
constexpr int maxPresetDepth = 8;

// Status 0 and unknown numbers share the empty message; the messages are literals, so the returned
// pointer stays valid.
const char* messageForStatus (int status)
{
    switch (status)
    {
    case 2:
        return "Failed to create preset parent directory.";
    case 3:
        return "Write access denied for preset target.";
    case 4:
        return "Failed to open temporary preset file.";
    case 5:
        return "Failed while writing temporary preset file.";
    case 6:
        return "Failed to replace preset target with temporary file.";
    case 7:
        return "Could not serialise preset state.";
    default:
        return "";
    }
}

// Checked text of a preset file, parsed; null when it is too big, too deep or not XML.
std::unique_ptr<juce::XmlElement> readPresetXml (const juce::File& file)
{
    juce::MemoryBlock content;
    // An oversized or non-regular file ends here. The bound of 1 << 20 bytes also lets the size
    // fit the int cast below.
    if (! talve::presets::readFileBounded (file, talve::presets::maxPresetFileBytes, content))
        return {};

    const auto text = juce::String::createStringFromData (content.getData(), (int) content.getSize());
    return talve::xml::parseGuarded (text, maxPresetDepth);
}
} // namespace

PresetSaveResult PresetSaveResult::withStatus (int status) { return { status, messageForStatus (status) }; }

//==============================================================================
PresetManager::PresetManager (juce::AudioProcessorValueTreeState& state, const juce::String& productName,
                              talve::state::ApplyingStateFlag* applyingStateFlag,
                              std::function<void (int)> suppressDirtyTrackingCallback,
                              std::function<void (const juce::String&)> presetLoadedCallback,
                              const juce::CriticalSection* slotOperationLock)
    : PresetManager (state, getDefaultPresetsRoot (productName), applyingStateFlag,
                     std::move (suppressDirtyTrackingCallback), std::move (presetLoadedCallback), slotOperationLock)
{
}

// operationLock is a reference, so a lock passed in must outlive this object. So must the state
// and the flag, which are kept as a reference and a pointer.
PresetManager::PresetManager (juce::AudioProcessorValueTreeState& state, const juce::File& presetsRootFolder,
                              talve::state::ApplyingStateFlag* applyingStateFlag,
                              std::function<void (int)> suppressDirtyTrackingCallback,
                              std::function<void (const juce::String&)> presetLoadedCallback,
                              const juce::CriticalSection* slotOperationLock)
    : apvts (state)
    , isApplyingState (applyingStateFlag)
    , presetsRoot (presetsRootFolder)
    , factoryFolder (presetsRootFolder.getChildFile ("Factory"))
    , userFolder (presetsRootFolder.getChildFile ("User"))
    , suppressDirtyTracking (std::move (suppressDirtyTrackingCallback))
    , presetLoaded (std::move (presetLoadedCallback))
    , operationLock (slotOperationLock != nullptr ? *slotOperationLock : unsharedLock)
{
    // Failures here only show as the flag; the plug-in starts regardless.
    for (const auto& folder : { presetsRoot, factoryFolder, userFolder })
        folder.createDirectory();

    // The load at the end may need files that this step and the next one write, so it has to stay
    // behind them.
    refreshDefaultPresetOnce();
    factoryPresetUpdateFailed = ! talve::presets::installFactoryPresets (presetsRoot, factoryFolder);

    const auto defaultFile = getFileForKey (talve::state::defaultPresetKey);
    if (defaultFile.existsAsFile())
        loadPresetFile (defaultFile);
}

juce::File PresetManager::getDefaultPresetsRoot (const juce::String& productName)
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("zuvrik")
        .getChildFile (productName)
        .getChildFile ("Presets");
}

void PresetManager::refreshDefaultPresetOnce()
{
    bool expected = false;
    // The exchange lets one caller through even when instances are built on several threads. The
    // flag goes up before the work, so a failure below is not tried again in this process.
    if (! defaultPresetRefreshed.compare_exchange_strong (expected, true))
        return;

    if (! factoryFolder.isDirectory() && ! factoryFolder.createDirectory().wasOk())
        return;

    const bool refreshed = talve::presets::refreshDefaultPresets (factoryFolder);
    const auto defaultFile = factoryFolder.getChildFile ("Default.zuv");

    // Without the embedded default, the defaults of the parameters stand in for it.
    if (! (refreshed && defaultFile.existsAsFile() && defaultFile.getSize() > 0))
        savePresetFile (defaultFile);
}

//==============================================================================
juce::File PresetManager::getFileForKey (const juce::String& key) const
{
    // " Lead.zuv " and "Lead" both become "Lead"; the second trim covers a space before the
    // extension.
    auto k = key.trim();
    if (k.endsWithIgnoreCase (".zuv"))
        k = k.upToLastOccurrenceOf (".zuv", false, false).trim();

    // JUCE takes a leading "/" or "~" as an absolute path, whatever folder it is asked for.
    if (k.startsWithChar ('/') || k.startsWithChar ('~'))
        return {};

    // Catches keys such as "../x", which resolve to a file above the root.
    const auto insideRoot = [this] (const juce::File& file)
    { return file.isAChildOf (presetsRoot) ? file : juce::File(); };

    // A key with a slash is relative to the root. A bare name is looked up in the User folder
    // first and falls back to the root, so a user file wins over a root file of the same name.
    if (k.containsChar ('/'))
        return insideRoot (presetsRoot.getChildFile (k + ".zuv"));

    const auto userFile = userFolder.getChildFile (k + ".zuv");
    if (userFile.existsAsFile() && userFile.isAChildOf (userFolder))
        return userFile;

    return insideRoot (presetsRoot.getChildFile (k + ".zuv"));
}

juce::String PresetManager::getKeyForFile (const juce::File& file) const
{
    if (! file.isAChildOf (presetsRoot))
        return file.getFileNameWithoutExtension();

    const auto rel = file.getRelativePathFrom (presetsRoot).upToLastOccurrenceOf (".zuv", false, false);

    // A relative path that begins with a dot or contains two dots is not used as a key;
    // User/a..b.zuv gives the bare name a..b.
    if (rel.startsWithChar ('.') || rel.contains (".."))
        return file.getFileNameWithoutExtension();

    return rel;
}

//==============================================================================
bool PresetManager::loadPresetFile (const juce::File& file)
{
    // An exception from parsing, from applying or from a callback reaches the caller as the same
    // false that a refused file gives.
    try
    {
        return loadCheckedPresetFile (file);
    }
    catch (...)
    {
        return false; // nothing may leave the plug-in; the applying flag is down again
    }
}

// The checks work on local data and can return without touching the live state; applyPreset is the
// one step that changes it.
bool PresetManager::loadCheckedPresetFile (const juce::File& file)
{
    if (file == juce::File() || ! file.existsAsFile())
        return false;

    const auto xml = readPresetXml (file);
    if (xml == nullptr || ! talve::state::validatePresetXml (*xml, apvts))
        return false;

    auto tree = juce::ValueTree::fromXml (*xml);
    // replaceState swaps the whole tree, so a root of another type must be refused before it gets
    // there.
    if (! tree.isValid() || tree.getType() != apvts.state.getType())
        return false;

    if (! talve::state::sanitiseParameterTree (tree, apvts, {}))
        return false;

    // savePresetFile strips these two as well; here it keeps a file that has them from bringing
    // them into the live state.
    tree.removeProperty ("isStateA", nullptr);
    tree.removeProperty ("presetName", nullptr);

    // Taken only now, so file reading and parsing do not hold up others who need the lock. It is
    // re-entrant, so a thread that already holds it can still load.
    const juce::ScopedLock operation (operationLock);
    applyPreset (tree, getKeyForFile (file));
    return true;
}

// The new values and the slot's new key and baseline arrive as one step.
void PresetManager::applyPreset (juce::ValueTree& tree, const juce::String& key)
{
    // Called before the swap because replaceState changes parameters, and their listeners may run
    // during it.
    if (suppressDirtyTracking)
        suppressDirtyTracking (60);

    applyKeepingBypass (tree);

    // The applying flag is down by now but operationLock is still held, so this callback must not
    // wait for another thread that needs the lock.
    if (presetLoaded)
        presetLoaded (key);
}

// The live bypass is read in real units, the form in which the tree stores values, and written
// into the new tree before the swap. replaceState then gives the bypass the value it already has.
void PresetManager::applyKeepingBypass (juce::ValueTree& tree)
{
    // Lowered on every way out: a flag left up would pass audio through unprocessed for good.
    struct ApplyingState
    {
        explicit ApplyingState (talve::state::ApplyingStateFlag* f) : flag (f)
        {
            if (flag != nullptr)
                flag->store (true);
        }
        ~ApplyingState()
        {
            if (flag != nullptr)
                flag->store (false);
        }
        talve::state::ApplyingStateFlag* flag;
    } applying { isApplyingState };

    // The bypass belongs to the plug-in, not to a preset.
    if (auto* bypass = apvts.getParameter ("bypassOn"))
        talve::state::setParamValue (tree, "bypassOn", (double) bypass->convertFrom0to1 (bypass->getValue()));

    apvts.replaceState (tree);
}

// The target's content is changed by the write alone, so statuses 2, 3 and 7 leave it as it was.
PresetSaveResult PresetManager::savePresetFile (const juce::File& requestedTarget)
{
    if (requestedTarget == juce::File())
        return PresetSaveResult::withStatus (3);

    // Saving over a linked preset writes the file the link points to; the link stays.
    const auto target = talve::presets::followLink (requestedTarget);

    const auto parent = target.getParentDirectory();
    if (! parent.isDirectory() && ! parent.createDirectory().wasOk())
        return PresetSaveResult::withStatus (2);

    // An existing file is judged by its own access, a new one by its folder's.
    if (! (target.existsAsFile() ? target : parent).hasWriteAccess())
        return PresetSaveResult::withStatus (3);

    auto state = talve::state::copyStateForWriting (apvts);
    state.removeProperty ("isStateA", nullptr);
    state.removeProperty ("presetName", nullptr);

    // An invalid tree gives no XML and ends with status 7 before the temporary file is opened.
    const auto xml = state.isValid() ? state.createXml() : nullptr;
    if (xml == nullptr)
        return PresetSaveResult::withStatus (7);

    using talve::presets::WriteOutcome;
    const auto outcome = talve::presets::writeThroughTemporary (target,
                                                                [&xml] (juce::OutputStream& out)
                                                                {
                                                                    xml->writeTo (out);
                                                                    // Stream errors do not show here:
                                                                    // writeThroughTemporary checks the stream's status
                                                                    // after flushing and reports writeFailed.
                                                                    return true;
                                                                });

    switch (outcome)
    {
    case WriteOutcome::written:
        return {};
    case WriteOutcome::openFailed:
        return PresetSaveResult::withStatus (4);
    case WriteOutcome::writeFailed:
        return PresetSaveResult::withStatus (5);
    case WriteOutcome::replaceFailed:
        return PresetSaveResult::withStatus (6);
    }

    // Reached by none of the four outcomes above; it gives the function a return value on every
    // path.
    return PresetSaveResult::withStatus (6);
}
