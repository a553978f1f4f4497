#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <memory>

namespace tavo::brum
{
// Keeps the open undo step from growing while parameters move by themselves
// (DRIVE, learned MIDI controllers, host automation). The undo manager merges
// a property change only with the change just before it, so two properties
// moving in turn would add an action at every flush of the tree for as long
// as they move. Here, once the open step holds an action, a folding action
// joins it and absorbs every later property change of the state tree: per
// property it keeps the value before its first change and the latest one.
// Steps, their names and what undo and redo put back stay as they were.
class MotionFolder : private juce::ValueTree::Listener
{
public:
    // `state` is the parameter tree's own state member: a restore redirects it,
    // and the folder follows. Every property change recorded in `undoManager`
    // must be one of this tree's.
    MotionFolder (juce::ValueTree& state, juce::UndoManager& undoManager);
    ~MotionFolder() override;

    struct Latest;

private:
    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override;
    void valueTreeRedirected (juce::ValueTree&) override;

    juce::ValueTree shadowOf (const juce::ValueTree& node) const;
    void resync();
    void joinOpenStep();

    juce::ValueTree& state;
    juce::UndoManager& undoManager;
    // The state as it stood before the change being notified: the value a
    // property had before its first change in a step comes from here.
    juce::ValueTree shadow;
    std::shared_ptr<Latest> latest;
    juce::Array<const juce::UndoableAction*> openActions;

    JUCE_DECLARE_NON_COPYABLE (MotionFolder)
};
} // namespace tavo::brum
