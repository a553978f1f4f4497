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
