#pragma once

// Stand-ins for window components that are built elsewhere and do not exist
// yet: each has only the members the editor touches, does nothing and paints
// nothing. TavoBrumEditor names them through its aliases (RandomDock,
// PadPanel); swapping in a real class is a change of one alias and one include.

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tavo::placeholder
{
// Stands in for tavo::brum::ui::RandomDock.
class RandomDock : public juce::Component
{
public:
    void setOriginal (bool, bool) {}
    void roll() {}

    std::vector<juce::Component*> chips;
    std::vector<juce::Component*> quicks;
};

// Stands in for tavo::pad::Panel.
class PadPanel : public juce::Component
{
public:
    std::function<void (const juce::String&)> say;
    std::function<void (std::vector<int>, const juce::String&, juce::Component*)> learn;
};
} // namespace tavo::placeholder
