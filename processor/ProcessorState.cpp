#include "processor/TavoBrumProcessor.h"

#include "common/DataFolder.h"
#include "common/Finite.h"
#include "engine/ParamTable.h"
#include "common/SafeXml.h"
#include "common/StateFrame.h"
#include "processor/ShoreText.h"

#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace
{
using tavo::brum::ParamValues;

const juce::Identifier presetNameKey { "presetName" };
const juce::Identifier factoryKey { "factory" };
const juce::Identifier versionKey { "version" };
const juce::Identifier idKey { "id" };
const juce::Identifier valueKey { "value" };

const juce::Identifier midiMapType { "MIDI_MAP" };
const juce::Identifier midiSettingsType { "MIDI_SETTINGS" };
const juce::Identifier channelKey { "channel" };
const juce::Identifier programChangeKey { "programChange" };
const juce::Identifier thruKey { "thru" };
const juce::Identifier outChannelKey { "outChannel" };

const juce::Identifier vaivenType { "VAIVEN" };
const juce::Identifier shoreType { "SHORE" };
const juce::Identifier indexKey { "index" };
const juce::Identifier nameKey { "name" };
const juce::Identifier valuesKey { "values" };

const char* const stateVersion = "0.3.1";

juce::ValueTree shoresTree (const TavoBrumProcessor::Shores& shores)
{
    juce::ValueTree vaiven (vaivenType);
    for (int slot = 1; slot < (int) shores.size(); ++slot)
    {
        const auto& shore = shores[(size_t) slot];
        if (! shore.has_value())
            continue;

        juce::ValueTree child (shoreType);
        child.setProperty (indexKey, slot, nullptr);
        child.setProperty (nameKey, shore->name, nullptr);
        child.setProperty (valuesKey, tavo::vaiven::shoreValuesText (shore->values), nullptr);
        vaiven.appendChild (child, nullptr);
    }
    return vaiven;
}

// Slots 1..7 from the SHORE children; malformed children are skipped and a
// later child replaces an earlier one of the same slot.
TavoBrumProcessor::Shores shoresFromTree (const juce::ValueTree& vaiven)
{
    TavoBrumProcessor::Shores shores;
    for (const auto& child : vaiven)
    {
        const int slot = child.getProperty (indexKey, 0);
        if (! child.hasType (shoreType) || slot < 1 || slot >= (int) shores.size())
            continue;

        shores[(size_t) slot] = TavoBrumProcessor::Shore { child.getProperty (nameKey).toString(),
                                                           tavo::vaiven::shoreValuesFromText (child.getProperty (valuesKey).toString()) };
    }
    return shores;
}

// Removes every child of the type and returns the first one (invalid when
// there was none): a stale duplicate left in the tree would be saved again
// and could win on a later restore.
juce::ValueTree takeChildren (juce::ValueTree& tree, const juce::Identifier& type)
{
    juce::ValueTree first;
    for (int i = 0; i < tree.getNumChildren();)
    {
        auto child = tree.getChild (i);
        if (! child.hasType (type))
        {
            ++i;
            continue;
        }
        if (! first.isValid())
            first = child;
        tree.removeChild (i, nullptr);
    }
    return first;
}

// The framework hands each parameter the number of the child carrying its ID
// as it is, "nan" and "inf" included: such a value is dropped, and the
// parameter then takes its default.
void dropNonFiniteParameterValues (juce::ValueTree& tree, juce::AudioProcessorValueTreeState& apvts)
{
    for (auto child : tree)
    {
        if (! child.hasProperty (valueKey) || apvts.getParameter (child.getProperty (idKey).toString()) == nullptr)
            continue;

        const double value = child.getProperty (valueKey);
        if (std::isnan (tavo::finiteOr (value, std::numeric_limits<float>::quiet_NaN())))
            child.removeProperty (valueKey, nullptr);
    }
}

// The stored plain value of every parameter that the state names.
std::vector<std::pair<juce::String, float>> storedParameterValues (const juce::ValueTree& tree,
                                                                  juce::AudioProcessorValueTreeState& apvts)
{
    std::vector<std::pair<juce::String, float>> stored;
    for (const auto& child : tree)
    {
        const auto id = child.getProperty (idKey).toString();
        if (child.hasProperty (valueKey) && apvts.getParameter (id) != nullptr)
            stored.emplace_back (id, (float) child.getProperty (valueKey));
    }
    return stored;
}
} // namespace

