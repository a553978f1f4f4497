#pragma once

// Stand-ins for window components that are built elsewhere and do not exist
// yet: each has only the members the editor touches, does nothing and paints
// nothing. TavoBrumEditor names them through its aliases (CloudView);
// swapping in a real class is a change of one alias and one include.

#include "engine/EngineView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

class TavoBrumProcessor;

namespace tavo::placeholder
{
// Stands in for tavo::brum::ui::CloudView.
class CloudView : public juce::Component
{
public:
    explicit CloudView (TavoBrumProcessor& owner) : processor (owner) { setOpaque (false); }

    std::function<juce::String()> caption;
    // The animation step; nothing moves yet.
    void advance (float) {}

    TavoBrumProcessor& processor;
    tavo::brum::EngineView view;
    juce::uint32 lastTickMs = 0;
};

} // namespace tavo::placeholder
