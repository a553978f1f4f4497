#pragma once

#include <juce_core/juce_core.h>

namespace tavo
{
// Settings files (the editor's and the shell's) are read by the framework's
// property file, whose reader hangs, crashes or crawls on hostile files: each
// is checked here first. More keys than this are no file of ours (the
// framework adds each key with a search of all before it).
inline constexpr int maxSettingsKeys = 1000;

struct SettingsCheck
{
    // Nothing there, empty, or a plain PROPERTIES document within the safe
    // reader's caps: the framework may read it.
    bool readable = true;
    // Where a refused file now lies; none when nothing was moved.
    juce::File movedTo;
};

// Stale temporary files of the file's name beside it (a save killed halfway)
// are removed first; other files of the folder are left alone.
// A refused file (not a regular file, too large, not well-formed, a DOCTYPE,
// too deep, a processing instruction, another root, too many keys) is never
// deleted: it is renamed beside itself to "<name>.unreadable-<date>-<time>"
// (a number added when that is taken). When it cannot be moved, readable is
// false and the caller keeps its settings in memory only.
SettingsCheck checkSettingsFile (const juce::File& file);

// The properties in the framework's settings layout (PROPERTIES, one VALUE
// per key with "name" and "val", a value that is XML as its child element),
// written through writeFileSafely: a full disk leaves the old file whole, and
// `whyNot` says what failed.
bool writeSettingsFile (const juce::File& file, const juce::StringPairArray& values, juce::String* whyNot = nullptr);

// What the status line says about a moved file (the settings are then the defaults).
juce::String settingsMovedMessage (const juce::File& movedTo);

// What the status line and the terminal say about the check of `file`: the
// moved file's new name, or that a file that could not be moved is left
// alone and nothing is saved into it; empty when the file was read.
juce::String settingsCheckStatus (const juce::File& file, const SettingsCheck& check);
juce::String settingsCheckReport (const juce::File& file, const SettingsCheck& check);

// Writes one line, after the product's name, to the terminal it was started from.
void tellTerminal (const juce::String& text);
} // namespace tavo
