#include "processor/TavoBrumProcessor.h"

#include "common/DataFolder.h"
#include "common/Finite.h"
#include "engine/ParamTable.h"
#include "common/SafeXml.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <locale>
#include <map>
#include <sstream>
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

// The framework's frame for XML plug-in state: "VC2!", length, text, zero.
constexpr juce::uint32 xmlStateMagic = 0x21324356;
constexpr int frameHeaderBytes = 8;

// HIELO and the VAIVÉN, TEMPO and MIX LOCK rows stay with the knobs, so a
// shore never stores them.
bool isStoredInShore (int index)
{
    return index != tavo::brum::param::freeze && index < tavo::brum::param::vaivenOn;
}

// The table row of a parameter ID, or -1.
int rowOfId (const juce::String& id)
{
    static const auto rows = []
    {
        std::map<juce::String, int> byId;
        for (int i = 0; i < tavo::brum::numParams; ++i)
            byId.emplace (tavo::brum::getParamSpec (i).id, i);
        return byId;
    }();

    const auto found = rows.find (id);
    return found == rows.end() ? -1 : found->second;
}

// Six significant digits in the C locale's general form (0.5, 7500, 12.3457,
// 1e-05), so the text reads the same on every machine. The float is widened
// first: the float nearest 0.3 is written "0.3" and reads back as itself.
juce::String shoreNumber (float value)
{
    std::ostringstream out;
    out.imbue (std::locale::classic());
    out.precision (6);
    out << static_cast<double> (value);
    return juce::String (out.str());
}

juce::String shoreValuesText (const ParamValues& values)
{
    juce::StringArray pairs;
    for (int i = 0; i < tavo::brum::numParams; ++i)
        if (isStoredInShore (i))
            pairs.add (tavo::brum::getParamSpec (i).id + "=" + shoreNumber (values[(size_t) i]));
    return pairs.joinIntoString (" ");
}

// Every parameter starts at its default; each "id=number" piece that names a
// row sets it, clamped into the row. A number that is not finite counts as
// missing.
ParamValues shoreValuesFromText (const juce::String& text)
{
    auto values = tavo::brum::getDefaultValues();

    for (const auto& piece : juce::StringArray::fromTokens (text, " ", {}))
    {
        const auto row = rowOfId (piece.upToFirstOccurrenceOf ("=", false, false));
        if (row < 0)
            continue;

        const auto& spec = tavo::brum::getParamSpec (row);
        const auto number = piece.containsChar ('=') ? piece.fromFirstOccurrenceOf ("=", false, false).getDoubleValue()
                                                      : 0.0;
        values[(size_t) row] = juce::jlimit (spec.min, spec.max, tavo::finiteOr (number, spec.def));
    }
    return values;
}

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
        child.setProperty (valuesKey, shoreValuesText (shore->values), nullptr);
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
                                                           shoreValuesFromText (child.getProperty (valuesKey).toString()) };
    }
    return shores;
}

// Removes every child of the type and returns the first one (invalid when
// there was none): a stale duplicate left in the tree would be saved again
// and could win on a later restore. One pass: a crafted state with hundreds
// of thousands of duplicates must not take one shift of the list per child.
juce::ValueTree takeChildren (juce::ValueTree& tree, const juce::Identifier& type)
{
    juce::ValueTree first;
    std::vector<juce::ValueTree> kept;
    for (const auto& child : tree)
    {
        if (! child.hasType (type))
            kept.push_back (child);
        else if (! first.isValid())
            first = child;
    }
    if (first.isValid())
    {
        tree.removeAllChildren (nullptr);
        for (auto& child : kept)
            tree.appendChild (child, nullptr);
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

// The XML text inside a state frame, or nothing when the frame is short, has
// another magic or an empty length, or its text is no UTF-8 XML we accept.
std::unique_ptr<juce::XmlElement> xmlFromStateFrame (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < frameHeaderBytes + 1)
        return nullptr;
    if (juce::ByteOrder::littleEndianInt (data) != xmlStateMagic)
        return nullptr;

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (length <= 0)
        return nullptr;

    const auto* text = static_cast<const char*> (data) + frameHeaderBytes;
    const auto available = (size_t) juce::jmin (length, sizeInBytes - frameHeaderBytes);
    const auto* end = static_cast<const char*> (std::memchr (text, 0, available));
    const auto count = end != nullptr ? (size_t) (end - text) : available;

    if (count > (size_t) tavo::maxXmlBytes || ! juce::CharPointer_UTF8::isValidString (text, (int) count))
        return nullptr;

    return tavo::parseXmlSafely (text, count);
}
} // namespace

juce::ValueTree TavoBrumProcessor::makeStateTree()
{
    auto tree = apvts.copyState();
    // A host may have written NaN or inf into a parameter: the copy holds the row's default.
    for (auto child : tree)
        if (const auto* parameter = apvts.getParameter (child.getProperty (idKey).toString()))
            if (child.hasProperty (valueKey) && ! std::isfinite ((double) child.getProperty (valueKey)))
                child.setProperty (valueKey, parameter->convertFrom0to1 (parameter->getDefaultValue()), nullptr);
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
    const auto xml = xmlFromStateFrame (data, sizeInBytes);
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

    presetName = tree.getProperty (presetNameKey, "INIT").toString();
    factoryIndex = juce::jlimit (0, juce::jmax (getNumPrograms(), 1) - 1, (int) tree.getProperty (factoryKey, 0));

    // The parameters follow their PARAM children, and the pad engine re-homes
    // on the redirected tree at its next tick.
    dropNonFiniteParameterValues (tree, apvts);
    apvts.replaceState (tree);
    endRandomSession();

    if (links.isValid())
        midiMap->fromTree (links, true);

    putShores (shoresFromTree (vaiven));
    undoManager.clearUndoHistory();
}

juce::File TavoBrumProcessor::getUserPresetFolder()
{
    return tavo::brum::getDataFolder().getChildFile ("Presets");
}

std::optional<tavo::brum::ParamValues> TavoBrumProcessor::filePresetValues (const juce::File& file) const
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

        const auto row = rowOfId (child->getStringAttribute (idKey.toString()));
        if (row >= 0)
            preset[(size_t) row] = tavo::finiteOr (child->getDoubleAttribute (valueKey.toString()),
                                                   tavo::brum::getParamSpec (row).def);
    }
    return preset;
}
