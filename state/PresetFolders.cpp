/*
 * Collects preset files below a root while keeping links under control, and tests whether a path
 * really lies in a folder. PresetWalk takes folders from two queues; enter admits a folder by its
 * resolved path, and walk lists it, adding files to the result and subfolders to the queues. A
 * single entry budget is shared by the whole walk, so a PresetWalk object serves one run.
 */
#include "state/PresetFolders.h"

#include "state/PresetFileIO.h"

#include <deque>
#include <set>

namespace talve::presets
{
namespace
{
    struct PendingFolder
    {
        juce::File folder;
        int depth;
    };

    // Walks real folders first and linked folders after them, remembering each folder's
    // real path, so no folder is walked twice however the links run.
    class PresetWalk
    {
    public:
        PresetWalk (const juce::Array<juce::File>& allowedAreas, PresetWalkLimits walkLimits) : limits (walkLimits)
        {
            for (const auto& area : allowedAreas)
                if (const auto real = realPathOf (area); real != juce::File())
                    areas.add (real);
        }

        juce::Array<juce::File> run (const juce::File& root)
        {
            plain.push_back ({ root, 0 });

            while (entriesLeft > 0 && (! plain.empty() || ! linked.empty()))
            {
                // Chosen afresh each round, so real folders found under a linked one are walked
                // before the next link.
                auto& queue = plain.empty() ? linked : plain;
                const auto next = queue.front();
                queue.pop_front();

                if (enter (next.folder))
                    walk (next);
            }

            return found;
        }

    private:
        PresetWalkLimits limits;
        juce::Array<juce::File> areas;
        std::set<juce::String> walked;
        std::deque<PendingFolder> plain, linked;
        juce::Array<juce::File> found;
        // Needs limits declared above it, because members are initialised in declaration order.
        int entriesLeft = limits.maxEntries;

        bool insideAreas (const juce::File& real) const
        {
            for (const auto& area : areas)
                if (real == area || real.isAChildOf (area))
                    return true;
            return false;
        }

        bool enter (const juce::File& folder)
        {
            const auto real = realPathOf (folder);
            // The insert comes last, so a refused folder is not recorded; it reports false for a
            // path already walked.
            return real != juce::File() && insideAreas (real) && walked.insert (real.getFullPathName()).second;
        }

        void walk (const PendingFolder& current)
        {
            for (const auto& entry : juce::RangedDirectoryIterator (current.folder, false, "*",
                                                                    juce::File::findFilesAndDirectories))
            {
                // With maxEntries 2, the second entry leaves 0 and is still handled, and the third
                // makes it -1 and stops; files found so far are kept.
                if (--entriesLeft < 0)
                    return;

                const auto& file = entry.getFile();

                if (! entry.isDirectory())
                {
                    if (file.getFileName().endsWithIgnoreCase (".zuv"))
                        found.add (file);
                }
                else if (current.depth < limits.maxDepth)
                {
                    (file.isSymbolicLink() ? linked : plain).push_back ({ file, current.depth + 1 });
                }
            }
        }
    };
} // namespace

juce::Array<juce::File> findPresetFiles (const juce::File& root, const juce::Array<juce::File>& alsoInside,
                                         PresetWalkLimits limits)
{
    if (! root.isDirectory())
        return {};

    auto areas = alsoInside;
    // enter tests the root like any other folder, so the root has to be among the areas itself.
    areas.insert (0, root);
    return PresetWalk (areas, limits).run (root);
}

bool liesReallyInside (const juce::File& file, const juce::File& folder)
{
    const auto realFolder = realPathOf (folder);
    if (realFolder == juce::File() || file == juce::File())
        return false;

    // The nearest folder above file that exists, resolved; the missing rest is kept as it is.
    auto existing = file.getParentDirectory();
    auto rest = file.getFileName();

    while (! existing.exists())
    {
        // exists follows links, so a link seen here is dangling. A folder equal to its own parent
        // is the top, where the loop would otherwise never end.
        if (existing.isSymbolicLink() || existing == existing.getParentDirectory())
            return false;

        // For User/New/a.zuv with New missing, rest grows from a.zuv to New/a.zuv and existing
        // becomes User.
        rest = existing.getFileName() + "/" + rest;
        existing = existing.getParentDirectory();
    }

    // Joined by hand: getChildFile would take a name starting with "~" for the home folder.
    const auto realParent = realPathOf (existing);
    return realParent != juce::File()
           && juce::File (realParent.getFullPathName() + "/" + rest).isAChildOf (realFolder);
}
} // namespace talve::presets
