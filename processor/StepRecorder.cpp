#include "processor/StepRecorder.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace tavo::brum
{
namespace
{
const juce::Identifier parameterNode { "PARAM" };
const juce::Identifier padNode { "PAD" };
const juce::Identifier idKey { "id" };
const juce::Identifier valueKey { "value" };

// One property of one node: what it held before the step and what it holds now.
struct Change
{
    juce::ValueTree node;
    juce::Identifier property;
    bool hadBefore = false;
    juce::var before;
    bool hasAfter = false;
    juce::var after;
};

void put (juce::ValueTree& node, const juce::Identifier& property, bool present, const juce::var& value)
{
    if (present)
        node.setProperty (property, value, nullptr);
    else
        node.removeProperty (property, nullptr);
}

// The value tree records a property change as an action of a type of its own
// that it does not publish; its type is learnt once from a change recorded on
// a tree of our own.
const std::type_info& propertyChangeType()
{
    static const std::type_info& type = []() -> const std::type_info&
    {
        juce::UndoManager undo;
        juce::ValueTree tree ("PROBE");
        tree.setProperty ("p", 1, &undo);
        juce::Array<const juce::UndoableAction*> actions;
        undo.getActionsInCurrentTransaction (actions);
        jassert (actions.size() == 1);
        const auto* recorded = actions.getFirst();
        return typeid (*recorded);
    }();
    return type;
}

// What a step holds of the tree: per property the value before the step and
// the latest. The first perform finds the change made already.
class RecordedChanges : public juce::UndoableAction
{
public:
    RecordedChanges (std::vector<Change> recorded, bool madeAlready)
        : changes (std::move (recorded)), first (madeAlready)
    {
    }

    bool perform() override
    {
        if (first)
        {
            first = false;
            return true;
        }
        for (auto& c : changes)
            put (c.node, c.property, c.hasAfter, c.after);
        return true;
    }

    bool undo() override
    {
        for (auto c = changes.rbegin(); c != changes.rend(); ++c)
            put (c->node, c->property, c->hadBefore, c->before);
        return true;
    }

    juce::UndoableAction* createCoalescedAction (juce::UndoableAction* next) override
    {
        auto* more = dynamic_cast<RecordedChanges*> (next);
        if (more == nullptr)
            return nullptr;

        auto merged = changes;
        for (const auto& change : more->changes)
        {
            auto same = std::find_if (merged.begin(), merged.end(), [&change] (const Change& c)
                                      { return c.node == change.node && c.property == change.property; });
            if (same != merged.end())
            {
                same->hasAfter = change.hasAfter;
                same->after = change.after;
            }
            else
            {
                merged.push_back (change);
            }
        }
        return new RecordedChanges (std::move (merged), false);
    }

    const std::vector<Change>& recorded() const { return changes; }

private:
    std::vector<Change> changes;
    bool first;
};
} // namespace

// The change the tree notified last, waiting for the intake to say that it
// records it.
struct StepRecorder::Latest
{
    std::optional<Change> change;
    bool byHand = false;
};

namespace
{
// Stands last in the intake's one transaction and swallows every property
// change recorded there, handing on to the history what a hand made.
class Collector : public juce::UndoableAction
{
public:
    Collector (std::shared_ptr<StepRecorder::Latest> source, juce::UndoManager& target)
        : latest (std::move (source)), history (target)
    {
    }

    bool perform() override { return true; }
    bool undo() override { return true; }
    int getSizeInUnits() override { return 1; }

    juce::UndoableAction* createCoalescedAction (juce::UndoableAction* next) override
    {
        if (next == nullptr || typeid (*next) != propertyChangeType())
            return nullptr;

        if (latest->change.has_value())
        {
            auto change = std::move (*latest->change);
            latest->change.reset();
            if (latest->byHand)
                history.perform (new RecordedChanges ({ std::move (change) }, true));
        }
        return new Collector (latest, history);
    }

private:
    std::shared_ptr<StepRecorder::Latest> latest;
    juce::UndoManager& history;
};
} // namespace

StepRecorder::StepRecorder (juce::AudioProcessorValueTreeState& tree, juce::UndoManager& intakeManager,
                            juce::UndoManager& historyManager, const tavo::pad::GestureLedger& ledger)
    : apvts (tree), intake (intakeManager), history (historyManager), gestures (ledger),
      latest (std::make_shared<Latest>())
{
    jassert (apvts.undoManager == &intake);
    propertyChangeType();
    resync();
    apvts.state.addListener (this);
    for (auto* p : apvts.processor.getParameters())
    {
        const auto index = p->getParameterIndex();
        if (juce::isPositiveAndBelow (index, (int) maxParameters))
        {
            parameters[(size_t) index] = dynamic_cast<juce::RangedAudioParameter*> (p);
            lastNormalised[(size_t) index].store (p->getValue());
        }
        p->addListener (this);
    }
}

StepRecorder::~StepRecorder()
{
    for (auto* p : apvts.processor.getParameters())
        p->removeListener (this);
    apvts.state.removeListener (this);
}

void StepRecorder::parameterGestureChanged (int index, bool starting)
{
    if (! juce::isPositiveAndBelow (index, (int) maxParameters))
        return;
    auto& depth = gestureDepth[(size_t) index];
    if (starting)
        ++depth;
    else if (depth.load() > 0)
        --depth;

    // A hand's change starts from the value its gesture found, whatever
    // wrote the parameter between the press and the first move.
    if (! juce::MessageManager::existsAndIsLockedByCurrentThread())
        return;
    auto& start = gestureStart[(size_t) index];
    if (starting && ! gestures.inMotion() && parameters[(size_t) index] != nullptr)
        start = parameters[(size_t) index]->getValue();
    else
        start.reset();
}

void StepRecorder::parameterValueChanged (int index, float newValue)
{
    // Any thread, the audio thread included: atomics and a thread test only,
    // until the change proves to be a hand's.
    if (! juce::isPositiveAndBelow (index, (int) maxParameters) || parameters[(size_t) index] == nullptr)
        return;
    // The value the parameter held before this write, for a hand's change
    // that no gesture's start tells. On the message thread it is what the
    // parameter reads now, which covers a value landed inside this write on
    // undo. Another thread keeps its own value: by the time its listeners
    // run, the parameter may read the hand's, which would then seem unchanged.
    // A host's thread holding the message-manager lock (see HostCalls)
    // counts as it: nothing else runs there meanwhile.
    const bool messageThread = juce::MessageManager::existsAndIsLockedByCurrentThread();
    const float reading = messageThread ? parameters[(size_t) index]->getValue() : newValue;
    const float before = lastNormalised[(size_t) index].exchange (reading);
    const bool hand = messageThread && gestureDepth[(size_t) index].load() > 0 && ! gestures.inMotion()
                   && ! history.isPerformingUndoRedo() && ! handingToTree;
    if (hand)
        recordHandChange (index, before, newValue);
}

void StepRecorder::recordHandChange (int index, float normalisedBefore, float written)
{
    auto& parameter = *parameters[(size_t) index];
    auto& start = gestureStart[(size_t) index];
    const float before = parameter.convertFrom0to1 (start.value_or (normalisedBefore));
    start.reset();
    // The hand's own value as the tree reads it: the parameter keeps the plain
    // form of what it is given and reports that. Taken from the write itself,
    // as another thread may have written the parameter again already.
    const float after = parameter.convertFrom0to1 (parameter.convertTo0to1 (parameter.convertFrom0to1 (written)));
    auto node = apvts.state.getChildWithProperty (idKey, parameter.paramID);
    if (before == after || ! node.isValid())
        return;

    // From the value the hand found to the hand's own, whatever moves the
    // parameter before or after it; runs of these fold into one action.
    history.perform (new RecordedChanges ({ Change { node, valueKey, true, (double) before, true, (double) after } },
                                          true));

    // The tree takes the value now rather than at its flush, so that an undo
    // before the flush finds a change to put back. The value is the one the
    // tree's own flush would write, so the tree hands nothing back.
    // A host's NaN still in the tree differs even from itself: handed the
    // same NaN, the tree would set the parameter back to it over the hand's value.
    if (auto* raw = apvts.getRawParameterValue (parameter.paramID); raw != nullptr && std::isfinite (raw->load()))
    {
        const juce::ScopedValueSetter<bool> handing (handingToTree, true);
        node.setProperty (valueKey, raw->load(), nullptr);
    }
}

void StepRecorder::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    auto before = shadowOf (node);
    if (! before.isValid())
    {
        latest->change.reset();
        resync();
        return;
    }

    Change change { node, property, before.hasProperty (property), before[property], node.hasProperty (property),
                    node[property] };
    put (before, property, change.hasAfter, change.after);

    // Undo and redo replay what the history holds; they record nothing.
    if (history.isPerformingUndoRedo())
    {
        latest->change.reset();
        return;
    }

    // A parameter's value reaches the tree by its flush and carries whoever
    // wrote last. A hand's change was recorded when it was made (see
    // recordHandChange), so what a flush brings is motion.
    const bool byHand = ! (node.hasType (parameterNode) && property == valueKey);

    latest->change = std::move (change);
    latest->byHand = byHand;
    keepCollectorLast();
}

