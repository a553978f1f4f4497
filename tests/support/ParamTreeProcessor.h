#pragma once

#include "engine/ParamTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

namespace tavo::test
{
// A minimal processor holding the parameter tree as the product lays it out:
// the 52 table parameters (ranges from the table) and the four pad axes, state
// type "TAVO_BRUM", one undo manager of 30000 units / 50 transactions. Header
// only: it needs the GUI-side JUCE modules, which only some suites link.
class ParamTreeProcessor : public juce::AudioProcessor
{
public:
    ParamTreeProcessor()
        : juce::AudioProcessor (BusesProperties().withInput ("Input", juce::AudioChannelSet::stereo())
                                                 .withOutput ("Output", juce::AudioChannelSet::stereo())),
          apvts (*this, &undoManager, "TAVO_BRUM", createLayout())
    {
        for (int i = 0; i < brum::numParams; ++i)
            params[(size_t) i] = apvts.getParameter (brum::getParamSpec (i).id);
    }

    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        for (int i = 0; i < brum::numParams; ++i)
        {
            const auto& spec = brum::getParamSpec (i);
            const juce::ParameterID id { spec.id, 1 };
            switch (spec.kind)
            {
                case brum::ParamKind::Real:
                {
                    const auto unit = spec.unit;
                    auto text = [unit] (float v, int) {
                        // Enough like the product's texts: kHz ends in its own unit,
                        // a factor starts with it.
                        if (unit == "Hz" && v >= 1000.0f)
                            return juce::String (v / 1000.0f, 2) + " kHz";
                        if (unit == "x")
                            return "x " + juce::String (v, 2);
                        return juce::String (v, 2);
                    };
                    layout.add (std::make_unique<juce::AudioParameterFloat> (
                        id, spec.name, brum::makeParamRange (spec), spec.def,
                        juce::AudioParameterFloatAttributes().withLabel (spec.unit).withStringFromValueFunction (text)));
                    break;
                }
                case brum::ParamKind::Toggle:
                    layout.add (std::make_unique<juce::AudioParameterBool> (id, spec.name, spec.def >= 0.5f));
                    break;
                case brum::ParamKind::Choice:
                    layout.add (std::make_unique<juce::AudioParameterChoice> (id, spec.name, spec.choices, (int) spec.def));
                    break;
                case brum::ParamKind::Integer:
                    layout.add (std::make_unique<juce::AudioParameterInt> (id, spec.name, (int) spec.min, (int) spec.max, (int) spec.def));
                    break;
            }
        }
        const char* letters[] = { "X", "Y", "Z", "W" };
        const float defaults[] = { 0.5f, 0.5f, 0.0f, 0.0f };
        for (int axis = 0; axis < 4; ++axis)
            layout.add (std::make_unique<juce::AudioParameterFloat> (
                juce::ParameterID { juce::String ("pad") + letters[axis], 1 }, juce::String ("WXYZ ") + letters[axis],
                juce::NormalisableRange<float> (0.0f, 1.0f), defaults[axis]));
        return layout;
    }

    // The product's pad targets: every Real row outside 40..50, in row order.
    std::vector<juce::RangedAudioParameter*> padTargets() const
    {
        std::vector<juce::RangedAudioParameter*> targets;
        for (int i = 0; i < brum::numParams; ++i)
            if (brum::getParamSpec (i).kind == brum::ParamKind::Real && (i < 40 || i > 50))
                targets.push_back (params[(size_t) i]);
        return targets;
    }

    // The undo steps the history holds (each transaction is one).
    int numTransactions() const { return undoManager.getUndoDescriptions().size(); }

    // What the tree's own timer does: pushes changed parameter values into the
    // state, recorded by the undo manager (copying the state flushes first).
    void flushParametersToTree() { apvts.copyState(); }

    const juce::String getName() const override { return "TEST"; }
    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return {}; }
    void changeProgramName (int, const juce::String&) override {}
    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}

    juce::UndoManager undoManager { 30000, 50 };
    juce::AudioProcessorValueTreeState apvts;
    std::array<juce::RangedAudioParameter*, brum::numParams> params {};
};
} // namespace tavo::test
