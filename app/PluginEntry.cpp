#include "app/ShellPorts.h"
#include "editor/CreateEditor.h"
#include "processor/TavoBrumProcessor.h"

// The shell asks for exactly one processor; it owns what it gets. The
// processor shows the product's own window, whose MIDI menu reaches the
// shell's device settings through the hook the shell has handed in, if any.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    TavoBrumProcessor::editorMaker = [] (TavoBrumProcessor& processor)
    { return createTavoBrumEditor (processor, tavo::shell::openPorts); };
    return new TavoBrumProcessor();
}
