#pragma once

#include "engine/Engine.h"
#include "engine/ParamTable.h"
#include "processor/Ferry.h"
#include "pad/Engine.h"
#include "processor/HostCalls.h"
#include "processor/MidiMap.h"
#include "processor/ParameterLanding.h"
#include "processor/StepRecorder.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace tavo::test
{
struct ProcessorProbe;
}

// The plug-in processor: host parameters built from the parameter table, two
// engines on the audio thread, MIDI control, saved state and the undo history.
// Its operations are split by concern: construction and host interface
// (TavoBrumProcessor.cpp), the host parameters (ProcessorLayout.cpp), the
// audio block (ProcessorAudio.cpp), and further files beside them for VAIVÉN,
// MIDI, undo steps, saved state and the session watch. Pure pieces stand in their own units:
// MidiInput, ShoreText and the MIDI map's target names.
class TavoBrumProcessor : public juce::AudioProcessor,
                          public juce::Timer
{
public:
    TavoBrumProcessor();
    ~TavoBrumProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double newSampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    // The host's programs and state. A plug-in host may call these on a
    // thread of its own, while the message thread's timers and the window
    // read and replace what they touch (the parameter tree, the preset name,
    // the shores, the MIDI map). So every one of them runs on the message
    // thread, or where it holds it, through `hostCalls` (HostCalls.h): on
    // the message thread itself (the standalone) as it is; from another
    // thread handed to the message thread, its caller waiting at most a
    // second and a half, one caller at a time in the process. A change
    // (setCurrentProgram, setStateInformation) that cannot wait that long is
    // done by the message thread once it is free, in the order the calls
    // came. A read (getStateInformation, getCurrentProgram) that cannot wait
    // gets `hostView`: the state and program as last saved or changed for a
    // host, an immutable copy that nothing replaces under its reader. Once
    // the message loop has stopped, calls run on their caller's thread, one
    // at a time. The program names are constants and read anywhere.
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& name) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

private:
    struct HostView
    {
        juce::MemoryBlock state;
        int program = 0;
    };
    tavo::brum::HostCalls hostCalls;
    tavo::brum::Published<HostView> hostView;

    // The save and the restore themselves (ProcessorState.cpp), run where
    // `hostCalls` runs them; `publishHostView` saves for `hostView`.
    void writeState (juce::MemoryBlock& destData);
    void restoreState (const void* data, int sizeInBytes);
    void publishHostView (juce::MemoryBlock state);

