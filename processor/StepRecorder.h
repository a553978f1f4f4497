#pragma once

#include "engine/ParamTable.h"
#include "pad/GestureLedger.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace tavo::brum
{
// Keeps motion out of the undo history. The parameter tree is built with an
// undo manager of its own, the intake; every change the tree records passes
// through it, and only what a hand or the program made goes on into the
// history. A parameter change counts as a hand's when it was made on the
// message thread (or on a host's thread that holds it) inside a change
// gesture, outside the ledger's motion scope: knobs, switches, boxes, the pad
// under the hand, the program's own writes.
// DRIVE, learned MIDI controllers and host automation come without a gesture,
// from another thread or inside the motion scope, and leave no trace: they
// never open, name or join a step and never clear REDO. Settings of the pad
// (its PAD child) always count as a hand's. What one step records of the tree
// is one action per run of changes, keeping per property the value before the
// step and the latest one.
//
// A hand's parameter change is recorded the moment it is made, from the value
// the parameter held when the hand's gesture began to the hand's own value,
// and the tree takes it at once. Waiting for the tree's flush would let any other writer of the
// same parameter in the meantime decide what the flush finds, and the hand's
// step would be lost or carry the other writer's value.
class StepRecorder : private juce::ValueTree::Listener,
                     private juce::AudioProcessorParameter::Listener
{
public:
    // One slot per host parameter: the table's rows, then the pad's four axes.
    // The layout is checked against it where it is built.
    static constexpr size_t maxParameters = (size_t) tavo::brum::numParams + 4;

    // `tree` must have been built with `intake`; `history` is the undo
    // manager of the named steps.
    StepRecorder (juce::AudioProcessorValueTreeState& tree, juce::UndoManager& intake, juce::UndoManager& history,
                  const tavo::pad::GestureLedger& gestures);
    ~StepRecorder() override;

    // A parameter the current step changed: its index among the processor's
    // parameters and its plain values before the step and now.
    struct ParameterChange
    {
        int index = -1;
        float before = 0.0f;
        float after = 0.0f;
    };
    std::vector<ParameterChange> parameterChangesInCurrentStep() const;
    // The pad settings the current step changed, in the order first changed:
    // each key with the value it holds now.
    std::vector<std::pair<juce::Identifier, juce::var>> padChangesInCurrentStep() const;
    // True when the current step holds changes and every one of them ended
    // where it began (a stroke that sprang back), so that it changes nothing.
    bool currentStepChangesNothing() const;

    struct Latest;

private:
    void valueTreePropertyChanged (juce::ValueTree& node, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override;
    void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override;
    void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override;
    void valueTreeRedirected (juce::ValueTree&) override;

    void parameterValueChanged (int index, float newValue) override;
    void parameterGestureChanged (int index, bool starting) override;

    void recordHandChange (int index, float normalisedBefore, float written);
    juce::ValueTree shadowOf (const juce::ValueTree& node) const;
    void resync();
    void keepCollectorLast();

    juce::AudioProcessorValueTreeState& apvts;
    juce::UndoManager& intake;
    juce::UndoManager& history;
    const tavo::pad::GestureLedger& gestures;

    // The state as it stood before the change being notified.
    juce::ValueTree shadow;
    std::shared_ptr<Latest> latest;
    juce::Array<const juce::UndoableAction*> intakeActions;

    // Per parameter index: the parameter, its open change gestures, the
    // normalised value it held when a hand's gesture began (message thread,
    // until the gesture's first change or its end), and the value it
    // reported last, whoever wrote it.
    std::array<juce::RangedAudioParameter*, maxParameters> parameters {};
    std::array<std::atomic<int>, maxParameters> gestureDepth {};
    std::array<std::optional<float>, maxParameters> gestureStart {};
    std::array<std::atomic<float>, maxParameters> lastNormalised {};
    // Set while a hand's value is handed to the tree.
    bool handingToTree = false;

    JUCE_DECLARE_NON_COPYABLE (StepRecorder)
};
} // namespace tavo::brum