void StepRecorder::keepCollectorLast()
{
    intakeActions.clearQuick();
    intake.getActionsInCurrentTransaction (intakeActions);
    if (! intakeActions.isEmpty() && dynamic_cast<const Collector*> (intakeActions.getLast()) != nullptr)
        return;

    // Called while the intake is recording the change, before it stores it:
    // the collector goes in first and then swallows it.
    intake.perform (new Collector (latest, history));
}

void StepRecorder::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) { resync(); }
void StepRecorder::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) { resync(); }
void StepRecorder::valueTreeChildOrderChanged (juce::ValueTree&, int, int) { resync(); }
void StepRecorder::valueTreeRedirected (juce::ValueTree&) { resync(); }

void StepRecorder::resync()
{
    shadow = apvts.state.createCopy();
}

juce::ValueTree StepRecorder::shadowOf (const juce::ValueTree& node) const
{
    // The node's place below the root, found from the node upwards.
    std::array<int, 16> path {};
    size_t depth = 0;
    for (auto n = node; n != apvts.state; n = n.getParent())
    {
        auto parent = n.getParent();
        if (! parent.isValid() || depth == path.size())
            return {};
        path[depth++] = parent.indexOf (n);
    }

    auto s = shadow;
    while (depth > 0 && s.isValid())
        s = s.getChild (path[--depth]);
    return s;
}

