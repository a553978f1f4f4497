#pragma once

#include "processor/MidiMap.h"

#include <juce_audio_basics/juce_audio_basics.h>

namespace tavo
{
// Bytes of MIDI that the filter's scratch buffer holds without growing,
// reserved before the first block.
inline constexpr int midiScratchBytes = 8192;

// Whether one MIDI event passes the input filter: channel 0 is omni, and
// program changes are dropped while they are switched off.
bool passesMidiFilter (const juce::uint8* data, int numBytes, int channel, bool programChanges) noexcept;

// The block's events that pass the filter: `midi` itself when nothing is
// filtered, otherwise `scratch` refilled with the events that pass (within
// its reserve: it never grows, and an event beyond it is dropped).
const juce::MidiBuffer& filterMidi (const juce::MidiBuffer& midi, juce::MidiBuffer& scratch,
                                    int channel, bool programChanges) noexcept;

// Hands controller changes and program changes to the map, in order; events
// too short or with a status byte where a data byte belongs are skipped.
void readMidi (const juce::MidiBuffer& events, MidiMap& map) noexcept;
} // namespace tavo