juce::ValueTree TavoBrumProcessor::makeStateTree()
{
    auto tree = apvts.copyState();
    tree.setProperty (presetNameKey, presetName, nullptr);
    tree.setProperty (factoryKey, factoryIndex, nullptr);
    tree.setProperty (versionKey, stateVersion, nullptr);
    return tree;
}

void TavoBrumProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto tree = makeStateTree();
    tree.appendChild (midiMap->toTree(), nullptr);

    juce::ValueTree settings (midiSettingsType);
    settings.setProperty (channelKey, midiChannel.load(), nullptr);
    settings.setProperty (programChangeKey, midiProgramChange.load(), nullptr);
    settings.setProperty (thruKey, midiThru.load(), nullptr);
    settings.setProperty (outChannelKey, midiOutChannel.load(), nullptr);
    tree.appendChild (settings, nullptr);

    tree.appendChild (shoresTree (shores), nullptr);

    destData.reset();
    if (const auto xml = tree.createXml())
        copyXmlToBinary (*xml, destData);
}

void TavoBrumProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A blob of another kind would otherwise reset the MIDI settings, empty
    // the shores and clear the history: it changes nothing, like a broken one.
    // The root is compared exactly: the element's own test ignores case.
    const auto xml = tavo::xmlFromStateFrame (data, sizeInBytes);
    if (xml == nullptr || xml->getTagName() != apvts.state.getType().toString())
        return;

    auto tree = juce::ValueTree::fromXml (*xml);
    const auto links = takeChildren (tree, midiMapType);
    const auto settings = takeChildren (tree, midiSettingsType);
    const auto vaiven = takeChildren (tree, vaivenType);

    // Without a MIDI_SETTINGS child every setting takes its default.
    midiChannel.exchange (juce::jlimit (0, 16, (int) settings.getProperty (channelKey, 0)));
    midiProgramChange.exchange ((bool) settings.getProperty (programChangeKey, true));
    midiThru.exchange ((bool) settings.getProperty (thruKey, false));
    midiOutChannel.exchange (juce::jlimit (1, 16, (int) settings.getProperty (outChannelKey, 1)));

    // A program or action that MIDI queued before the restore would land after
    // it and change what was just restored.
    midiMap->pendingProgram.exchange (-1);
    midiMap->pendingAction.exchange (-1);
    randomRequested = false;

    presetName = tree.getProperty (presetNameKey, "INIT").toString();
    factoryIndex = juce::jlimit (0, juce::jmax (getNumPrograms(), 1) - 1, (int) tree.getProperty (factoryKey, 0));

    // The parameters follow their PARAM children, and the pad engine re-homes
    // on the redirected tree at its next tick.
    dropNonFiniteParameterValues (tree, apvts);
    const auto stored = storedParameterValues (tree, apvts);
    apvts.replaceState (tree);
    // The tree's flush on replacement takes whatever value each parameter
    // reached; each is landed on the stored value itself where one reaches it.
    for (const auto& [id, value] : stored)
    {
        apvts.state.getChildWithProperty (idKey, id).setProperty (valueKey, value, nullptr);
        landing.settle (id);
    }
    endRandomSession();

    if (links.isValid())
        midiMap->fromTree (links, true);

    putShores (shoresFromTree (vaiven));
    undoManager.clearUndoHistory();
    // Clearing keeps the name of the step open before; the next change would
    // revive it as the first step of the restored history.
    undoManager.beginNewTransaction();
}

juce::File TavoBrumProcessor::getUserPresetFolder()
{
    return tavo::brum::getDataFolder().getChildFile ("Presets");
}

std::optional<tavo::brum::ParamValues> TavoBrumProcessor::filePresetValues (const juce::File& file) const
{
    return filePresetValues (file, tavo::brum::getDefaultValues());
}

std::optional<tavo::brum::ParamValues> TavoBrumProcessor::filePresetValues (const juce::File& file,
                                                                            const tavo::brum::ParamValues& nonFinite) const
{
    const auto xml = tavo::readXmlSafely (file);
    if (xml == nullptr || xml->getTagName() != apvts.state.getType().toString())
        return std::nullopt;

    // Values are passed on unclamped: the parameters limit them when written.
    auto preset = tavo::brum::getDefaultValues();
    for (const auto* child : xml->getChildIterator())
    {
        if (! child->hasAttribute (idKey.toString()) || ! child->hasAttribute (valueKey.toString()))
            continue;

        const auto row = tavo::brum::findParamRow (child->getStringAttribute (idKey.toString()));
        if (row >= 0)
            preset[(size_t) row] = tavo::finiteOr (child->getDoubleAttribute (valueKey.toString()),
                                                   nonFinite[(size_t) row]);
    }
    return preset;
}
