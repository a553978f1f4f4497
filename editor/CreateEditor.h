#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

class TavoBrumProcessor;

// The processor's window; installed as TavoBrumProcessor::editorMaker.
juce::AudioProcessorEditor* createTavoBrumEditor (TavoBrumProcessor& processor);

// The same window with the hook that opens the standalone shell's audio and
// MIDI device settings, which only the standalone application has.
juce::AudioProcessorEditor* createTavoBrumEditor (TavoBrumProcessor& processor, std::function<void()> openPorts);

// Fits a window made here to the screen it opens on, once the standalone
// shell's window holds it: a size or place stored on a larger screen.
void fitEditorToScreen (juce::AudioProcessorEditor& editor);
