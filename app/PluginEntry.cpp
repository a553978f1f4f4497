#include "editor/CreateEditor.h"
#include "processor/TavoBrumProcessor.h"

// The shell asks for exactly one processor; it owns what it gets. The
// processor shows the product's own window.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    TavoBrumProcessor::editorMaker = createTavoBrumEditor;
    return new TavoBrumProcessor();
}
