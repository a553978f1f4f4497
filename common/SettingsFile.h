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

// A refused file (not a regular file, too large, not well-formed, a DOCTYPE,
// too deep, a processing instruction, another root, too many keys) is never
// deleted: it is renamed beside itself to "<name>.unreadable-<date>-<time>"
// (a number added when that is taken). When it cannot be moved, readable is
// false and the caller keeps its settings in memory only.
SettingsCheck checkSettingsFile (const juce::File& file);

// The properties in the framework's settings layout (PROPERTIES, one VALUE
// per key with "name" and "val", a value that is XML as its child element),
// written through writeFileSafely: a full disk leaves the old file whole.
bool writeSettingsFile (const juce::File& file, const juce::StringPairArray& values);

// What the status line says about a moved file (the settings are then the defaults).
juce::String settingsMovedMessage (const juce::File& movedTo);
} // namespace tavo
