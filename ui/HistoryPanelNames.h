#pragma once

#include <juce_core/juce_core.h>

namespace tavo::brum::ui
{
// The HISTORY panel. Every undo step of the program is named by its static
// scheme: a label for people, the unit separator (U+001F) and the wall-clock
// time in milliseconds, so two steps with one label stay distinct.
//
// Only the naming scheme lives here, compiled without any window code so the
// processor can use it; the panel's window side (bases, members, painting)
// completes this class and is compiled in the UI layer.
class HistoryPanel
{
public:
    // The separator between a step's label and its time stamp.
    static constexpr juce::juce_wchar separator = 0x1f;

    // label + U+001F + juce::Time::currentTimeMillis() in decimal.
    // The label is taken as it is.
    static juce::String name (const juce::String& label);

    // The text before the first U+001F (the whole text when there is none),
    // or "CHANGE" when that text is empty.
    static juce::String labelOf (const juce::String& stepName);
};
} // namespace tavo::brum::ui
