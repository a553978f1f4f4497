#include "pad/Engine.h"

#include "common/Finite.h"
#include "pad/PadKeys.h"

namespace tavo::pad
{
namespace
{
constexpr const char* axisLetters[] = { "X", "Y", "Z", "W" };

// Any slot number is accepted; one outside 0..3 names a key that is never written.
const juce::Identifier* slotKey (const std::array<juce::Identifier, 4>& table, int slot)
{
    return juce::isPositiveAndBelow (slot, 4) ? &table[(size_t) slot] : nullptr;
}

std::array<juce::String, 4> makeAxisIds (const juce::String& prefix)
{
    return { prefix + axisLetters[0], prefix + axisLetters[1], prefix + axisLetters[2], prefix + axisLetters[3] };
}
} // namespace

const char* axisLetter (int axis)
{
    return axisLetters[juce::jlimit (0, 3, axis)];
}

Engine::Engine (juce::AudioProcessorValueTreeState& tree, Setup setupToUse)
    : apvts (tree),
      setup (std::move (setupToUse)),
      gestures (setup.gestures != nullptr ? *setup.gestures : ownGestures),
      axisIds (makeAxisIds (setup.prefix))
{
    random.setSeedRandomly();

    for (int axis = 0; axis < 4; ++axis)
    {
        axes[(size_t) axis] = apvts.getParameter (axisIds[(size_t) axis]);
        apvts.addParameterListener (axisIds[(size_t) axis], this);
        axisValue[(size_t) axis] = axisNow (axis);
    }

    ensureSetup();
    apvts.state.addListener (this);
    startTimer (16);
}

Engine::~Engine()
{
    stopTimer();
    // A touch that the 400 ms rule has not closed yet: no host is left with
    // a gesture open on a parameter that outlives this engine by a moment.
    closeTouch();
    apvts.state.removeListener (this);
    for (const auto& id : axisIds)
        apvts.removeParameterListener (id, this);
}

juce::ValueTree Engine::padTree() const
{
    return apvts.state.getOrCreateChildWithName (padKeys().pad, nullptr);
}

bool Engine::isOn() const      { return padTree().getProperty (padKeys().on, true); }
bool Engine::isCorners() const { return padTree().getProperty (padKeys().corners, false); }
bool Engine::isHold() const    { return padTree().getProperty (padKeys().hold, false); }
bool Engine::isDriveOn() const { return padTree().getProperty (padKeys().drive, false); }
int Engine::driveShape() const { return padTree().getProperty (padKeys().shape, 0); }
int Engine::driveRate() const  { return padTree().getProperty (padKeys().rate, 2); }

float Engine::driveSize() const
{
    // A restored "nan" or "inf" must not reach the axes through the drive.
    return tavo::finiteOr ((double) padTree().getProperty (padKeys().size, 0.7), 0.7f);
}

juce::String Engine::templateName() const
{
    return padTree().getProperty (padKeys().templateName).toString();
}

bool Engine::cornerDown (int slot) const
{
    const auto* key = slotKey (padKeys().d, slot);
    return key != nullptr && (bool) padTree().getProperty (*key, false);
}

int Engine::axisTarget (int slot) const
{
    const auto* key = slotKey (padKeys().t, slot);
    return key != nullptr ? targetIndexOf (*key) : -1;
}

int Engine::cornerTarget (int slot) const
{
    const auto* key = slotKey (padKeys().c, slot);
    return key != nullptr ? targetIndexOf (*key) : -1;
}

int Engine::target (int slot) const
{
    return isCorners() ? cornerTarget (slot) : axisTarget (slot);
}

int Engine::targetIndexOf (const juce::Identifier& key) const
{
    const auto id = padTree().getProperty (key).toString();
    if (id.isEmpty())
        return -1;

    for (size_t i = 0; i < setup.targets.size(); ++i)
        if (setup.targets[i] != nullptr && setup.targets[i]->getParameterID() == id)
            return (int) i;
    return -1;
}

void Engine::set (const juce::String& key, const juce::var& value)
{
    padTree().setProperty (key, value, apvts.undoManager);
    ++revision;
}

void Engine::ensureSetup()
{
    const auto pad = padTree();
    // Presence counts, not the value: an emptied slot stays empty.
    if (pad.hasProperty (padKeys().t[0]) || pad.hasProperty (padKeys().c[0]))
        return;
    if (! setup.templates.empty())
        applyTemplate (setup.templates.front(), false);
}

juce::String Engine::valueText (int targetIndex, float normalised) const
{
    const auto* parameter = targetParameter (targetIndex);
    if (parameter == nullptr)
        return {};

    const auto text = parameter->getText (normalised, 12).trim();
    const auto unit = parameter->getLabel().trim();
    // A unit may stand before the number too (GROUND reads "x 1.10").
    if (unit.isEmpty() || text.endsWithIgnoreCase (unit) || text.startsWithIgnoreCase (unit))
        return text;
    return text + " " + unit;
}

void Engine::parameterChanged (const juce::String& parameterID, float)
{
    if (writingAxes.load())
        return;

    for (size_t axis = 0; axis < 4; ++axis)
    {
        if (parameterID != axisIds[axis])
            continue;
        // An undo or redo puts the targets back itself: the axes it moves are
        // taken in as they are, like a restored state's, and not carried to
        // the targets again (which would also record a step and drop the redo).
        if (movedByUndoOrRedo())
            rehome.exchange (true);
        else
            axisMoved[axis].exchange (true);
    }
}

bool Engine::movedByUndoOrRedo() const
{
    // The undo manager is the message thread's; any other thread is a host,
    // MIDI or the audio block.
    auto* history = setup.history != nullptr ? setup.history : apvts.undoManager;
    return juce::MessageManager::existsAndIsCurrentThread() && history != nullptr && history->isPerformingUndoRedo();
}

void Engine::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property)
{
    if (! tree.hasType (padKeys().pad))
        return;
    ++revision;
    // An undo or redo across a DRIVE switch puts the dot back itself (see
    // setDrive): a move the drive made just before is not carried after it.
    if (property == padKeys().drive && movedByUndoOrRedo())
        rehome.exchange (true);
}

void Engine::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    if (child.hasType (padKeys().pad))
        ++revision;
}

void Engine::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    if (child.hasType (padKeys().pad))
        ++revision;
}

void Engine::valueTreeRedirected (juce::ValueTree&)
{
    rehome.exchange (true);
    ++revision;
}
} // namespace tavo::pad
