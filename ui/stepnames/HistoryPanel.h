#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tavo::brum::ui
{
// The HISTORY panel: lists the undo steps of the processor's undo manager and
// jumps to any of them.
//
// Every undo step of the program is named by the panel's static scheme: a
// label for people, the unit separator (U+001F) and the wall-clock time in
// milliseconds, so two steps with one label stay distinct. The two statics are
// compiled on their own (no window code) so the processor can use them; the
// panel's window side is compiled with the other views.
class HistoryPanel : public juce::Component,
                     public juce::ListBoxModel,
                     public juce::Timer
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
