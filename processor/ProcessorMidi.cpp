// MIDI: the learned map and the timer's MIDI work, which reports new links,
// picks presets for program changes and carries out the MIDI actions.
#include "processor/TavoBrumProcessor.h"

#include "engine/FactoryPresets.h"
#include "common/SafeFileWriter.h"
#include "common/SafeXml.h"
#include "pad/Engine.h"

namespace
{
// The preset list wraps both ways; an index from outside the list lands inside it too.
int wrapPreset (int index, int count)
{
    return count > 0 ? ((index % count) + count) % count : 0;
}
} // namespace

void TavoBrumProcessor::buildMidiMap()
{
    std::vector<juce::RangedAudioParameter*> targets (params.begin(), params.end());
    targets.insert (targets.end(), padEngine->axes.begin(), padEngine->axes.end());

    auto map = std::make_unique<tavo::MidiMap> (std::move (targets), "TAVO BRUM");
    // Saves killed halfway leave their temporary files beside the map and the templates.
    tavo::removeStaleTemporaryFiles (map->defaultFile().getParentDirectory());
    // Read only: a file that cannot be read leaves the map empty and stays as it is.
    if (const auto xml = tavo::readXmlSafely (map->defaultFile()))
        map->fromTree (juce::ValueTree::fromXml (*xml), false);
    midiMap = std::move (map);
}

void TavoBrumProcessor::runMidi()
{
    auto& map = *midiMap;
    const auto say = [this] (const juce::String& text)
    {
        if (onStatus)
            onStatus (text);
    };

    const int learned = map.lastLearned.exchange (0);
    juce::String learnedText;
    if (learned > 0)
    {
        const int slot = learned - 1;
        const int target = map.slots[(size_t) slot].load() - 1;
        const bool saved = map.saveDefault();
        learnedText = "MIDI  |  " + describeMidiTarget (target) + "  <  CC " + juce::String (slot % tavo::MidiMap::numControllers)
                      + ", CHANNEL " + juce::String (slot / tavo::MidiMap::numControllers + 1)
                      + (saved ? "" : tavo::midiNotSavedText);
    }
    // At most one program and one action per tick: the latest request of each.
    const int action = map.pendingAction.exchange (-1);
    const int program = map.pendingProgram.exchange (-1);
    if (learned > 0)
        say (learnedText);

    const int numPresets = (int) tavo::brum::getFactoryPresets().size();
    if (program >= 0 && program < numPresets)
    {
        loadFactoryPreset (program);
        say ("MIDI  |  PROGRAM " + juce::String (program) + "  |  " + presetName.toUpperCase());
    }

    switch (action)
    {
        case (int) tavo::MidiAction::Random:
            randomRequested = true; // the editor rolls, and reports
            break;

        case (int) tavo::MidiAction::NextPreset:
        case (int) tavo::MidiAction::PreviousPreset:
        {
            const int step = action == (int) tavo::MidiAction::NextPreset ? 1 : numPresets - 1;
            loadFactoryPreset (wrapPreset (factoryIndex + step, numPresets));
            say ("MIDI  |  " + presetName.toUpperCase());
            break;
        }

        case (int) tavo::MidiAction::Hielo:
            toggleFreeze();
            say (rawValues[tavo::brum::param::freeze]->load() > 0.5f ? "MIDI  |  HIELO  |  THE CLOUD HOLDS"
                                                                      : "MIDI  |  HIELO LET GO  |  THE CLOUD DECAYS");
            break;

        case (int) tavo::MidiAction::Tide:
        {
            auto* tide = params[tavo::brum::param::vaivenTide];
            auto* raw = rawValues[tavo::brum::param::vaivenTide];
            // A controller's action, not a step: the history lets it pass.
            const tavo::pad::GestureLedger::Motion motion (gestures);
            gestures.begin (*tide);
            tide->setValueNotifyingHost (raw->load() > 0.5f ? 0.0f : 1.0f);
            gestures.end (*tide);
            say (raw->load() > 0.5f ? "MIDI  |  TIDE ON" : "MIDI  |  TIDE OFF");
            break;
        }

        default:
            break; // none waiting, or an action this version does not know
    }
}

juce::String TavoBrumProcessor::describeMidiTarget (int target) const
{
    return tavo::MidiMap::describeTarget (target);
}
