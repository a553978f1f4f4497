#pragma once

#include <juce_core/juce_core.h>

namespace tavo
{
// Writes the whole text to a temporary file beside the target, flushes it to
// the disk, renames it over the target and flushes the folder, so neither a
// crash nor a full disk ever leaves half a file. Every write, the flush and
// the close are checked; on any failure the temporary file is removed and the
// old file stays as it was. A symbolic link is written through (the link
// stays, its target gets the text); an existing file keeps its permissions,
// and one its owner may not write is left alone. A name longer than 255
// bytes is refused before anything is written; the temporary name is cut to
// fit whatever the target's. Creates the parent folder when needed. True when
// the target now holds the text; otherwise `whyNot`, when given, says what
// failed in a few lower-case words ("the folder is not writable", "the name is
// not a regular file", "the disk is full", ...).
bool writeFileSafely (const juce::File& target, const juce::String& text, juce::String* whyNot = nullptr);

// Removes the temporary files a save killed halfway left in the folder (only
// names this writer makes, only ones older than a minute: a save running
// right now keeps its own). Given `onlyOf`, a file name, only that file's
// temporary files go, the framework's property file's among them: for a
// folder other programs share. Returns how many went.
int removeStaleTemporaryFiles (const juce::File& folder, const juce::String& onlyOf = {});
} // namespace tavo
