#include "processor/TavoBrumProcessor.h"

#include "common/Finite.h"
#include "engine/FactoryPresets.h"
#include "processor/MidiInput.h"

TavoBrumProcessor::TavoBrumProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, &treeIntake, "TAVO_BRUM", createLayout())
{
    for (int i = 0; i < tavo::brum::numParams; ++i)
    {
        const auto& id = tavo::brum::getParamSpec (i).id;
        params[(size_t) i] = apvts.getParameter (id);
        rawValues[(size_t) i] = apvts.getRawParameterValue (id);
    }

    values = tavo::brum::getDefaultValues();
    for (size_t i = 0; i < values.size(); ++i)
        heardValues[i].store (values[i]);

    padEngine = std::make_unique<tavo::pad::Engine> (apvts, makePadSetup());

    buildMidiMap();

    // Host and MIDI writes reach the tree through its own flush on the
    // message thread: the watch never runs on the audio thread.
    apvts.state.addListener (&treeWatch);
    // A host's first read may come while the message thread cannot answer.
    publishHostView ({});
    startTimer (100);
}

TavoBrumProcessor::~TavoBrumProcessor()
{
    // A host's call handed to the message thread would otherwise run on a processor that is going.
    hostCalls.close();
    // The timer would otherwise call into members that are being destroyed.
    stopTimer();
    apvts.state.removeListener (&treeWatch);
}

const juce::String TavoBrumProcessor::getName() const
{
    return "TAVO BRUM";
}

void TavoBrumProcessor::prepareToPlay (double newSampleRate, int samplesPerBlock)
{
    midiScratch.ensureSize ((size_t) tavo::midiScratchBytes);

    for (size_t i = 0; i < values.size(); ++i)
        if (rawValues[i] != nullptr)
            values[i] = tavo::finiteOr (rawValues[i]->load(), tavo::brum::getParamSpec ((int) i).def);

    // The device restarts at the rate and block size it had whenever a port
    // gains or loses its last connection (JACK: a player that ends): the
    // engines, engine B's part in the blend and the ferry go on from where
    // they were, so a ringing tail decays as it would have. Only a new rate
    // or block size prepares the engines anew, and silences them.
    const auto rate = tavo::brum::usableSampleRate (newSampleRate);
    const bool restart = preparedBlockSize.has_value() && *preparedBlockSize == samplesPerBlock && rate == sampleRate;
    if (! restart)
    {
        engineA.prepare (newSampleRate, samplesPerBlock);
        engineB.prepare (newSampleRate, samplesPerBlock);
        engineBRunning = false;
        crossfade = 0.0f;
    }
    preparedBlockSize = samplesPerBlock;

    // The host may change the channels at any prepare; the block copies into
    // scratch afresh each time, so resizing it loses nothing that sounds.
    const int channels = juce::jmax (2, getTotalNumOutputChannels());
    const int samples = juce::jmax (1, samplesPerBlock);
    if (scratch.getNumChannels() != channels || scratch.getNumSamples() != samples)
    {
        scratch.setSize (channels, samples);
        scratch.clear();
    }

    // VAIVÉN is timed by the rate the engines run at.
    sampleRate = rate;
    setLatencySamples (0);
}

void TavoBrumProcessor::releaseResources() {}

double TavoBrumProcessor::getTailLengthSeconds() const { return 30.0; }
bool TavoBrumProcessor::acceptsMidi() const { return true; }
bool TavoBrumProcessor::producesMidi() const { return false; }
bool TavoBrumProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* TavoBrumProcessor::createEditor()
{
    return editorMaker != nullptr ? editorMaker (*this) : nullptr;
}

bool TavoBrumProcessor::hasEditor() const { return editorMaker != nullptr; }

int TavoBrumProcessor::getNumPrograms()
{
    return (int) tavo::brum::getFactoryPresets().size();
}

int TavoBrumProcessor::getCurrentProgram()
{
    // A host may ask on a thread of its own (see the host entry points).
    if (tavo::brum::HostCalls::runsHere())
        return factoryIndex;
    auto program = std::make_shared<std::atomic<int>> (0);
    if (hostCalls.run ([this, program] { program->store (factoryIndex); }))
        return program->load();
    return hostView.read()->program;
}

void TavoBrumProcessor::setCurrentProgram (int index)
{
    // A host may ask on a thread of its own (see the host entry points).
    const bool forHost = ! tavo::brum::HostCalls::runsHere();
    hostCalls.run ([this, index, forHost]
    {
        if (index == factoryIndex)
            return;
        loadFactoryPreset (index);
        if (forHost)
            publishHostView ({});
    });
}

const juce::String TavoBrumProcessor::getProgramName (int index)
{
    const auto& presets = tavo::brum::getFactoryPresets();
    // Taken as unsigned, a negative index fails the bound too.
    if ((size_t) (unsigned int) index < presets.size())
        return presets[(size_t) index].name;
    return {};
}

void TavoBrumProcessor::changeProgramName (int, const juce::String&) {}

bool TavoBrumProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();
    return input == layouts.getMainOutputChannelSet()
        && (input == juce::AudioChannelSet::stereo() || input == juce::AudioChannelSet::mono());
}

void TavoBrumProcessor::timerCallback()
{
    // MIDI work touches files and the undo history: message thread only.
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    if (messageManager == nullptr || ! messageManager->isThisTheMessageThread())
        return;
    runMidi();
    checkSession();
}
