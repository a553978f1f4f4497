#include "ui/midi/MidiMenus.h"

namespace tavo::brum::ui
{
namespace
{
constexpr int learnItem = 1;
constexpr int forgetItem = 2;
constexpr int cancelItem = 3;
constexpr int firstListItem = 100;

const juce::String learnHint ("  -  then move a knob or fader on your controller");

juce::String linkText (const tavo::MidiMap::Link& link)
{
    return "  (CC " + juce::String (link.cc) + ", channel " + juce::String (link.channel) + ")";
}

bool learnWaiting (const TavoBrumProcessor& processor)
{
    return processor.midiMap->learnTarget.load() >= 0;
}

void tell (const StatusWriter& say, const juce::String& text)
{
    if (say)
        say (text);
}

void startLearn (TavoBrumProcessor& processor, int target, const StatusWriter& say)
{
    processor.midiMap->startLearn (target);
    tell (say, "MIDI LEARN  |  " + processor.describeMidiTarget (target) + "  |  MOVE A KNOB OR FADER ON YOUR CONTROLLER");
}

void forget (TavoBrumProcessor& processor, int target, const StatusWriter& say)
{
    processor.midiMap->forget (target);
    tell (say, "MIDI  |  " + processor.describeMidiTarget (target) + "  |  FORGOTTEN");
}

void cancelLearn (TavoBrumProcessor& processor, const StatusWriter& say)
{
    processor.midiMap->cancelLearn();
    tell (say, "MIDI LEARN  |  CANCELLED");
}

// Shows `menu` on `attachTo` and hands a chosen item to `answer`, unless the
// component (and with it, perhaps, the processor) is gone by then.
void showAttached (juce::PopupMenu menu, juce::Component* attachTo, std::function<void (int)> answer)
{
    juce::Component::SafePointer<juce::Component> owner (attachTo);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (attachTo),
                        [owner, answer = std::move (answer)] (int result)
                        {
                            if (result != 0 && owner != nullptr)
                                answer (result);
                        });
}
} // namespace

juce::PopupMenu buildMidiMenu (TavoBrumProcessor& processor, int target)
{
    juce::PopupMenu menu;
    menu.addSectionHeader (processor.describeMidiTarget (target) + "  |  MIDI");
    menu.addItem (learnItem, "MIDI LEARN" + learnHint);
    if (const auto link = processor.midiMap->linkFor (target))
        menu.addItem (forgetItem, "FORGET MIDI" + linkText (*link));
    if (learnWaiting (processor))
        menu.addItem (cancelItem, "CANCEL MIDI LEARN");
    return menu;
}

void answerMidiMenu (TavoBrumProcessor& processor, int target, int result, const StatusWriter& say)
{
    switch (result)
    {
        case learnItem:  startLearn (processor, target, say); break;
        case forgetItem: forget (processor, target, say); break;
        case cancelItem: cancelLearn (processor, say); break;
        default: break;
    }
}

juce::PopupMenu buildMidiMenuFor (TavoBrumProcessor& processor, const std::vector<int>& targets,
                                  const juce::String& title)
{
    juce::PopupMenu menu;
    menu.addSectionHeader (title + "  |  MIDI");
    for (size_t i = 0; i < targets.size(); ++i)
    {
        const auto name = processor.describeMidiTarget (targets[i]);
        menu.addItem (firstListItem + 2 * (int) i, "MIDI LEARN " + name + learnHint);
        if (const auto link = processor.midiMap->linkFor (targets[i]))
            menu.addItem (firstListItem + 2 * (int) i + 1, "FORGET MIDI " + name + linkText (*link));
    }
    if (learnWaiting (processor))
        menu.addItem (cancelItem, "CANCEL MIDI LEARN");
    return menu;
}

void answerMidiMenuFor (TavoBrumProcessor& processor, const std::vector<int>& targets, int result,
                        const StatusWriter& say)
{
    if (result == cancelItem)
        return cancelLearn (processor, say);
    if (result < firstListItem)
        return;
    const auto i = (size_t) ((result - firstListItem) / 2);
    if (i >= targets.size())
        return;
    if ((result - firstListItem) % 2 == 0)
        startLearn (processor, targets[i], say);
    else
        forget (processor, targets[i], say);
}

void showMidiMenu (TavoBrumProcessor& processor, int target, juce::Component* attachTo, StatusWriter say)
{
    showAttached (buildMidiMenu (processor, target), attachTo,
                  [&processor, target, say = std::move (say)] (int result)
                  { answerMidiMenu (processor, target, result, say); });
}

void showMidiMenuFor (TavoBrumProcessor& processor, std::vector<int> targets, const juce::String& title,
                      juce::Component* attachTo, StatusWriter say)
{
    auto menu = buildMidiMenuFor (processor, targets, title);
    showAttached (menu, attachTo,
                  [&processor, targets = std::move (targets), say = std::move (say)] (int result)
                  { answerMidiMenuFor (processor, targets, result, say); });
}
} // namespace tavo::brum::ui
