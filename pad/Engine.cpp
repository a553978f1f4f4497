/*
 * Carries the moves of four axis parameters to the parameters they control, on a timer. A change
 * of an axis only raises a flag; the next tick takes the flags in, opens gestures on the current
 * targets and writes them, directly or as a blend of corners. The drive writes the axes, so its
 * motion takes the same path one tick later. A touch remembers each target's starting value, which
 * serves both the blend and the return when the hand lets go. A restored state or an undo is taken
 * in first, without writing a target.
 */
#include "pad/Engine.h"

#include "common/Finite.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tavo::pad
{
namespace
{
// These letters end the parameter IDs (padX to padW with the prefix "pad"), so changing one would
// lose the axis parameter.
constexpr const char* axisLetters[] = { "X", "Y", "Z", "W" };

// The PAD child and its property names, made once.
struct Keys
{
    const juce::Identifier pad { "PAD" };
    const juce::Identifier on { "on" }, corners { "corners" }, hold { "hold" }, drive { "drive" };
    const juce::Identifier shape { "shape" }, rate { "rate" }, size { "size" }, templateName { "template" };
    std::array<juce::Identifier, 4> t, c, d;

    // t0..t3 hold the axes' targets, c0..c3 the corners' targets and d0..d3 whether a corner pulls
    // down. The names are stored in the state, so a renamed key would no longer find saved
    // settings.
    Keys()
    {
        for (size_t slot = 0; slot < 4; ++slot)
        {
            t[slot] = "t" + juce::String ((int) slot);
            c[slot] = "c" + juce::String ((int) slot);
            d[slot] = "d" + juce::String ((int) slot);
        }
    }
};

const Keys& keys()
{
    static const Keys instance;
    return instance;
}

// Any slot number is accepted; one outside 0..3 names a key that is never written.
const juce::Identifier* slotKey (const std::array<juce::Identifier, 4>& table, int slot)
{
    // Null makes the callers answer with their own default, -1 or false.
    return juce::isPositiveAndBelow (slot, 4) ? &table[(size_t) slot] : nullptr;
}

std::array<juce::String, 4> makeAxisIds (const juce::String& prefix)
{
    return { prefix + axisLetters[0], prefix + axisLetters[1], prefix + axisLetters[2], prefix + axisLetters[3] };
}

// The most that the drive's own phase advances in one tick, so a stalled timer does not make the
// dot leap: at 120 bpm, half a beat.
constexpr double maxStepSeconds = 0.25;
constexpr juce::uint32 gestureEndMs = 400;
} // namespace

const char* axisLetter (int axis)
{
    return axisLetters[juce::jlimit (0, 3, axis)];
}

// setup is declared before gestures and axisIds, and must stay so: both are initialised from it.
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
    // Stopped first, so that no tick opens a new gesture after endTouch has closed the last one.
    stopTimer();
    // A touch that the 400 ms rule has not closed yet: no host is left with
    // a gesture open on a parameter that outlives this engine by a moment.
    endTouch();
    apvts.state.removeListener (this);
    for (const auto& id : axisIds)
        apvts.removeParameterListener (id, this);
}

//==============================================================================
juce::ValueTree Engine::padTree() const
{
    return apvts.state.getOrCreateChildWithName (keys().pad, nullptr);
}

bool Engine::isOn() const      { return padTree().getProperty (keys().on, true); }
bool Engine::isCorners() const { return padTree().getProperty (keys().corners, false); }
bool Engine::isHold() const    { return padTree().getProperty (keys().hold, false); }
bool Engine::isDriveOn() const { return padTree().getProperty (keys().drive, false); }
int Engine::driveShape() const { return padTree().getProperty (keys().shape, 0); }
// Index 2 is 1 BAR, four beats a turn.
int Engine::driveRate() const  { return padTree().getProperty (keys().rate, 2); }

float Engine::driveSize() const
{
    // A restored "nan" or "inf" must not reach the axes through the drive.
    return tavo::finiteOr ((double) padTree().getProperty (keys().size, 0.7), 0.7f);
}

juce::String Engine::templateName() const
{
    return padTree().getProperty (keys().templateName).toString();
}

bool Engine::cornerDown (int slot) const
{
    const auto* key = slotKey (keys().d, slot);
    // Without the property a corner pulls its target up to 1.
    return key != nullptr && (bool) padTree().getProperty (*key, false);
}