public:
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void timerCallback() override;

    // The window is built by the editor layer, which this layer never
    // includes: the application installs its maker (editor/CreateEditor.h)
    // before it makes the processor. Without one there is no window.
    using EditorMaker = juce::AudioProcessorEditor* (*) (TavoBrumProcessor&);
    static inline EditorMaker editorMaker = nullptr;

    // The 56 host parameters: the 52 table rows in order, then the pad axes X, Y, Z, W.
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    // A stored VAIVÉN setting: a name and all 52 parameters in plain units.
    struct Shore
    {
        juce::String name;
        tavo::brum::ParamValues values {};
    };

    // Slots A to H; slot 0 (A) is never filled: it stands for the live knobs.
    using Shores = std::array<std::optional<Shore>, tavo::vaiven::Ferry::numShores>;

    // Makes the given shores current and hands slots 1 to 7 to the audio
    // thread through the ferry. Message thread.
    void putShores (const Shores& newShores);

    // The value text of a real row: takes the plain value and a maximum length
    // (ignored). Keeps a pointer to the row, which must outlive it.
    static std::function<juce::String (float, int)> formatValue (const tavo::brum::ParamSpec& row);


    // A MIDI target's display text.
    juce::String describeMidiTarget (int target) const;

    // Saved state and user preset files (ProcessorState.cpp). The state tree
    // is the parameter tree with the preset identity, without the blob's MIDI
    // and shore children; the folder is only named, never created; a file
    // that is not a preset of ours gives nothing.
    juce::ValueTree makeStateTree();
    static juce::File getUserPresetFolder();
    std::optional<tavo::brum::ParamValues> filePresetValues (const juce::File& file) const;
    // The same, with a value that is not a finite number taken from `nonFinite`.
    std::optional<tavo::brum::ParamValues> filePresetValues (const juce::File& file,
                                                             const tavo::brum::ParamValues& nonFinite) const;

    // The preset identity as one value: the name shown and the factory index.
    struct Held
    {
        juce::String name;
        int factory = 0;
    };

    // The last RANDOM roll, from which the amount slider blends (plain units).
    struct RollBlend
    {
        tavo::brum::ParamValues from {};     // before the roll
        tavo::brum::ParamValues to {};       // the roll at full strength
        tavo::brum::ParamValues written {};  // what the last blend left in the parameters
        std::array<float, tavo::brum::numParams> thresholds {}; // switching points of toggles and choices
    };

    // What ORIGINAL and BACK TO RANDOM switch between; a session exists while
    // `original` is engaged.
    struct RandomSession
    {
        std::optional<tavo::brum::ParamValues> original;
        std::optional<Held> originalHeld;
        Shores originalShores;
        Shores rolledShores;
        tavo::brum::ParamValues rolled {};
        Held rolledHeld { "INIT", 0 };
        bool showingOriginal = false;
    };

    //==== named undo steps (message thread) ===================================
    // Applies a whole vector as the step `stepName` (made by HistoryPanel::name).
    void setValues (const tavo::brum::ParamValues& wanted, const juce::String& stepName);
    // Applies factory preset `index` as one step, keeping the performance settings.
    void loadFactoryPreset (int index);
    // Flips HIELO as a step of its own.
    void toggleFreeze();
    // Records the change from `before` to the current identity in the current step.
    void addHeldStep (const Held& before);
    // Installs `wanted` and records the swap in the current step, unless nothing differs.
    void swapShoresInStep (const Shores& wanted);
    // Lands the VAIVÉN point at `to` as part of the current step; undo lands it back at `from`.
    void landFerryInStep (const tavo::vaiven::Ferry::Landing& from, const tavo::vaiven::Ferry::Landing& to);
    // Puts the modules named by the keys (and, with "SHORES", the shores) back
    // as one step; returns the keys that took effect.
    juce::StringArray applyReset (const juce::StringArray& keys);
    // Moves the live parameters to the last roll's blend at `amount`; opens no step.
    void blendLive (float amount);
    // Forgets the RANDOM session and the last roll.
    void endRandomSession();

    // Whoever keeps the saved state (the application's settings file) hears
    // through this, at the processor's next tick on the message thread, that
    // something the state holds has changed since it was last told: a
    // parameter (whichever thread wrote it), the pad, the preset identity,
    // the shores, the MIDI map or the MIDI settings. Installing it takes what
    // is there now as known, so a state just restored is not news. Nothing is
    // said while nothing changes, and never on the audio thread.
    void watchSession (std::function<void()> onChange);

    // Members in declaration order. Public are those the window reaches (the
    // pad engine for the pad window); the rest belongs to the processor's own files.
    std::function<void (const juce::String&)> onStatus;
    juce::UndoManager undoManager { 30000, 50 };

private:
    // The parameter tree records into this; the recorder hands on to the
    // history what a hand made (see StepRecorder).
    juce::UndoManager treeIntake;

public:
    juce::AudioProcessorValueTreeState apvts;
    std::array<juce::RangedAudioParameter*, tavo::brum::numParams> params {};
    std::array<std::atomic<float>*, tavo::brum::numParams> rawValues {};

private:
    tavo::brum::ParamValues values {};

public:
    std::array<std::atomic<float>, tavo::brum::numParams> heardValues {};
    std::atomic<juce::uint32> heardTimeMs { 0 };
    tavo::brum::Engine engineA;

private:
    double sampleRate = 44100.0;
    // The block size of the last prepareToPlay; none before the first.
    std::optional<int> preparedBlockSize;

public:
    std::atomic<bool> signalSeen { false };
    tavo::vaiven::Ferry ferry;
    Shores shores;

private:
    std::array<float, tavo::brum::numParams> liveNormalised {};
    std::array<float, tavo::brum::numParams> blendA {};
    std::array<float, tavo::brum::numParams> blendB {};
    tavo::brum::Engine engineB;
    juce::AudioBuffer<float> scratch;
    tavo::brum::ParamValues valuesB {};
    float crossfade = 0.0f;
    bool engineBRunning = false;

    // While VAIVÉN is off: what the engines' settings depend on, in the last
    // block and where they were last worked out ahead for VAIVÉN coming on.
    struct AheadKey
    {
        tavo::brum::ParamValues values {};
        bool hostSync = false, isPlaying = false;
        int numerator = 0;
        double bpm = 0.0;
        int shores = -1;

        bool matches (const tavo::brum::ParamValues& v, const tavo::brum::Transport& t, int s) const noexcept;
        void take (const tavo::brum::ParamValues& v, const tavo::brum::Transport& t, int s) noexcept;
        void forget() noexcept { shores = -1; } // matches nothing
    };
    AheadKey lastOffKey, aheadKey;
    tavo::brum::ParamValues aheadValues {};

