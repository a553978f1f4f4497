#include "editor/CreateEditor.h"

#include "editor/TavoBrumEditor.h"

juce::AudioProcessorEditor* createTavoBrumEditor (TavoBrumProcessor& processor)
{
    return new TavoBrumEditor (processor);
}

std::function<void()> openStandalonePorts;