int Engine::axisTarget (int slot) const
{
    const auto* key = slotKey (keys().t, slot);
    return key != nullptr ? targetIndexOf (*key) : -1;
}

int Engine::cornerTarget (int slot) const
{
    const auto* key = slotKey (keys().c, slot);
    return key != nullptr ? targetIndexOf (*key) : -1;
}

int Engine::target (int slot) const
{
    // beginTouch asks here too, so the gestures it opens belong to the parameters that the current
    // mode writes.
    return isCorners() ? cornerTarget (slot) : axisTarget (slot);
}

// Targets are saved by parameter ID, so a reordered list keeps the settings. An empty or unknown
// ID gives -1, which targetParameter turns into null and the writers skip.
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
    // A changed value also raises revision through the tree listener, so one call can add two:
    // compare revision for a difference, don't count with it.
    ++revision;
}

void Engine::ensureSetup()
{
    const auto pad = padTree();
    // Presence counts, not the value: an emptied slot stays empty.
    if (pad.hasProperty (keys().t[0]) || pad.hasProperty (keys().c[0]))
        return;
    // Written without undo, so that undoing cannot lead back to a pad that was never set up.
    if (! setup.templates.empty())
        applyTemplate (setup.templates.front(), false);
}

juce::String Engine::valueText (int targetIndex, float normalised) const
{
    const auto* parameter = targetParameter (targetIndex);
    if (parameter == nullptr)
        return {};

    // The text is asked for at no more than 12 characters. With the unit "%", "50" becomes "50 %"
    // while "50%" stays as it is.
    const auto text = parameter->getText (normalised, 12).trim();
    const auto unit = parameter->getLabel().trim();
    // A unit may stand before the number too (GROUND reads "x 1.10").
    if (unit.isEmpty() || text.endsWithIgnoreCase (unit) || text.startsWithIgnoreCase (unit))
        return text;
    return text + " " + unit;
}

//==============================================================================
void Engine::parameterChanged (const juce::String& parameterID, float)
{
    // letGo is putting the dot back: taken for a move, that would be carried to targets which have
    // just been restored.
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
    // The thread is checked first, so that another thread stops there and never reads the undo
    // manager's state.
    return juce::MessageManager::existsAndIsCurrentThread() && history != nullptr && history->isPerformingUndoRedo();
}

void Engine::valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier&)
{
    if (tree.hasType (keys().pad))
        ++revision;
}

void Engine::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree& child)
{
    if (child.hasType (keys().pad))
        ++revision;
}

void Engine::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree& child, int)
{
    if (child.hasType (keys().pad))
        ++revision;
}

void Engine::valueTreeRedirected (juce::ValueTree&)
{
    // Only flagged here; the next tick takes the new axis values in before it looks at any move.
    rehome.exchange (true);
    ++revision;
}

//==============================================================================
void Engine::timerCallback()
{
    tick (juce::Time::getMillisecondCounterHiRes());
}

// The order matters: rehome comes before carryMoves, or restored axes would overwrite the restored
// targets, and ensureSetup comes between them because a restored state may have no PAD settings.
void Engine::tick (double nowMs)
{
    // Through int64, since a double beyond the uint32 range has no defined direct conversion. The
    // counter wraps at 2^32 ms, which the unsigned subtraction below allows for.
    const auto nowCounter = (juce::uint32) (juce::int64) nowMs;

    if (rehome.exchange (false))
    {
        // The restored axes become the engine's own without moving a target.
        // The open gestures are ended so that no host is left with one open.
        auto open = std::move (touched);
        // The touch is marked closed before its gestures end, so anything that ending them sets
        // off already finds no open touch.
        touched.clear();
        gestureOpen = false;
        endGesturesOf (open);
        for (int axis = 0; axis < 4; ++axis)
        {
            axisMoved[(size_t) axis].exchange (false);
            axisValue[(size_t) axis] = axisNow (axis);
        }
        // A running drive goes on around the restored dot, not the old one.
        anchor = { axisValue[0], axisValue[1] };
    }

    ensureSetup();
    carryMoves (touching, nowCounter);

    double dt = 0.0;
    // Zero means no tick yet, so the first one advances nothing; a clock that steps back gives 0
    // as well.
    if (lastTickMs > 0.0)
        dt = juce::jlimit (0.0, maxStepSeconds, (nowMs - lastTickMs) / 1000.0);
    lastTickMs = nowMs;

    // While the drive runs, the second branch is not reached and its gestures stay open. Otherwise
    // they close after the rest time, also across the counter's wrap: from 4294967200 to 305 is
    // 401 ms, which closes.
    if (isDriveOn() && ! touching && isOn())
        driveStep (dt);
    else if (gestureOpen && ! touching && (juce::uint32) (nowCounter - lastMoveMs) > gestureEndMs)
        endTouch();
}

