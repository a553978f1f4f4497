#pragma once

#include "processor/TavoBrumProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tavo::brum::ui
{
using StatusWriter = std::function<void (const juce::String&)>;

// The MIDI-learn menu of one target (a control's right-click): learn it,
// forget its links, or cancel a waiting learn. Shown asynchronously on
// `attachTo`; the answer does nothing once that component is gone.
void showMidiMenu (TavoBrumProcessor&, int target, juce::Component* attachTo, StatusWriter say);

// The same for a list of targets under one title (a module, the pad).
void showMidiMenuFor (TavoBrumProcessor&, std::vector<int> targets, const juce::String& title,
                      juce::Component* attachTo, StatusWriter say);

// What the two menus hold and how they answer, apart from showing them.
juce::PopupMenu buildMidiMenu (TavoBrumProcessor&, int target);
void answerMidiMenu (TavoBrumProcessor&, int target, int result, const StatusWriter& say);
juce::PopupMenu buildMidiMenuFor (TavoBrumProcessor&, const std::vector<int>& targets, const juce::String& title);
void answerMidiMenuFor (TavoBrumProcessor&, const std::vector<int>& targets, int result, const StatusWriter& say);
} // namespace tavo::brum::ui
