#include "processor/TavoBrumProcessor.h"

#include "common/DataFolder.h"
#include "common/Finite.h"
#include "common/NameCap.h"
#include "common/NumberText.h"
#include "engine/ParamTable.h"
#include "common/SafeXml.h"
#include "common/StateFrame.h"
#include "pad/PadKeys.h"
#include "processor/ShoreText.h"

#include <array>
#include <cmath>
#include <limits>
#include <tuple>
#include <unordered_set>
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

// A flag as the tree's own conversion reads it ("1", "true", "yes"), with the
// number read by code that is defined for any text.
bool flagAttribute (const juce::XmlElement& element, const juce::Identifier& name, bool fallback)
{
    if (! element.hasAttribute (name.toString()))
        return fallback;
    const auto text = element.getStringAttribute (name.toString()).trim();
    return tavo::readWholeNumber (text) != 0 || text.equalsIgnoreCase ("true") || text.equalsIgnoreCase ("yes");
}

int wholeAttribute (const juce::XmlElement& element, const juce::Identifier& name, int fallback, int low, int high)
{
    if (! element.hasAttribute (name.toString()))
        return juce::jlimit (low, high, fallback);
    return tavo::readWholeNumber (element.getStringAttribute (name.toString()), low, high);
}

// Slots 1..7 from the SHORE children; malformed children are skipped and a
// later child replaces an earlier one of the same slot (so only the last of
// each slot is read at all).
TavoBrumProcessor::Shores shoresFromXml (const juce::XmlElement* vaiven)
{
    TavoBrumProcessor::Shores shores;
    if (vaiven == nullptr)
        return shores;

    std::array<const juce::XmlElement*, std::tuple_size_v<TavoBrumProcessor::Shores>> last {};
    for (const auto* child : vaiven->getChildIterator())
    {
        const auto slot = tavo::readWholeNumber (child->getStringAttribute (indexKey.toString()));
        if (child->getTagName() == shoreType.toString() && slot >= 1 && slot < (juce::int64) shores.size())
            last[(size_t) slot] = child;
    }
    for (size_t slot = 1; slot < last.size(); ++slot)
        if (const auto* child = last[slot])
            shores[slot] = TavoBrumProcessor::Shore {
                tavo::cappedName (child->getStringAttribute (nameKey.toString())),
                tavo::vaiven::shoreValuesFromText (child->getStringAttribute (valuesKey.toString()))
            };
    return shores;
}

// The first child of the type, or none.
const juce::XmlElement* firstChild (const juce::XmlElement& root, const juce::Identifier& type)
{
    return root.getChildByName (type.toString());
}

// Whether the framework's own readers are defined for the text: no exponent
// and at most nine digits before the point (its integer reader negates the
// most negative int, its number reader overflows on a long exponent).
bool isPlainShortNumber (const juce::String& text)
{
    auto p = text.getCharPointer();
    if (*p == '-' || *p == '+')
        ++p;
    int whole = 0;
    for (; juce::CharacterFunctions::isDigit (*p); ++p)
        if (++whole > 9)
            return false;
    if (*p == '.')
        for (++p; juce::CharacterFunctions::isDigit (*p); ++p) {}
    return p.isEmpty();
}

// A PAD property as the pad reads it; properties the pad does not have are
// dropped. A number in a plain short form stays the text it was; any other
// text that reads as a number becomes that number, held within +-1e9
// (dropped when it is not finite, so the default holds), since the pad's
// conversions of it would not be defined; other text stays text, capped like
// a name: no setting of the pad is longer (a flag, a parameter ID, the
// template's name), and a megabyte-long one would be saved again into a
// settings file too large for the next start to read.
void putPadProperty (juce::ValueTree& pad, const juce::Identifier& name, const juce::String& text)
{
    const auto trimmed = text.trim();
    const bool numeric = trimmed.isNotEmpty() && trimmed.containsOnly ("0123456789+-.eE")
                         && (juce::CharacterFunctions::isDigit (trimmed[0]) || trimmed[0] == '-' || trimmed[0] == '+'
                             || trimmed[0] == '.');
    const bool plainAndShort = isPlainShortNumber (trimmed) && trimmed.length() <= tavo::maxNameLength;
    if (name == tavo::pad::padKeys().templateName || ! numeric || plainAndShort)
    {
        pad.setProperty (name, tavo::cappedName (text), nullptr);
        return;
    }
    const double number = tavo::readNumber (trimmed);
    if (std::isfinite (number))
        pad.setProperty (name, juce::jlimit (-1.0e9, 1.0e9, number), nullptr);
}