std::vector<StepRecorder::ParameterChange> StepRecorder::parameterChangesInCurrentStep() const
{
    juce::Array<const juce::UndoableAction*> actions;
    history.getActionsInCurrentTransaction (actions);

    std::vector<ParameterChange> result;
    for (const auto* action : actions)
    {
        const auto* recorded = dynamic_cast<const RecordedChanges*> (action);
        if (recorded == nullptr)
            continue;
        for (const auto& c : recorded->recorded())
        {
            if (! c.node.hasType (parameterNode) || c.property != valueKey || ! c.hadBefore || ! c.hasAfter)
                continue;
            auto* parameter = apvts.getParameter (c.node[idKey].toString());
            if (parameter == nullptr)
                continue;
            const int index = parameter->getParameterIndex();
            auto same = std::find_if (result.begin(), result.end(), [index] (const ParameterChange& p)
                                      { return p.index == index; });
            if (same == result.end())
                result.push_back ({ index, (float) c.before, (float) c.after });
            else
                same->after = (float) c.after;
        }
    }
    return result;
}

std::vector<std::pair<juce::Identifier, juce::var>> StepRecorder::padChangesInCurrentStep() const
{
    juce::Array<const juce::UndoableAction*> actions;
    history.getActionsInCurrentTransaction (actions);

    std::vector<std::pair<juce::Identifier, juce::var>> result;
    for (const auto* action : actions)
    {
        const auto* recorded = dynamic_cast<const RecordedChanges*> (action);
        if (recorded == nullptr)
            continue;
        for (const auto& c : recorded->recorded())
        {
            if (! c.node.hasType (padNode))
                continue;
            auto same = std::find_if (result.begin(), result.end(), [&c] (const auto& p) { return p.first == c.property; });
            if (same == result.end())
                result.emplace_back (c.property, c.after);
            else
                same->second = c.after;
        }
    }
    return result;
}

bool StepRecorder::currentStepChangesNothing() const
{
    juce::Array<const juce::UndoableAction*> actions;
    history.getActionsInCurrentTransaction (actions);
    if (actions.isEmpty())
        return false;

    for (const auto* action : actions)
    {
        const auto* recorded = dynamic_cast<const RecordedChanges*> (action);
        if (recorded == nullptr)
            return false;
        for (const auto& c : recorded->recorded())
            if (c.hadBefore != c.hasAfter || (c.hasAfter && c.before != c.after))
                return false;
    }
    return true;
}
} // namespace tavo::brum
