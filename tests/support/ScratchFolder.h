#pragma once

#include <juce_core/juce_core.h>

namespace tavo::test
{
// A fresh empty folder for one test, removed with everything in it (links
// are removed, not followed).
struct ScratchFolder
{
    juce::TemporaryFile holder;
    juce::File path = holder.getFile();
    ScratchFolder() { path.createDirectory(); }
    ~ScratchFolder() { path.deleteRecursively(); }
};

// A file planted for a cleaner of stale files: made old (two hours) or new,
// and whether the cleaner should take it.
struct PlantedFile
{
    const char* name;
    bool old;
    bool removed;
};

// Plants each file in `folder`; false when one could not be made.
template <size_t count>
bool plant (const juce::File& folder, const PlantedFile (&files)[count])
{
    const auto old = juce::Time::getCurrentTime() - juce::RelativeTime::hours (2);
    for (const auto& planted : files)
    {
        const auto file = folder.getChildFile (planted.name);
        if (! file.replaceWithText ("x") || (planted.old && ! file.setLastModificationTime (old)))
            return false;
    }
    return true;
}

// The names in a folder, sorted: files, and folders too when asked.
inline juce::StringArray namesIn (const juce::File& folder, int kinds = juce::File::findFiles)
{
    juce::StringArray names;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", kinds))
        names.add (entry.getFile().getFileName());
    names.sort (false);
    return names;
}
} // namespace tavo::test
