#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class TavoBrumProcessor;

// The processor's window; installed as TavoBrumProcessor::editorMaker.
juce::AudioProcessorEditor* createTavoBrumEditor (TavoBrumProcessor& processor);