void Engine::carryMoves (bool byHand, juce::uint32 nowCounter)
{
    std::array<bool, 4> moved {};
    bool anyMoved = false;
    for (int axis = 0; axis < 4; ++axis)
    {
        // The flag is lowered before the value is read: a move that arrives in between raises it
        // again and is taken in at the next tick.
        if (! axisMoved[(size_t) axis].exchange (false))
            continue;
        const auto value = axisNow (axis);
        // A flag can be raised for a value already taken in; such a move opens no gesture.
        if (std::abs (value - axisValue[(size_t) axis]) > 1.0e-6f)
        {
            axisValue[(size_t) axis] = value;
            moved[(size_t) axis] = anyMoved = true;
        }
    }

    if (anyMoved)
    {
        ++revision;
        // With the pad off the moves are taken in all the same, so that turning
        // it on later moves nothing until the axes move again.
        if (isOn())
        {
            // Carried from an axis that no hand holds (DRIVE, MIDI, the host):
            // motion, which the undo history lets pass.
            std::optional<GestureLedger::Motion> motion;
            // Lives to the end of this block, so it covers the gestures that beginTouch opens as
            // well as the writes.
            if (! byHand)
                motion.emplace (gestures);
            lastMoveMs = nowCounter;
            // Before the first write, since it records the starting values that blendCorners
            // builds on. With a touch already open it does nothing.
            beginTouch();
            if (isCorners())
            {
                // The blend uses X and Y alone; Z and W move nothing in this mode.
                if (moved[0] || moved[1])
                    blendCorners();
            }
            else
            {
                // Only moved axes write. When two of them share a target, the later in the order
                // X, Y, Z, W has the last word.
                for (int axis = 0; axis < 4; ++axis)
                    if (moved[(size_t) axis])
                        writeTarget (axisTarget (axis), axisValue[(size_t) axis]);
            }
        }
    }
}

//==============================================================================
void Engine::beginTouch()
{
    if (gestureOpen)
        return;

    gestureOpen = true;
    // Where letGo returns the dot when HOLD is off. A hand's touch must therefore begin before its
    // first move, or the moved position would count as home.
    home = { axisNow (0), axisNow (1) };
    touched.clear();

    for (int slot = 0; slot < 4; ++slot)
    {
        const auto t = target (slot);
        auto* parameter = targetParameter (t);
        if (parameter == nullptr)
            continue;
        // Two slots may share a target; it gets one gesture and one starting value.
        const auto listed = std::any_of (touched.begin(), touched.end(),
                                         [t] (const auto& entry) { return entry.first == t; });
        if (listed)
            continue;
        touched.emplace_back (t, tavo::finiteOr (parameter->getValue(), 0.0f));
        gestures.begin (*parameter);
    }
}

// Closes the gestures and leaves the dot and the targets where they are; the return belongs to
// letGo. Without an open touch it does nothing, so it can be called at any point.
void Engine::endTouch()
{
    if (! gestureOpen)
        return;

    gestureOpen = false;
    auto open = std::move (touched);
    touched.clear();
    endGesturesOf (open);
    ++revision;
}

void Engine::endGesturesOf (const std::vector<std::pair<int, float>>& entries)
{
    // Goes by the recorded entries, not by the slots, so each begin gets its end even when a slot
    // was given another target during the touch.
    for (const auto& entry : entries)
        if (auto* parameter = targetParameter (entry.first))
            gestures.end (*parameter);
}