// The parameter tree a restore installs, built in one pass over the
// element's children: the root's own properties (each capped like the preset
// name: the save writes all three afresh), the first PARAM child of each
// parameter with its ID and its value as a number (none when the text is not
// a finite number: the parameter then takes its default), and the first PAD
// child's settings. Everything else is dropped here, so a state full of
// unknown children, attributes or duplicates costs one pass and is not saved
// again: what the next save writes stays small whatever was restored, and the
// shell's settings file holding it stays readable at the next start.
juce::ValueTree parameterTreeFromXml (const juce::XmlElement& root, juce::AudioProcessorValueTreeState& apvts)
{
    juce::ValueTree tree (apvts.state.getType());
    for (int i = 0; i < root.getNumAttributes(); ++i)
        for (const auto* key : { &presetNameKey, &factoryKey, &versionKey })
            if (root.getAttributeName (i) == key->toString())
                tree.setProperty (*key, tavo::cappedName (root.getAttributeValue (i)), nullptr);

    const juce::Identifier paramType ("PARAM");
    const juce::Identifier padType ("PAD");
    std::unordered_set<const juce::RangedAudioParameter*> seen;
    bool padSeen = false;
    for (const auto* child : root.getChildIterator())
    {
        if (child->getTagName() == paramType.toString())
        {
            const auto id = child->getStringAttribute (idKey.toString());
            const auto* parameter = apvts.getParameter (id);
            if (parameter == nullptr || ! seen.insert (parameter).second)
                continue;

            juce::ValueTree param (paramType);
            param.setProperty (idKey, id, nullptr);
            if (child->hasAttribute (valueKey.toString()))
            {
                const double value = tavo::readNumber (child->getStringAttribute (valueKey.toString()));
                if (! std::isnan (tavo::finiteOr (value, std::numeric_limits<float>::quiet_NaN())))
                    param.setProperty (valueKey, value, nullptr);
            }
            tree.appendChild (param, nullptr);
        }
        else if (child->getTagName() == padType.toString() && ! padSeen)
        {
            padSeen = true;
            juce::ValueTree pad (padType);
            for (int i = 0; i < child->getNumAttributes(); ++i)
                if (const auto* key = tavo::pad::padKeys().find (child->getAttributeName (i)))
                    putPadProperty (pad, *key, child->getAttributeValue (i));
            tree.appendChild (pad, nullptr);
        }
    }
    return tree;
}

// The MIDI map's child with its LINK children's properties only.
juce::ValueTree linksFromXml (const juce::XmlElement& links)
{
    juce::ValueTree tree (midiMapType);
    for (const auto* child : links.getChildWithTagNameIterator ("LINK"))
    {
        juce::ValueTree link ("LINK");
        for (int i = 0; i < child->getNumAttributes(); ++i)
            link.setProperty (child->getAttributeName (i), child->getAttributeValue (i), nullptr);
        tree.appendChild (link, nullptr);
    }
    return tree;
}

// The stored plain value of every parameter that the state names.
std::vector<std::pair<juce::String, float>> storedParameterValues (const juce::ValueTree& tree)
{
    std::vector<std::pair<juce::String, float>> stored;
    for (const auto& child : tree)
        if (child.hasProperty (valueKey))
            stored.emplace_back (child.getProperty (idKey).toString(), (float) (double) child.getProperty (valueKey));
    return stored;
}
} // namespace

TavoBrumProcessor::StateBeside TavoBrumProcessor::readStateBeside() const
{
    return { presetName,
             factoryIndex,
             { midiChannel.load(), midiProgramChange.load() ? 1 : 0, midiThru.load() ? 1 : 0, midiOutChannel.load() },
             midiMap->readSlots(),
             shores };
}

juce::ValueTree TavoBrumProcessor::makeStateBeside (const StateBeside& inputs) const
{
    juce::ValueTree beside (apvts.state.getType());
    beside.setProperty (presetNameKey, inputs.presetName, nullptr);
    beside.setProperty (factoryKey, inputs.factoryIndex, nullptr);
    beside.setProperty (versionKey, stateVersion, nullptr);

    beside.appendChild (midiMap->toTree (inputs.links), nullptr);

    const auto& [channel, programChange, thru, outChannel] = inputs.midiSettings;
    juce::ValueTree settings (midiSettingsType);
    settings.setProperty (channelKey, channel, nullptr);
    settings.setProperty (programChangeKey, programChange != 0, nullptr);
    settings.setProperty (thruKey, thru != 0, nullptr);
    settings.setProperty (outChannelKey, outChannel, nullptr);
    beside.appendChild (settings, nullptr);

    beside.appendChild (shoresTree (inputs.shores), nullptr);
    return beside;
}

juce::ValueTree TavoBrumProcessor::makeParameterState (const juce::ValueTree& beside)
{
    auto tree = apvts.copyState();
    // A host may have written NaN or inf into a parameter: the copy holds the row's default.
    for (auto child : tree)
        if (const auto* parameter = apvts.getParameter (child.getProperty (idKey).toString()))
            if (child.hasProperty (valueKey) && ! std::isfinite ((double) child.getProperty (valueKey)))
                child.setProperty (valueKey, parameter->convertFrom0to1 (parameter->getDefaultValue()), nullptr);
    // A property the tree already holds (a restored state's) keeps its place.
    for (int i = 0; i < beside.getNumProperties(); ++i)
    {
        const auto name = beside.getPropertyName (i);
        tree.setProperty (name, beside.getProperty (name), nullptr);
    }
    return tree;
}

