/*
 * Turns controller messages into parameter moves and pending actions through one flat table of
 * atomic slots, and keeps that table as XML. Learning takes two steps: a target is armed, then the
 * next valid controller message claims it for its own slot instead of being applied. Later
 * messages on that slot look up the target and either set a parameter at once or leave an action
 * number in a cell to be collected. Saving and loading go through a value tree, in which
 * parameters are named by ID and actions by number, so table positions never reach the file.
 */
#include "processor/MidiMap.h"

#include "common/DataFolder.h"
#include "common/NumberText.h"
#include "common/SafeFileWriter.h"
#include "common/SafeXml.h"
#include "engine/ParamTable.h"
#include "pad/Engine.h"

#include <limits>

namespace tavo
{
namespace
{
const juce::Identifier mapType ("MIDI_MAP");
const juce::Identifier linkType ("LINK");
const juce::Identifier channelId ("channel");
const juce::Identifier ccId ("cc");
const juce::Identifier paramId ("param");
const juce::Identifier actionId ("action");

// Indexed by action number, so the order has to follow the MidiAction enumerators.
constexpr const char* actionNames[numMidiActions] = { "RANDOM", "NEXT PRESET", "PREVIOUS PRESET", "HIELO", "TIDE" };

// The largest action number whose slot value (action + kActionBase + 1)
// still fits an int.
constexpr juce::int64 maxActionNumber = (juce::int64) std::numeric_limits<int>::max() - MidiMap::kActionBase - 1;

// An attribute read as a whole number and clamped; the fallback when missing.
int clampedAttribute (const juce::ValueTree& child, const juce::Identifier& name, int fallback, int low, int high)
{
    if (! child.hasProperty (name))
        return juce::jlimit (low, high, fallback);
    return tavo::readWholeNumber (child.getProperty (name).toString(), low, high);
}

// The action attribute counts only as plain decimal digits within
// 0..maxActionNumber; anything else names no action.
std::optional<int> actionNumber (const juce::var& attribute)
{
    // Ten digits are enough for the largest number accepted, 2147383646: adding 100000 and 1 gives
    // 2147483647, the top of an int. The later range check turns away ten-digit numbers above
    // that.
    const auto text = attribute.toString().trim();
    if (text.isEmpty() || text.length() > 10 || ! text.containsOnly ("0123456789"))
        return std::nullopt;
    const auto number = tavo::readWholeNumber (text);
    if (number > maxActionNumber)
        return std::nullopt;
    return (int) number;
}

// Every used slot of `values` in slot order.
std::vector<MidiMap::Link> linksOf (const MidiMap::SlotValues& values)
{
    std::vector<MidiMap::Link> links;
    // Undoes the slot formula: slot 135 holding 53 gives channel 135 / 128 + 1 = 2, controller 135
    // % 128 = 7 and target 52.
    for (int slot = 0; slot < MidiMap::numSlots; ++slot)
        if (const int value = values[(size_t) slot]; value > 0)
            links.push_back ({ slot / MidiMap::numControllers + 1, slot % MidiMap::numControllers, value - 1 });
    return links;
}
} // namespace

MidiMap::MidiMap (std::vector<juce::RangedAudioParameter*> targetParameters, const juce::String& productFolderName)
    : targets (std::move (targetParameters)), folderName (productFolderName)
{
    for (auto& slot : slots)
        slot.store (0);
}

std::vector<MidiMap::Link> MidiMap::getLinks() const
{
    return linksOf (readSlots());
}

MidiMap::SlotValues MidiMap::readSlots() const
{
    SlotValues values;
    // Each load is atomic but the whole is not: a learn captured during the loop may show in a
    // later slot while an earlier one was read before it.
    for (size_t slot = 0; slot < values.size(); ++slot)
        values[slot] = slots[slot].load();
    return values;
}

juce::ValueTree MidiMap::toTree() const
{
    return toTree (readSlots());
}

juce::ValueTree MidiMap::toTree (const SlotValues& slotValues) const
{
    juce::ValueTree tree (mapType);
    for (const auto& link : linksOf (slotValues))
    {
        juce::ValueTree child (linkType);
        // Actions are tested first because their numbers lie far beyond the target list and must
        // not be used as an index into it.
        if (link.target >= kActionBase)
        {
            child.setProperty (channelId, link.channel, nullptr);
            child.setProperty (ccId, link.cc, nullptr);
            child.setProperty (actionId, link.target - kActionBase, nullptr);
        }
        else if (link.target < (int) targets.size() && targets[(size_t) link.target] != nullptr)
        {
            child.setProperty (channelId, link.channel, nullptr);
            child.setProperty (ccId, link.cc, nullptr);
            child.setProperty (paramId, targets[(size_t) link.target]->getParameterID(), nullptr);
        }
        else
        {
            continue; // a slot naming no target has no name to be written under
        }
        tree.appendChild (child, nullptr);
    }
    return tree;
}

void MidiMap::fromTree (const juce::ValueTree& tree, bool save)
{
    if (! tree.hasType (mapType))
        return;

    // Built in full before the live slots are touched. It starts at zero, so a slot the tree
    // doesn't mention ends up free.
    std::array<int, numSlots> loaded {};
    for (const auto& child : tree)
    {
        const int channel = clampedAttribute (child, channelId, 1, 1, numChannels);
        const int cc = clampedAttribute (child, ccId, 0, 0, numControllers - 1);

        int target = -1;
        if (child.hasProperty (actionId))
        {
            // A number without a name in actionNames is still accepted: action 7 becomes target
            // 100007 and is written back as 7 on the next save.
            const auto action = actionNumber (child.getProperty (actionId));
            if (! action.has_value())
                continue;
            target = kActionBase + *action;
        }
        else
        {
            const auto id = child.getProperty (paramId).toString();
            if (id.isEmpty())
                continue;
            for (size_t i = 0; i < targets.size(); ++i)
            {
                if (targets[i] != nullptr && targets[i]->getParameterID() == id)
                {
                    target = (int) i;
                    break;
                }
            }
            if (target < 0)
                continue;
        }
        // When two children name the same channel and controller, the later one wins. One target
        // may sit on several slots here, unlike after a learn.
        loaded[(size_t) ((channel - 1) * numControllers + cc)] = target + 1;
    }

    for (size_t slot = 0; slot < loaded.size(); ++slot)
        slots[slot].exchange (loaded[slot]);

    // Only a host's state restore asks to save here, and it has no status line
    // to report to; a failed save leaves the old file as it was.
    if (save)
        saveDefault();
}

bool MidiMap::saveDefault() const
{
    const auto file = defaultFile();
    const auto xml = toTree().createXml();
    if (xml == nullptr || ! tavo::xmlFileMayBeReplaced (file))
        return false;
    return tavo::writeFileSafely (file, xml->toString());
}

juce::File MidiMap::defaultFile() const
{
    // The maker's folder holds one folder per product.
    return tavo::brum::getDataFolder().getParentDirectory().getChildFile (folderName).getChildFile ("MIDI Map.xml");
}

juce::String MidiMap::describeTarget (int target)
{
    // Goes from the highest range down, since an action number would otherwise have to be excluded
    // from the tests below.
    if (target >= kActionBase)
    {
        const int action = target - kActionBase;
        return action < numMidiActions ? juce::String (actionNames[action]) : juce::String();
    }
    if (target >= kPadAxisBase && target < kPadAxisBase + 4)
        return juce::String ("WXYZ ") + pad::axisLetter (target - kPadAxisBase);
    if (target >= 0 && target < brum::numParams)
        return brum::getParamSpec (target).name.toUpperCase();
    return {};
}

std::optional<MidiMap::Link> MidiMap::linkFor (int target) const
{
    for (int slot = 0; slot < numSlots; ++slot)
        if (slots[(size_t) slot].load() == target + 1)
            return Link { slot / numControllers + 1, slot % numControllers, target };
    return std::nullopt;
}

void MidiMap::startLearn (int target)
{
    // Arming again before a controller moves replaces the earlier target; -1 means nothing is
    // armed.
    learnTarget.exchange (target);
}

void MidiMap::cancelLearn()
{
    learnTarget.exchange (-1);
}

bool MidiMap::forget (int target)
{
    for (auto& slot : slots)
    {
        // Clears the slot only while it still names this target.
        int expected = target + 1;
        // A failed exchange overwrites `expected` with the slot's value, so it is set afresh for
        // each slot.
        slot.compare_exchange_strong (expected, 0);
    }
    return saveDefault();
}

bool MidiMap::forgetAll()
{
    for (auto& slot : slots)
        slot.exchange (0);
    return saveDefault();
}

void MidiMap::handleController (int channel, int cc, int value) noexcept
{
    if (channel < 1 || channel > numChannels || cc < 0 || cc >= numControllers || value < 0 || value > 127)
        return;

    const int slot = (channel - 1) * numControllers + cc;
    // Recorded before the learn is looked at, so the captured message counts as history too:
    // learned at 127, a button must drop below 64 before it can trigger.
    const int old = lastCcValue[(size_t) slot];
    lastCcValue[(size_t) slot] = (std::uint8_t) value;

    // Taken in one exchange: a learn armed while this one is captured stays armed.
    if (learnTarget.load() >= 0)
    {
        // The learn may have been cancelled since the load above; the exchange then gives -1 and
        // the message is applied as usual.
        const int target = learnTarget.exchange (-1);
        if (target >= 0)
        {
            captureLearn (target, slot);
            return;
        }
    }

    const int linked = slots[(size_t) slot].load();
    if (linked <= 0)
        return;

    const int target = linked - 1;
    // From 10 to 64 is a rise, from 64 to 127 is not. The history starts at 0, so a first message
    // of 64 or more counts as one.
    const bool rising = value >= 64 && old < 64;

    if (target >= kActionBase)
    {
        if (rising)
            pendingAction.exchange (target - kActionBase);
        return;
    }

    if (target >= (int) targets.size())
        return;
    auto* parameter = targets[(size_t) target];
    if (parameter == nullptr)
        return;

    if (parameter->isBoolean() || parameter->getNumSteps() == 2)
    {
        // A switch flips once per press: the controller has to come back
        // below 64 before it can flip it again.
        if (rising)
            parameter->setValueNotifyingHost (parameter->getValue() >= 0.5f ? 0.0f : 1.0f);
        return;
    }

    // Spreads the controller over the normalised range: 0 gives 0.0, 64 about 0.504 and 127
    // exactly 1.0.
    parameter->setValueNotifyingHost ((float) value / 127.0f);
}

void MidiMap::handleProgram (int program) noexcept
{
    // Only the latest program is kept when several arrive before it is collected.
    pendingProgram.exchange (program);
}

void MidiMap::captureLearn (int target, int slot) noexcept
{
    // Each target keeps one controller: its older slots are freed first.
    for (auto& s : slots)
    {
        int expected = target + 1;
        s.compare_exchange_strong (expected, 0);
    }
    // Replaces whatever other target this slot had. The slot is set before `lastLearned` announces
    // it, so a reader told of the link finds it in place.
    slots[(size_t) slot].exchange (target + 1);
    lastLearned.exchange (slot + 1);
}
} // namespace tavo