void Engine::letGo()
{
    // A stroke quicker than a tick: its last moves reach the targets now, as
    // the hand's, before the touch ends.
    carryMoves (true, juce::Time::getMillisecondCounter());

    if (isDriveOn())
    {
        // The drive carries on from where the hand left the dot.
        anchor = { axisNow (0), axisNow (1) };
        // Restarts the shape for a stopped transport; while it plays, the host's position sets the
        // turn. driftStep at -1 makes DRIFT start its next leg from the new anchor.
        phase = 0.0;
        driftStep = -1;
        endTouch();
        return;
    }

    const auto hold = isHold();
    if (! gestureOpen)
        return;

    gestureOpen = false;
    for (const auto& [t, start] : touched)
    {
        // The target goes back to its starting value while its gesture is still open, so the
        // return belongs to the stroke.
        if (! hold)
            writeTarget (t, start);
        if (auto* parameter = targetParameter (t))
            gestures.end (*parameter);
    }

    // Only X and Y go back; Z and W keep their values.
    if (! hold)
    {
        // Raised so that the dot's return is not taken for a move.
        for (int axis = 0; axis < 2; ++axis)
        {
            if (axes[(size_t) axis] == nullptr)
                continue;
            // The hand's own return, inside a gesture like the stroke it ends.
            writingAxes.store (true);
            gestures.begin (*axes[(size_t) axis]);
            writeAxis (axis, home[(size_t) axis]);
            gestures.end (*axes[(size_t) axis]);
            writingAxes.store (false);
            // Drops a flag raised before the write, and the next line takes in the returned value,
            // so the next tick finds nothing to carry.
            axisMoved[(size_t) axis].exchange (false);
            axisValue[(size_t) axis] = axisNow (axis);
        }
    }

    touched.clear();
    ++revision;
}

void Engine::setDrive (bool on)
{
    // Switching on a drive that already runs would otherwise restart its shape and move its
    // anchor.
    if (isDriveOn() == on)
        return;

    if (on)
    {
        anchor = { axisNow (0), axisNow (1) };
        phase = 0.0;
        driftStep = -1;
    }
    else
    {
        // Ends the touch that the driven moves opened; the targets stay where the drive left them.
        endTouch();
    }
    set (keys().drive.toString(), on);
}

//==============================================================================
void Engine::blendCorners()
{
    const auto x = axisValue[0], y = axisValue[1];
    // In slot order W, X, Y, Z, with y growing upward. The weights add up to 1: x 0.25 and y 0.75
    // give 0.5625, 0.1875, 0.1875 and 0.0625.
    const std::array<float, 4> weights { (1.0f - x) * y, x * y, (1.0f - x) * (1.0f - y), x * (1.0f - y) };

    std::array<int, 4> slotTarget {};
    for (int slot = 0; slot < 4; ++slot)
        slotTarget[(size_t) slot] = cornerTarget (slot);

    for (size_t slot = 0; slot < 4; ++slot)
    {
        const auto t = slotTarget[slot];
        auto* parameter = targetParameter (t);
        if (parameter == nullptr)
            continue;
        // Each parameter is written once, at its first slot, as the sum of its corners.
        if (std::find (slotTarget.begin(), slotTarget.begin() + (long) slot, t) != slotTarget.begin() + (long) slot)
            continue;

        // The current value serves only a target the touch did not record, such as one chosen
        // while it was open. For the others the recorded start is used, since blending from the
        // current value would add up tick after tick.
        auto start = tavo::finiteOr (parameter->getValue(), 0.0f);
        for (const auto& entry : touched)
            if (entry.first == t)
                start = entry.second;

        // Each corner draws the value from start towards 1, or towards 0 when it is down, by its
        // weight. A start of 0.4 with one upward corner gives 0.4 + 0.6 * 0.25 = 0.55 at the
        // centre and 1 in that corner.
        auto value = start;
        for (size_t k = 0; k < 4; ++k)
            if (slotTarget[k] == t)
                value += ((cornerDown ((int) k) ? 0.0f : 1.0f) - start) * weights[k];

        writeTarget (t, juce::jlimit (0.0f, 1.0f, value));
    }
}

