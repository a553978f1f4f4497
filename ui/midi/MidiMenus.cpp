/*
 * Builds the MIDI menus for one target or a list of them, shows them without blocking and carries
 * out the chosen item. The item ids tie the halves together: the answering functions decode the
 * numbers that the building functions gave out, so the two must change together. The outcome goes
 * to the caller's Say function as a line of text.
 */
#include "ui/midi/MidiMenus.h"

namespace tavo::brum::ui
{
namespace
{
const char* const moveHint = "  -  then move a knob or fader on your controller";

juce::String linkText (const MidiMap::Link& link)
{
    return "(CC " + juce::String (link.cc) + ", channel " + juce::String (link.channel) + ")";
}

// A negative learnTarget means that no learn is waiting; both menus use this to decide whether to
// offer the cancel item.
bool learnWaiting (const TavoBrumProcessor& proc) { return proc.midiMap->learnTarget.load() >= 0; }

void tell (const Say& say, const juce::String& text)
{
    // Calling an empty std::function throws, so this test lets callers pass none when they have
    // nowhere to show the text.
    if (say)
        say (text);
}

void learn (TavoBrumProcessor& proc, int target, const juce::String& name, const Say& say)
{
    proc.midiMap->startLearn (target);
    tell (say, "MIDI LEARN  |  " + name + "  |  MOVE A KNOB OR FADER ON YOUR CONTROLLER");
}

void forget (TavoBrumProcessor& proc, int target, const juce::String& name, const Say& say)
{
    // The message says FORGOTTEN either way; a false result only adds the note that the change was
    // not saved.
    const bool saved = proc.midiMap->forget (target);
    tell (say, "MIDI  |  " + name + "  |  FORGOTTEN" + (saved ? "" : tavo::midiNotSavedText));
}

void cancel (TavoBrumProcessor& proc, const Say& say)
{
    proc.midiMap->cancelLearn();
    tell (say, "MIDI LEARN  |  CANCELLED");
}

// Answers arrive after the menu closes: nothing happens once the component
// the menu was attached to (and the window that owns the status line) is gone.
juce::PopupMenu::Options optionsAt (juce::Component* attachTo)
{
    return juce::PopupMenu::Options().withTargetComponent (attachTo);
}

// Wraps a menu's answer so that it runs only for a real choice and while the component is still
// there.
template <typename Answer>
std::function<void (int)> guarded (juce::Component* attachTo, Answer answer)
{
    // The flag is needed because a SafePointer is null both when there never was a component and
    // when it has been deleted. Only the second case must drop the answer.
    return [anchor = juce::Component::SafePointer<juce::Component> (attachTo), anchored = attachTo != nullptr,
            answer = std::move (answer)] (int id) {
        // JUCE reports 0 when a menu is dismissed without a choice.
        if (id == 0 || (anchored && anchor == nullptr))
            return;
        answer (id);
    };
}
} // namespace

namespace midimenu
{
juce::PopupMenu build (const TavoBrumProcessor& proc, int target)
{
    juce::PopupMenu menu;
    menu.addSectionHeader (proc.describeMidiTarget (target) + "  |  MIDI");
    menu.addItem (learnId, juce::String ("MIDI LEARN") + moveHint);
    // The link is looked up as the menu is built, so the forget item appears only for a target
    // that has one and can name its controller and channel.
    if (const auto link = proc.midiMap->linkFor (target))
        menu.addItem (forgetId, "FORGET MIDI  " + linkText (*link));
    if (learnWaiting (proc))
        menu.addItem (cancelId, "CANCEL MIDI LEARN");
    return menu;
}

void answer (TavoBrumProcessor& proc, int target, const juce::String& name, int id, const Say& say)
{
    if (id == learnId)
        learn (proc, target, name, say);
    else if (id == forgetId)
        forget (proc, target, name, say);
    else if (id == cancelId)
        cancel (proc, say);
}

juce::PopupMenu buildList (const TavoBrumProcessor& proc, const std::vector<int>& targets, const juce::String& title)
{
    juce::PopupMenu menu;
    menu.addSectionHeader (title + "  |  MIDI");
    for (size_t i = 0; i < targets.size(); ++i)
    {
        const auto name = proc.describeMidiTarget (targets[i]);
        // Each target owns two ids, even offsets for learn and odd for forget: the third one (i =
        // 2) gets firstListId + 4 and + 5. The odd id stays reserved when there is no link, so
        // later targets keep their numbers.
        const int id = firstListId + 2 * (int) i;
        menu.addItem (id, "MIDI LEARN " + name + moveHint);
        if (const auto link = proc.midiMap->linkFor (targets[i]))
            menu.addItem (id + 1, "FORGET MIDI " + name + "  " + linkText (*link));
    }
    if (learnWaiting (proc))
        menu.addItem (cancelId, "CANCEL MIDI LEARN");
    return menu;
}

void answerList (TavoBrumProcessor& proc, const std::vector<int>& targets, int id, const Say& say)
{
    // Cancel is tested before the list ids are decoded, because it belongs to no target.
    if (id == cancelId)
    {
        cancel (proc, say);
        return;
    }
    if (id < firstListId)
        return;

    // Halving the offset undoes the numbering of buildList: offsets 4 and 5 both give index 2, and
    // the remainder then tells learn from forget. This needs the same targets in the same order as
    // when the menu was built.
    const auto i = (size_t) ((id - firstListId) / 2);
    if (i >= targets.size())
        return;

    const auto name = proc.describeMidiTarget (targets[i]);
    if ((id - firstListId) % 2 == 0)
        learn (proc, targets[i], name, say);
    else
        forget (proc, targets[i], name, say);
}
} // namespace midimenu

void showMidiMenu (TavoBrumProcessor& proc, int target, juce::Component* attachTo, Say say)
{
    // The name is read once and kept for the answer, so the status line names the target as it was
    // when the menu opened.
    const auto name = proc.describeMidiTarget (target);
    midimenu::build (proc, target)
        .showMenuAsync (optionsAt (attachTo), guarded (attachTo, [&proc, target, name, say] (int id) {
                            midimenu::answer (proc, target, name, id, say);
                        }));
}

void showMidiMenuFor (TavoBrumProcessor& proc, std::vector<int> targets, const juce::String& title,
                      juce::Component* attachTo, Say say)
{
    // The menu is built before the targets are moved into the callback, which then holds its own
    // list for decoding the answer after this function has returned.
    auto menu = midimenu::buildList (proc, targets, title);
    menu.showMenuAsync (optionsAt (attachTo), guarded (attachTo, [&proc, targets = std::move (targets), say] (int id) {
                            midimenu::answerList (proc, targets, id, say);
                        }));
}
} // namespace tavo::brum::ui
