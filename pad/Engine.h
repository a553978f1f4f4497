#pragma once

#include "pad/Drive.h"
#include "pad/GestureLedger.h"
#include "pad/Template.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <utility>
#include <vector>

namespace tavo::test
{
struct PadEngineProbe;
}

namespace tavo::pad
{
// Axes are ordered X, Y, Z, W (axisLetter clamps the axis to 0..3); corners
// W, X, Y, Z: W top left, X top right, Y bottom left, Z bottom right.
const char* axisLetter (int axis);
inline constexpr const char* cornerLetter[4] = { "W", "X", "Y", "Z" };

// The window-less half of the WXYZ pad. Four axis parameters move chosen target
// parameters (AXES) or blend four corners (CORNERS); DRIVE moves the dot by
// itself in tempo. Every setting lives in the PAD child of the parameter tree's
// state, so it is saved with the state and undone with the rest. Its
// operations are split by concern: setup and settings (EngineSetup.cpp), the
// tick carrying the axes to the targets (EngineMotion.cpp), the touch and its
// gestures (EngineGestures.cpp), DRIVE (EngineDrive.cpp) and templates
// (EngineTemplates.cpp).
class Engine : public juce::Timer,
               public juce::AudioProcessorValueTreeState::Listener,
               public juce::ValueTree::Listener
{
public:
    struct Setup
    {
        // A target index, everywhere in the pad, is a position in this list.
        std::vector<juce::RangedAudioParameter*> targets;
        std::function<juce::String (int)> sectionOf;
        std::vector<Template> templates;   // the first one sets up a fresh pad
        juce::File templatesFile;
        bool allowRandom = false;
        juce::String prefix { "pad" };
        // Shared with the other writers of the same parameters; the engine
        // keeps its own when none is given.
        GestureLedger* gestures = nullptr;
        // The undo manager whose undo and redo move the axes; the tree's own
        // when none is given.
        juce::UndoManager* history = nullptr;
    };

    Engine (juce::AudioProcessorValueTreeState& tree, Setup setupToUse);
    ~Engine() override;

    void timerCallback() override;
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& property) override;
    void valueTreeChildAdded (juce::ValueTree& parent, juce::ValueTree& child) override;
    void valueTreeChildRemoved (juce::ValueTree& parent, juce::ValueTree& child, int index) override;
    void valueTreeRedirected (juce::ValueTree& tree) override;
    // May run on any thread, the audio thread included (a learned MIDI
    // controller): it only raises a flag, without allocating.
    void parameterChanged (const juce::String& parameterID, float newValue) override;

    // PAD, created (as the last child, without undo) when the state has none.
    juce::ValueTree padTree() const;

    bool isOn() const;
    bool isCorners() const;
    bool isHold() const;
    bool isDriveOn() const;
    int driveShape() const;
    int driveRate() const;
    float driveSize() const;
    juce::String templateName() const;
    bool cornerDown (int slot) const;
    int axisTarget (int slot) const;
    int cornerTarget (int slot) const;
    int target (int slot) const;

    // One PAD property, through the undo manager (joins its current transaction).
    void set (const juce::String& key, const juce::var& value);
    juce::String valueText (int targetIndex, float normalised) const;

    void beginTouch();
    // Ends the touch's gestures; asked from another thread, at the next tick.
    void endTouch();
    void letGo();
    // A hand's move of one axis outside a touch (the window's wheel and its
    // RESET key): written inside a gesture and carried to the targets at once,
    // so that the step the hand makes holds the dot and the targets together.
    void handMove (int axis, float normalised);
    void setDrive (bool on);

    void applyTemplate (const Template& chosen, bool undoable);
    std::vector<Template> userTemplates() const;
    // False when nothing was written: the file could not be written, or it
    // holds something unreadable that a save would destroy.
    bool writeUserTemplates (const std::vector<Template>& templates);

private:
    friend struct tavo::test::PadEngineProbe;

    // The timer's work at a given time on the high-resolution millisecond
    // clock; the timer passes the real clock, tests their own.
    void tick (double nowMs);
    void ensureSetup();
    // A restored state or an undo moved the axes: they are taken in as they
    // are, and the open touch is forgotten, before anything else reads them.
    void takeRehome();
    // Takes in the axes' moves and carries them to the targets; moves no hand
    // made are carried as motion.
    void carryMoves (bool byHand, juce::uint32 nowCounter);

    juce::AudioProcessorValueTreeState& apvts;

public:
    const Setup setup;

private:
    GestureLedger ownGestures;
    GestureLedger& gestures;
    const std::array<juce::String, 4> axisIds;   // prefix + letter, made once

public:
    std::array<juce::RangedAudioParameter*, 4> axes {};

private:
    std::array<std::atomic<bool>, 4> axisMoved {};
    std::array<float, 4> axisValue {};
    bool gestureOpen = false;

public:
    bool touching = false;

private:
    std::atomic<bool> writingAxes { false };
    std::atomic<bool> rehome { false };
    std::array<float, 2> home { { 0.5f, 0.5f } };
    std::vector<std::pair<int, float>> touched;
    juce::uint32 lastMoveMs = 0;

public:
    std::atomic<int> revision { 0 };
    // The transport, stored by the audio block once per block: lock-free stores.
    static_assert (std::atomic<double>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);
    std::atomic<double> bpm { 120.0 };
    std::atomic<double> ppqPosition { 0.0 };
    std::atomic<bool> isPlaying { false };
    std::array<float, 2> anchor { { 0.5f, 0.5f } };

private:
    double phase = 0.0;
    double lastTickMs = 0.0;

public:
    int driftStep = -1;

private:
    std::array<float, 2> driftFrom {};
    std::array<float, 2> driftTo {};
    juce::Random random;

    float axisNow (int axis) const;
    bool movedByUndoOrRedo() const;
    juce::RangedAudioParameter* targetParameter (int targetIndex) const;
    int targetIndexOf (const juce::Identifier& key) const;
    void writeTarget (int targetIndex, float normalised);
    void writeAxis (int axis, float normalised);
    void blendCorners();
    void driveStep (double dt);
    // Puts into the current undo step what DRIVE moves, as it stands at a switch.
    void recordDriven();
    void endGesturesOf (const std::vector<std::pair<int, float>>& entries);
    // endTouch's work, on the message thread.
    void closeTouch();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Engine)
};
} // namespace tavo::pad
