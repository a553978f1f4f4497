#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace tavo
{
// The one way a file from outside is read: only a regular file (after
// following links) is opened, without blocking, and at most maxBytes + 1
// bytes are read. A FIFO, a device, a folder named like a file, a missing
// file or one larger than maxBytes gives nothing, at once: a pipe with no
// writer would block the message thread for good and a device never ends.
std::optional<juce::MemoryBlock> readRegularFile (const juce::File& file, juce::int64 maxBytes);

// True when something is at the path, a dangling link included (a file the
// readers refuse is still there to be kept).
bool somethingIsAt (const juce::File& file);
} // namespace tavo
