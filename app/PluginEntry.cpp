#include "processor/TavoBrumProcessor.h"

// The shell asks for exactly one processor; it owns what it gets.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TavoBrumProcessor();
}
