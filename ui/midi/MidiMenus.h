#pragma once

#include "processor/TavoBrumProcessor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace tavo::brum::ui
{
// Posts a status-line text; an empty one stays silent.
using Say = std::function<void (const juce::String&)>;

// The MIDI menu of one target (a control's right-click): learn, forget its
// link, or call off a waiting learn. Shown asynchronously at attachTo.
void showMidiMenu (TavoBrumProcessor&, int target, juce::Component* attachTo, Say say);

// The MIDI menu of a list of targets under one title (a module, the pad).
void showMidiMenuFor (TavoBrumProcessor&, std::vector<int> targets, const juce::String& title,
                      juce::Component* attachTo, Say say);

// How each menu is built and answered, apart from showing it.
namespace midimenu
{
enum Ids
{
    learnId = 1,
    forgetId = 2,
    cancelId = 3,
    firstListId = 100 // 100 + 2i: learn target i; 101 + 2i: forget it
};

juce::PopupMenu build (const TavoBrumProcessor&, int target);
void answer (TavoBrumProcessor&, int target, const juce::String& name, int id, const Say& say);

juce::PopupMenu buildList (const TavoBrumProcessor&, const std::vector<int>& targets, const juce::String& title);
void answerList (TavoBrumProcessor&, const std::vector<int>& targets, int id, const Say& say);
} // namespace midimenu
} // namespace tavo::brum::ui
