#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

class TavoBrumProcessor;

// The processor's window; installed as TavoBrumProcessor::editorMaker.
juce::AudioProcessorEditor* createTavoBrumEditor (TavoBrumProcessor& processor);

// The same window with the hook that opens the standalone shell's audio and
// MIDI device settings, which only the standalone application has.
juce::AudioProcessorEditor* createTavoBrumEditor (TavoBrumProcessor& processor, std::function<void()> openPorts);
