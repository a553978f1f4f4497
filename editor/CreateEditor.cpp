#include "editor/TavoBrumEditor.h"

// Defined with the window so that the processor's layer never includes it.
juce::AudioProcessorEditor* TavoBrumProcessor::createEditor()
{
    return new TavoBrumEditor (*this);
}