public:
    std::optional<RollBlend> rollBlend;
    juce::String presetName { "INIT" };
    int factoryIndex = 0;
    RandomSession randomSession;
    juce::Random random;
    std::unique_ptr<tavo::MidiMap> midiMap;
    std::atomic<int> midiChannel { 0 };

private:
    std::atomic<int> midiOutChannel { 1 };

public:
    std::atomic<bool> midiProgramChange { true };

private:
    std::atomic<bool> midiThru { false };
    juce::MidiBuffer midiScratch;

public:
    // The one count of open change gestures per parameter, shared by the pad
    // engine, the window and the program's own writes, so that a host sees
    // them balanced.
    tavo::pad::GestureLedger gestures;
    std::unique_ptr<tavo::pad::Engine> padEngine;
    bool randomRequested = false;
    // Motion never reaches the history; one step holds each moved property once (see StepRecorder).
    tavo::brum::StepRecorder recorder { apvts, treeIntake, undoManager, gestures };
    // Values the tree hands back (undo, redo, restore) land exactly (see ParameterLanding).
    tavo::brum::ParameterLanding landing { apvts, undoManager };

private:
    friend struct tavo::test::ProcessorProbe;

    // What the state's part beside the parameter tree is made of, read in
    // one go (ProcessorState.cpp): the preset identity, the MIDI settings, the
    // learned links' slots and the shores. Message thread.
    struct StateBeside
    {
        juce::String presetName;
        int factoryIndex = 0;
        std::array<int, 4> midiSettings {}; // channel, program change, thru, out channel
        tavo::MidiMap::SlotValues links {};
        Shores shores;

        // Every field; shore values bit for bit, so a stored NaN equals itself
        // (ProcessorSession.cpp).
        bool operator== (const StateBeside& other) const;
    };
    StateBeside readStateBeside() const;
    // The part of the saved state beside the parameter tree, as it is saved:
    // the preset identity and version as properties, then the MIDI_MAP,
    // MIDI_SETTINGS and VAIVEN children, built from `inputs` alone. The blob,
    // the preset file and the session watch all take it from here, so the
    // watch, comparing the inputs, sees every field the state holds.
    juce::ValueTree makeStateBeside (const StateBeside& inputs) const;
    juce::ValueTree makeStateBeside() const { return makeStateBeside (readStateBeside()); }
    // The parameter tree's copy with the properties of `beside` set on it.
    juce::ValueTree makeParameterState (const juce::ValueTree& beside);

    class TreeWatch final : public juce::ValueTree::Listener
    {
    public:
        // Set by any change in the tree, read and cleared by the session check.
        std::atomic<bool> changed { false };

    private:
        void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override { changed = true; }
        void valueTreeChildAdded (juce::ValueTree&, juce::ValueTree&) override { changed = true; }
        void valueTreeChildRemoved (juce::ValueTree&, juce::ValueTree&, int) override { changed = true; }
        void valueTreeChildOrderChanged (juce::ValueTree&, int, int) override { changed = true; }
        void valueTreeRedirected (juce::ValueTree&) override { changed = true; }
    };

    // The timer's part: tells the watcher once when anything changed.
    void checkSession();

    TreeWatch treeWatch;
    // What the state beside the tree was made of at the last tick, and the
    // part as the watcher was last told of it; the tree tells its own changes.
    StateBeside sessionInputs;
    juce::ValueTree sessionBeside;
    std::function<void()> onSessionChange;

    // MIDI: the learned map read from "MIDI Map.xml" (construction) and the
    // timer's MIDI work (reports, programs, actions).
    void buildMidiMap();
    void runMidi();

    // Engine A in the buffer, engine B on a copy in scratch, then a linear
    // crossfade from the previous block's weight of B to `weightB`.
    void runBothEngines (juce::AudioBuffer<float>& buffer, const tavo::brum::Transport& transport,
                         float weightB) noexcept;

    // While VAIVÉN is off: once the values rest, both engines' settings for
    // VAIVÉN coming on are worked out ahead, and now and then what its block
    // reads is touched, so that the block it comes on in costs what the next does.
    void prepareVaivenStart (const tavo::vaiven::Ferry::Clock& clock) noexcept;
    void previewVaivenStart (const tavo::vaiven::Ferry::Clock& clock) noexcept;
    void warmVaiven (const tavo::vaiven::Ferry::Clock& clock) noexcept;

    // The pad engine's targets, sections, built-in templates and file.
    tavo::pad::Engine::Setup makePadSetup();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TavoBrumProcessor)
};
