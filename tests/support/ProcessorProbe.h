/*
 * Gives tests direct references to a processor's private members and a way into its private MIDI
 * step. The accessors hand back the member itself rather than a copy, so a test can change the
 * state between blocks as well as read it.
 */
#pragma once

#include "processor/TavoBrumProcessor.h"

#include <utility>

namespace tavo::test
{
// Reaches the private state of TavoBrumProcessor for tests; each accessor keeps the
// constness of the object it is given.
struct ProcessorProbe
{
    template <typename T> static auto& crossfade (T& owner) { return owner.crossfade; }
    template <typename T> static auto& engineB (T& owner) { return owner.engineB; }
    template <typename T> static auto& engineBRunning (T& owner) { return owner.engineBRunning; }
    template <typename T> static auto& midiOutChannel (T& owner) { return owner.midiOutChannel; }
    template <typename T> static auto& midiThru (T& owner) { return owner.midiThru; }
    template <typename T> static auto& sampleRate (T& owner) { return owner.sampleRate; }
    template <typename T> static auto& scratch (T& owner) { return owner.scratch; }
    template <typename T> static auto& values (T& owner) { return owner.values; }
    template <typename T> static auto& valuesB (T& owner) { return owner.valuesB; }
    // Arguments are forwarded with their value category, and decltype (auto) passes on exactly
    // what runMidi returns, a reference staying a reference.
    template <typename T, typename... Args> static decltype (auto) runMidi (T& owner, Args&&... args)
    {
        return owner.runMidi (std::forward<Args> (args)...);
    }
};
} // namespace tavo::test
