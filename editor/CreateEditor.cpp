/*
 * Makes the editor and fits it to the screen through the framework's base type, so callers need
 * not include the editor's own class.
 */
#include "editor/CreateEditor.h"

#include "editor/TavoBrumEditor.h"

juce::AudioProcessorEditor* createTavoBrumEditor (TavoBrumProcessor& processor)
{
    return new TavoBrumEditor (processor);
}

juce::AudioProcessorEditor* createTavoBrumEditor (TavoBrumProcessor& processor, std::function<void()> openPorts)
{
    return new TavoBrumEditor (processor, std::move (openPorts));
}

void fitEditorToScreen (juce::AudioProcessorEditor& editor)
{
    // An editor of another class is left as it is.
    if (auto* ours = dynamic_cast<TavoBrumEditor*> (&editor))
        ours->fitToScreen();
}
