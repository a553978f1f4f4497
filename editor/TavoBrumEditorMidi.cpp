// The MIDI key's menu: every learned link, forget all, a waiting learn called
// off, and the MIDI settings that travel with the state.
#include "editor/TavoBrumEditor.h"

#include "editor/CreateEditor.h"

namespace
{
enum MidiLinksIds
{
    // Shared by the rows that only inform. Each of them is added disabled, so it can't be picked,
    // and answerMidiLinks has no branch for this id.
    infoId = -1,
    forgetAllId = 1,
    cancelLearnId = 2,
    // The channel is coded in the id as omniId + n, with n = 0 for omni. Ids 1000 to 1016 are
    // therefore taken, and another entry must stay outside them or it would be answered as a
    // channel.
    omniId = 1000, // 1001 .. 1016: one channel
    programChangeId = 1020,
    portsId = 1041,
    hostPortsId = 1063
};

// Caps the link rows, and the rest are summed up in one line: 50 links give 48 rows and "... and 2
// more".
constexpr int maxLinkRows = 48;
} // namespace

juce::PopupMenu TavoBrumEditor::buildMidiLinks() const
{
    const auto& map = *proc.midiMap;
    // One list feeds the rows, the overflow count and the enabled state of "Forget all", so they
    // agree within one menu.
    const auto links = map.getLinks();

    juce::PopupMenu menu;
    menu.addSectionHeader ("Right-click any knob, switch or fader > MIDI LEARN");
    for (size_t i = 0; i < links.size() && i < (size_t) maxLinkRows; ++i)
        menu.addItem (infoId, "CC " + juce::String (links[i].cc) + "  ch " + juce::String (links[i].channel) + "   >   "
                                  + proc.describeMidiTarget (links[i].target),
                      false);
    if (links.size() > (size_t) maxLinkRows)
        menu.addItem (infoId, "... and " + juce::String ((int) links.size() - maxLinkRows) + " more", false);
    if (links.empty())
        menu.addItem (infoId, "Nothing learned yet", false);

    menu.addSeparator();
    menu.addItem (infoId, "PROGRAM CHANGE picks a factory preset", false);
    // A target of 0 or more means a learn is waiting; otherwise the cancel entry is left out.
    if (map.learnTarget.load() >= 0)
        menu.addItem (cancelLearnId, "CANCEL MIDI LEARN");
    menu.addItem (forgetAllId, "Forget all MIDI learn", ! links.empty());
    menu.addSeparator();

    menu.addSectionHeader ("MIDI SETTINGS  (kept with the project)");
    // Read once, so the ticked channel and the submenu's title can't disagree.
    const int channel = proc.midiChannel.load();
    juce::PopupMenu channels;
    channels.addItem (omniId, "OMNI  (every channel)", true, channel == 0);
    for (int n = 1; n <= 16; ++n)
        channels.addItem (omniId + n, "CHANNEL " + juce::String (n), true, channel == n);
    menu.addSubMenu ("LISTENS ON:  " + (channel == 0 ? juce::String ("OMNI") : juce::String (channel)), channels);
    menu.addItem (programChangeId, "PROGRAM CHANGE PICKS PRESETS", true, proc.midiProgramChange.load());

    if (openPorts)
        menu.addItem (portsId, "PORTS ...  (the standalone's audio and MIDI devices)");
    else
        menu.addItem (hostPortsId, "PORTS: the host's (in a DAW or CANALO, the host routes MIDI)", false);
    return menu;
}

void TavoBrumEditor::showMidiLinks()
{
    // The call returns before anything is picked; the choice arrives later through the callback.
    buildMidiLinks().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&midiKey), midiLinksAnswerer());
}

std::function<void (int)> TavoBrumEditor::midiLinksAnswerer()
{
    // The menu can outlive the editor, so the callback holds a SafePointer, which turns null when
    // the editor is deleted. Id 0 means the menu was dismissed without a choice.
    return [safe = juce::Component::SafePointer<TavoBrumEditor> (this)] (int id)
    {
        if (id == 0 || safe == nullptr)
            return;
        safe->answerMidiLinks (id);
    };
}

void TavoBrumEditor::answerMidiLinks (int id)
{
    auto& map = *proc.midiMap;
    // Reads the settings back from the processor, so it has to be called after the new value is
    // stored.
    const auto settingsStatus = [this]
    {
        const int channel = proc.midiChannel.load();
        say ("MIDI  |  CHANNEL " + (channel == 0 ? juce::String ("OMNI") : juce::String (channel))
             + "  |  PROGRAM CHANGE " + (proc.midiProgramChange.load() ? "ON" : "OFF"));
    };

    if (id == forgetAllId)
    {
        // What could not be written is not called forgotten for good.
        const auto saved = map.forgetAll();
        say (juce::String ("MIDI LEARN  |  ALL LINKS FORGOTTEN") + (saved ? "" : tavo::midiNotSavedText));
    }
    else if (id == cancelLearnId)
    {
        map.cancelLearn();
        say ("MIDI LEARN  |  CANCELLED");
    }
    else if (id >= omniId && id <= omniId + 16)
    {
        // Undoes the id coding: 1005 stores channel 5, and 1000 stores 0 for omni.
        proc.midiChannel.exchange (id - omniId);
        settingsStatus();
    }
    else if (id == programChangeId)
    {
        // Flips the value held now, which may differ from the tick drawn when the menu was built.
        proc.midiProgramChange.exchange (! proc.midiProgramChange.load());
        settingsStatus();
    }
    else if (id == portsId)
    {
        if (openPorts)
            openPorts();
        say ("MIDI  |  PORTS");
    }
}