void Engine::driveStep (double dt)
{
    const auto beats = driveBeats (driveRate());

    double turns;
    if (isPlaying.load())
    {
        const auto position = ppqPosition.load();
        // The turn comes from the song position alone, so the dot follows loops and jumps: beat 6
        // at 8 beats a turn is 0.75.
        turns = tavo::usablePosition (position / beats);
    }
    else
    {
        auto tempo = bpm.load();
        // Written as a negation so that a NaN tempo also falls back to 120.
        if (! (tempo > 1.0) || ! std::isfinite (tempo))
            tempo = 120.0;
        // At 120 bpm and 4 beats a turn, a 16 ms tick adds 0.016 * 120 / 60 / 4 = 0.008 turns.
        phase = tavo::usablePosition (phase + dt * tempo / 60.0 / beats);
        turns = phase;
    }

    const auto shape = juce::jlimit (0, 5, driveShape());
    const auto size = driveSize();

    juce::Point<float> point;
    if (shape == driftShape)
    {
        // A new leg every quarter turn, to a random spot within size / 2 of the anchor.
        const auto quarters = std::floor (4.0 * turns);
        // Wrapped to 0..2^30 - 1 before the cast: it fits an int, and even a negative position
        // never gives the -1 that means no leg yet.
        const auto q = (int) (quarters - 1073741824.0 * std::floor (quarters / 1073741824.0));
        if (q != driftStep)
        {
            // Each later leg starts where the last one was heading, which keeps the path joined.
            driftFrom = driftStep < 0 ? anchor : driftTo;
            for (size_t axis = 0; axis < 2; ++axis)
            {
                const auto r = random.nextFloat();
                // An anchor of 0.5, a size of 0.7 and r = 0.75 give 0.5 + 0.35 * 0.5 = 0.675. Each
                // axis draws its own r, so the spots fill a square.
                driftTo[axis] = juce::jlimit (0.0f, 1.0f, anchor[axis] + size * 0.5f * (2.0f * r - 1.0f));
            }
            driftStep = q;
        }
        const auto f = 4.0 * turns - quarters;
        // The cosine eases the leg, so the dot slows to a stop at both ends.
        const auto e = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * f);
        point = { (float) (driftFrom[0] + e * (driftTo[0] - driftFrom[0])),
                  (float) (driftFrom[1] + e * (driftTo[1] - driftFrom[1])) };
    }
    else
    {
        point = drivePoint (shape, turns, size, anchor[0], anchor[1]);
    }

    // Marks both axis writes as motion. They raise the axes' flags through parameterChanged, and
    // the next tick carries them to the targets.
    const GestureLedger::Motion motion (gestures);
    writeAxis (0, juce::jlimit (0.0f, 1.0f, point.x));
    writeAxis (1, juce::jlimit (0.0f, 1.0f, point.y));
}

//==============================================================================
float Engine::axisNow (int axis) const
{
    const auto* parameter = axes[(size_t) axis];
    // A missing or unreadable axis counts as 0, and the limits keep the corner weights within
    // 0..1.
    return parameter != nullptr ? juce::jlimit (0.0f, 1.0f, tavo::finiteOr (parameter->getValue(), 0.0f)) : 0.0f;
}

juce::RangedAudioParameter* Engine::targetParameter (int targetIndex) const
{
    return juce::isPositiveAndBelow (targetIndex, (int) setup.targets.size()) ? setup.targets[(size_t) targetIndex]
                                                                              : nullptr;
}

void Engine::writeTarget (int targetIndex, float normalised)
{
    auto* parameter = targetParameter (targetIndex);
    // A slot without a target and a value that is not finite are both dropped here, so callers
    // need not check.
    if (parameter != nullptr && std::isfinite (normalised))
        parameter->setValueNotifyingHost (normalised);
}

void Engine::writeAxis (int axis, float normalised)
{
    if (auto* parameter = axes[(size_t) axis]; parameter != nullptr && std::isfinite (normalised))
        parameter->setValueNotifyingHost (normalised);
}

//==============================================================================
void Engine::applyTemplate (const Template& chosen, bool undoable)
{
    // The open touch belongs to the old slots. Left open, it would keep beginTouch from opening
    // gestures on the new targets.
    endTouch();

    auto* undo = undoable ? apvts.undoManager : nullptr;
    auto pad = padTree();
    const auto& k = keys();
    pad.setProperty (k.corners, chosen.corners, undo);
    // Both sets of targets are written whatever the mode, so switching between AXES and CORNERS
    // finds its slots filled in.
    for (size_t slot = 0; slot < 4; ++slot)
    {
        pad.setProperty (k.t[slot], chosen.t[slot], undo);
        pad.setProperty (k.c[slot], chosen.c[slot], undo);
        pad.setProperty (k.d[slot], chosen.d[slot], undo);
    }
    pad.setProperty (k.templateName, chosen.name, undo);
    ++revision;
}

std::vector<Template> Engine::userTemplates() const
{
    return readTemplateFile (setup.templatesFile);
}

bool Engine::writeUserTemplates (const std::vector<Template>& templates)
{
    return writeTemplateFile (setup.templatesFile, templates);
}
} // namespace tavo::pad
