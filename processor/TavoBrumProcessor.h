#pragma once

#include "engine/Engine.h"
#include "engine/ParamTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <functional>
#include <optional>

// The plug-in processor: host parameters built from the parameter table, two
// engines on the audio thread, MIDI control, saved state and the undo history.
// Its operations are split by concern: construction and host interface
// (TavoBrumProcessor.cpp), the audio block (ProcessorAudio.cpp), and further
// files beside them for VAIVÉN, MIDI, undo steps and saved state.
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
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& name) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;
    void timerCallback() override;

    // The 56 host parameters: the 52 table rows in order, then the pad axes X, Y, Z, W.
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    // The value text of a real row: takes the plain value and a maximum length
    // (ignored). Keeps a pointer to the row, which must outlive it.
    static std::function<juce::String (float, int)> formatValue (const tavo::brum::ParamSpec& row);

    // Whether one MIDI event passes the input filter: channel 0 is omni, and
    // program changes are dropped while they are switched off.
    static bool passesMidiFilter (const juce::uint8* data, int numBytes, int channel, bool programChanges) noexcept;

    // Bytes of MIDI that midiScratch holds without growing, reserved in prepareToPlay.
    static constexpr int midiScratchBytes = 8192;

    // Saved state and user preset files (ProcessorState.cpp). The state tree
    // is the parameter tree with the preset identity, without the blob's MIDI
    // and shore children; the folder is only named, never created; a file
    // that is not a preset of ours gives nothing.
    juce::ValueTree makeStateTree();
    static juce::File getUserPresetFolder();
    std::optional<tavo::brum::ParamValues> filePresetValues (const juce::File& file) const;

    // Members in declaration order; they are reached directly by the other
    // parts of the processor and by the editor.
    std::function<void (const juce::String&)> onStatus;
    juce::UndoManager undoManager { 30000, 50 };
    juce::AudioProcessorValueTreeState apvts;
    std::array<juce::RangedAudioParameter*, tavo::brum::numParams> params {};
    std::array<std::atomic<float>*, tavo::brum::numParams> rawValues {};
    tavo::brum::ParamValues values {};
    std::array<std::atomic<float>, tavo::brum::numParams> heardValues {};
    std::atomic<juce::uint32> heardTimeMs { 0 };
    tavo::brum::Engine engineA;
    double sampleRate = 44100.0;
    std::atomic<bool> signalSeen { false };
    // ferry and shores come here, with the VAIVÉN ferry.
    std::array<float, tavo::brum::numParams> liveNormalised {};
    std::array<float, tavo::brum::numParams> blendA {};
    std::array<float, tavo::brum::numParams> blendB {};
    tavo::brum::Engine engineB;
    juce::AudioBuffer<float> scratch;
    tavo::brum::ParamValues valuesB {};
    float crossfade = 0.0f;
    bool engineBRunning = false;
    // rollBlend comes here, with the RANDOM records.
    juce::String presetName { "INIT" };
    int factoryIndex = 0;
    // randomSession comes here, with the RANDOM records.
    juce::Random random;
    // midiMap comes here, with the MIDI map.
    std::atomic<int> midiChannel { 0 };
    std::atomic<int> midiOutChannel { 1 };
    std::atomic<bool> midiProgramChange { true };
    std::atomic<bool> midiThru { false };
    juce::MidiBuffer midiScratch;
    // padEngine comes here, with the pad engine.
    bool randomRequested = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TavoBrumProcessor)
};