juce::ValueTree TavoBrumProcessor::makeStateTree()
{
    return makeParameterState (makeStateBeside());
}

void TavoBrumProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // A host may save on a thread of its own (see the host entry points).
    if (tavo::brum::HostCalls::runsHere())
    {
        hostCalls.run ([this, &destData] { writeState (destData); });
        publishHostView (destData);
        return;
    }
    auto saved = std::make_shared<juce::MemoryBlock>();
    if (hostCalls.run ([this, saved] { writeState (*saved); publishHostView (*saved); }))
        destData = *saved;
    else
        destData = hostView.read()->state;
}

void TavoBrumProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A host may restore on a thread of its own (see the host entry points).
    if (tavo::brum::HostCalls::runsHere())
    {
        hostCalls.run ([this, data, sizeInBytes] { restoreState (data, sizeInBytes); });
        return;
    }
    // The host's bytes are its own again once this returns: the call keeps a copy.
    auto bytes = std::make_shared<juce::MemoryBlock>();
    if (data != nullptr && sizeInBytes > 0)
        bytes->append (data, (size_t) sizeInBytes);
    hostCalls.run ([this, bytes]
    {
        restoreState (bytes->getData(), (int) bytes->getSize());
        publishHostView ({});
    });
}

void TavoBrumProcessor::publishHostView (juce::MemoryBlock state)
{
    if (state.isEmpty())
        writeState (state);
    hostView.publish ({ std::move (state), factoryIndex });
}

void TavoBrumProcessor::writeState (juce::MemoryBlock& destData)
{
    const auto beside = makeStateBeside();
    auto tree = makeParameterState (beside);
    for (const auto& child : beside)
        tree.appendChild (child.createCopy(), nullptr);

    destData.reset();
    if (const auto xml = tree.createXml())
        copyXmlToBinary (*xml, destData);
}

void TavoBrumProcessor::restoreState (const void* data, int sizeInBytes)
{
    // A blob of another kind would otherwise reset the MIDI settings, empty
    // the shores and clear the history: it changes nothing, like a broken one.
    // The root is compared exactly: the element's own test ignores case.
    const auto xml = tavo::xmlFromStateFrame (data, sizeInBytes);
    if (xml == nullptr || xml->getTagName() != apvts.state.getType().toString())
        return;

    const auto* links = firstChild (*xml, midiMapType);
    const auto* settings = firstChild (*xml, midiSettingsType);
    const auto* vaiven = firstChild (*xml, vaivenType);
    auto tree = parameterTreeFromXml (*xml, apvts);

    // Without a MIDI_SETTINGS child every setting takes its default.
    const juce::XmlElement none ("NONE");
    const auto& midi = settings != nullptr ? *settings : none;
    midiChannel.exchange (wholeAttribute (midi, channelKey, 0, 0, 16));
    midiProgramChange.exchange (flagAttribute (midi, programChangeKey, true));
    midiThru.exchange (flagAttribute (midi, thruKey, false));
    midiOutChannel.exchange (wholeAttribute (midi, outChannelKey, 1, 1, 16));

    // A program or action that MIDI queued before the restore would land after
    // it and change what was just restored.
    midiMap->pendingProgram.exchange (-1);
    midiMap->pendingAction.exchange (-1);
    randomRequested = false;

    presetName = tree.getProperty (presetNameKey, "INIT").toString();
    factoryIndex = wholeAttribute (*xml, factoryKey, 0, 0, juce::jmax (getNumPrograms(), 1) - 1);

    // The parameters follow their PARAM children, and the pad engine re-homes
    // on the redirected tree at its next tick; a touch open now ends first, so
    // that letting go of the pad springs back nothing the state replaced.
    if (padEngine != nullptr)
        padEngine->endTouch();
    const auto stored = storedParameterValues (tree);
    apvts.replaceState (tree);
    // The tree's flush on replacement takes whatever value each parameter
    // reached; each is landed on the stored value itself where one reaches it.
    for (const auto& [id, value] : stored)
    {
        apvts.state.getChildWithProperty (idKey, id).setProperty (valueKey, value, nullptr);
        landing.settle (id);
    }
    endRandomSession();

    if (links != nullptr)
        midiMap->fromTree (linksFromXml (*links), true);

    putShores (shoresFromXml (vaiven));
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
            preset[(size_t) row] = tavo::finiteOr (tavo::readNumber (child->getStringAttribute (valueKey.toString())),
                                                   nonFinite[(size_t) row]);
    }
    return preset;
}
