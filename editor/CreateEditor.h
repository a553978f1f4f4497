#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

class TavoBrumProcessor;

// The processor's window; installed as TavoBrumProcessor::editorMaker.
juce::AudioProcessorEditor* createTavoBrumEditor (TavoBrumProcessor& processor);

// Opens the standalone shell's audio and MIDI device settings. Installed by
// the standalone application only; empty in a plug-in host and in tests.
extern std::function<void()> openStandalonePorts;
