#include "processor/MotionFolder.h"

#include <algorithm>
#include <array>
#include <optional>
#include <typeinfo>
#include <vector>

namespace tavo::brum
{
namespace
{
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
        return typeid (*actions.getFirst());
    }();
    return type;
}
} // namespace

// The change the tree notified last, handed to the folding action that the
// undo manager offers the recorded change to.
struct MotionFolder::Latest
{
    std::optional<Change> change;
};

namespace
{
class FoldedChanges : public juce::UndoableAction
{
public:
    FoldedChanges (std::shared_ptr<MotionFolder::Latest> source, std::vector<Change> folded)
        : latest (std::move (source)),
          changes (std::move (folded)),
          units ((int) (sizeof (FoldedChanges) + changes.size() * sizeof (Change)))
    {
    }

    bool perform() override
    {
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

    // Fixed when made: the undo manager subtracts it after this action has
    // handed its changes on.
    int getSizeInUnits() override { return units; }

    juce::UndoableAction* createCoalescedAction (juce::UndoableAction* next) override
    {
        if (next == nullptr || typeid (*next) != propertyChangeType() || ! latest->change.has_value())
            return nullptr;

        auto change = std::move (*latest->change);
        latest->change.reset();

        // This action is deleted as soon as the merged one replaces it.
        auto merged = std::move (changes);
        auto same = std::find_if (merged.begin(), merged.end(), [&change] (const Change& c)
                                  { return c.node == change.node && c.property == change.property; });
        if (same != merged.end())
        {
            same->hasAfter = change.hasAfter;
            same->after = change.after;
        }
        else
        {
            merged.push_back (std::move (change));
        }
        return new FoldedChanges (latest, std::move (merged));
    }

private:
    std::shared_ptr<MotionFolder::Latest> latest;
    std::vector<Change> changes;
    const int units;
};
} // namespace

MotionFolder::MotionFolder (juce::ValueTree& stateToWatch, juce::UndoManager& undo)
    : state (stateToWatch), undoManager (undo), latest (std::make_shared<Latest>())
{
    propertyChangeType();
    resync();
    state.addListener (this);
}

MotionFolder::~MotionFolder()
{
    state.removeListener (this);
}

void MotionFolder::valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property)
{
    auto before = shadowOf (node);
    if (! before.isValid())
    {
        // Not a node the shadow knows: take no part in recording this change.
        latest->change.reset();
        resync();
        return;
    }

    Change change { node, property, before.hasProperty (property), before[property], node.hasProperty (property),
                    node[property] };
    put (before, property, change.hasAfter, change.after);

    // Undo and redo replay what was recorded; they record nothing themselves.
    if (undoManager.isPerformingUndoRedo())
        return;

    latest->change = std::move (change);
    joinOpenStep();
}

void MotionFolder::valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) { resync(); }
void MotionFolder::valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) { resync(); }
void MotionFolder::valueTreeChildOrderChanged (juce::ValueTree&, int, int) { resync(); }
void MotionFolder::valueTreeRedirected (juce::ValueTree&) { resync(); }

void MotionFolder::resync()
{
    shadow = state.createCopy();
}

juce::ValueTree MotionFolder::shadowOf (const juce::ValueTree& node) const
{
    // The node's place below the root, found from the node upwards.
    std::array<int, 16> path {};
    size_t depth = 0;
    for (auto n = node; n != state; n = n.getParent())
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

void MotionFolder::joinOpenStep()
{
    // None open, or a new one pending: the change being recorded opens it.
    if (undoManager.getNumActionsInCurrentTransaction() == 0)
        return;

    openActions.clearQuick();
    undoManager.getActionsInCurrentTransaction (openActions);
    if (dynamic_cast<const FoldedChanges*> (openActions.getLast()) != nullptr)
        return;

    // Called while the change is being performed, before the undo manager
    // stores it: the fold goes in first and then absorbs it.
    undoManager.perform (new FoldedChanges (latest, {}));
}
} // namespace tavo::brum
