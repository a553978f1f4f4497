/*
 * Checks the processor from the host's side: its parameters and their texts, its programs, bus
 * layouts, sample rates and undo history. The parameter tests walk the table of rows and compare
 * each one with the JUCE object made from it, then look at the four pad axes behind them. Value
 * texts are tested twice, once through the parameters and once on made-up rows that reach the
 * borders between forms. The remaining tests feed in unusual indices, layouts and rates and check
 * what the processor accepts or puts in their place.
 */
#include "engine/FactoryPresets.h"
#include "tests/support/ProcessorFixture.h"
#include "tests/support/ProcessorProbe.h"

#include <cmath>
#include <limits>

using tavo::test::ProcessorProbe;

namespace
{
using tavo::brum::ParamKind;
using tavo::brum::ParamSpec;
using tavo::test::ProcessorFixture;

TEST_F (ProcessorFixture, HostSeesTheTableRowsThenThePadAxes)
{
    const auto& parameters = processor->getParameters();
    // The fixed indices from 52 to 55 below depend on this count: 52 rows and four axes.
    ASSERT_EQ (parameters.size(), 56);

    for (int i = 0; i < parameters.size(); ++i)
    {
        auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameters[i]);
        ASSERT_NE (withId, nullptr);
        EXPECT_EQ (withId->getVersionHint(), 1) << i;
        if (i < tavo::brum::numParams)
        {
            EXPECT_EQ (withId->getParameterID(), tavo::brum::getParamSpec (i).id);
            // The processor's own array must point at the same object that the host sees, in the
            // same order, because the row number serves as the index for both.
            EXPECT_EQ (processor->params[(size_t) i], parameters[i]);
            EXPECT_EQ (processor->rawValues[(size_t) i], processor->apvts.getRawParameterValue (withId->getParameterID()));
        }
    }

    // X and Y rest in the middle of their travel, Z and W at the bottom.
    const struct { const char* id; const char* name; float def; } axes[] = {
        { "padX", "WXYZ X", 0.5f }, { "padY", "WXYZ Y", 0.5f }, { "padZ", "WXYZ Z", 0.0f }, { "padW", "WXYZ W", 0.0f }
    };
    for (int k = 0; k < 4; ++k)
    {
        auto* axis = dynamic_cast<juce::AudioParameterFloat*> (parameters[52 + k]);
        ASSERT_NE (axis, nullptr);
        EXPECT_EQ (axis->getParameterID(), axes[k].id);
        EXPECT_EQ (axis->getName (100), axes[k].name);
        EXPECT_EQ (axis->get(), axes[k].def);
        EXPECT_EQ (axis->range.start, 0.0f);
        EXPECT_EQ (axis->range.end, 1.0f);
        // A skew of 1 makes the range linear, so the host's normalised value and the axis value
        // are the same number.
        EXPECT_EQ (axis->range.skew, 1.0f);
    }
}

TEST_F (ProcessorFixture, EveryRowHasItsKindRangeDefaultAndLabel)
{
    for (int i = 0; i < tavo::brum::numParams; ++i)
    {
        const auto& row = tavo::brum::getParamSpec (i);
        auto* parameter = processor->params[(size_t) i];
        SCOPED_TRACE (row.id);
        EXPECT_EQ (parameter->getName (100), row.name);
        // Raw values are in the row's own units, not normalised. A toggle holds only 0 or 1, so
        // its default is rounded first, and 0.5 counts as on.
        EXPECT_FLOAT_EQ (*processor->rawValues[(size_t) i], row.kind == ParamKind::Toggle ? (row.def >= 0.5f ? 1.0f : 0.0f)
                                                                                          : row.def);
        switch (row.kind)
        {
            case ParamKind::Real:
            {
                // In a range of 0 to 100 with its centre at 25, a normalised 0.5 has to come back
                // as 25, give or take 0.01. A centre on or outside an end leaves the range linear.
                auto* real = dynamic_cast<juce::AudioParameterFloat*> (parameter);
                ASSERT_NE (real, nullptr);
                EXPECT_EQ (real->range.start, row.min);
                EXPECT_EQ (real->range.end, row.max);
                // An interval of 0 means that the parameter does not snap to steps.
                EXPECT_EQ (real->range.interval, 0.0f);
                EXPECT_EQ (real->getLabel(), row.unit);
                // A centre strictly inside the range sits at the middle of the travel.
                if (row.min < row.centre && row.centre < row.max)
                    EXPECT_NEAR (real->convertFrom0to1 (0.5f), row.centre, 1.0e-4f * (row.max - row.min));
                else
                    EXPECT_EQ (real->range.skew, 1.0f);
                break;
            }
            case ParamKind::Toggle:
                EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (parameter), nullptr);
                EXPECT_EQ (parameter->getLabel(), "");
                break;
            case ParamKind::Choice:
            {
                auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter);
                ASSERT_NE (choice, nullptr);
                EXPECT_EQ (choice->choices, row.choices);
                // For a choice the default is an index into its list, stored as a float in the
                // table.
                EXPECT_EQ (choice->getIndex(), (int) row.def);
                break;
            }
            case ParamKind::Integer:
                EXPECT_NE (dynamic_cast<juce::AudioParameterInt*> (parameter), nullptr);
                break;
        }
    }
}

// The texts the host shows, through the parameters themselves.
TEST_F (ProcessorFixture, ParametersShowTheirValueTexts)
{
    // The values are in plain units; the test normalises them first because hosts ask for text by
    // the normalised value.
    const struct { const char* id; float value; const char* text; } cases[] = {
        { "tempo", 96.0f, "96.0 BPM" },
        { "preDelay", 20.0f, "20 ms" },
        { "decay", 2.8f, "2.80 s" },
        { "decay", 30.0f, "30.0 s" },
        { "cold", 7500.0f, "7.50 kHz" },
        { "highCut", 16000.0f, "16.0 kHz" },
        { "lowCut", 80.0f, "80 Hz" },
        { "windRate", 0.35f, "0.35 Hz" },
        { "ground", 1.1f, "x 1.10" },
        { "output", 6.0f, "+6.0 dB" },
        { "output", -12.0f, "-12.0 dB" },
        { "mix", 0.3f, "30%" },
        { "width", 2.0f, "200%" },
        { "spaceType", 2.0f, "PLATE" },
        { "vaivenCrossing", 4.0f, "1 BAR" },
        { "freeze", 0.0f, "Off" },
        { "windOn", 1.0f, "On" },
    };
    for (const auto& c : cases)
    {
        auto* parameter = processor->apvts.getParameter (c.id);
        ASSERT_NE (parameter, nullptr) << c.id;
        EXPECT_EQ (parameter->getText (parameter->convertTo0to1 (c.value), 0), c.text) << c.id << " " << c.value;
    }
}

ParamSpec rowWithUnit (const char* unit, float min, float max)
{
    ParamSpec row;
    row.unit = unit;
    // The default is a fifth of the maximum, so a text that fell back to it can be recognised: 200
    // ms for a maximum of 1000, 20% for a maximum of 1.
    row.def = 0.2f * max;
    row.min = min;
    row.max = max;
    return row;
}

// The borders between the forms, on exact values.
TEST (ProcessorValueText, BordersBetweenForms)
{
    // Seconds and kilohertz have two decimals below 10 and one from 10 on. Hertz turn into
    // kilohertz at 1000; from 10 up to there whole values have no decimals, and others keep up to
    // three. Exact halves go to the even digit: 2.5 ms gives 2, 3.5 ms gives 4, and 120.25 BPM
    // gives 120.2.
    const struct { const char* unit; float max; float value; const char* text; } cases[] = {
        { "s", 60.0f, 10.0f, "10.0 s" },
        { "s", 60.0f, 9.99f, "9.99 s" },
        { "Hz", 20000.0f, 1000.0f, "1.00 kHz" },
        { "Hz", 20000.0f, 10000.0f, "10.0 kHz" },
        { "Hz", 20000.0f, 9990.0f, "9.99 kHz" },
        { "Hz", 20000.0f, 10.0f, "10 Hz" },
        { "Hz", 20000.0f, 9.99f, "9.99 Hz" },
        { "Hz", 20000.0f, 440.0f, "440 Hz" },
        { "Hz", 20000.0f, 523.25f, "523.25 Hz" },
        { "Hz", 20000.0f, 523.2512f, "523.251 Hz" },
        { "dB", 12.0f, 0.0f, "0.0 dB" },
        { "dB", 12.0f, 0.5f, "+0.5 dB" },
        { "dB", 12.0f, -0.5f, "-0.5 dB" },
        { "ms", 1000.0f, 2.5f, "2 ms" },
        { "ms", 1000.0f, 3.5f, "4 ms" },
        { "BPM", 240.0f, 120.25f, "120.2 BPM" },
        { "x", 2.0f, 0.25f, "x 0.25" },
        { "", 2.0f, 2.0f, "200%" },
        { "", 1.0f, 0.125f, "12%" },
        { "", 1.0f, 0.135f, "14%" },
        { "", 10.0f, 3.14159f, "3.14" },
        { "%", 1.0f, 0.5f, "50%" },
        { "ms", 1000.0f, std::numeric_limits<float>::quiet_NaN(), "200 ms" }, // not finite: the default
        { "", 1.0f, std::numeric_limits<float>::infinity(), "20%" },
    };
    for (const auto& c : cases)
    {
        // The maximum matters for rows without a unit: up to 2 they read as a percentage in these
        // cases, while with a maximum of 10 the value stays a plain number.
        const auto row = rowWithUnit (c.unit, 0.0f, c.max);
        // The length argument of 3 does not cut the text: "523.251 Hz" is expected whole. Nor is
        // the value held to the row's range, as -0.5 dB shows on a row that starts at 0.
        EXPECT_EQ (TavoBrumProcessor::formatValue (row) (c.value, 3), c.text) << c.unit << " " << c.value;
    }
}

TEST_F (ProcessorFixture, ProgramsAreTheFactoryPresets)
{
    const auto& presets = tavo::brum::getFactoryPresets();
    ASSERT_EQ (processor->getNumPrograms(), (int) presets.size());
    // The fixed number catches a preset added or lost, which the comparison with the list's own
    // size cannot.
    EXPECT_EQ (processor->getNumPrograms(), 115);
    EXPECT_EQ (processor->getProgramName (0), "INIT");
    // Valid programs run from 0 to 114; the index on either side of them gives an empty name.
    EXPECT_EQ (processor->getProgramName (114), presets.back().name);
    EXPECT_EQ (processor->getProgramName (-1), "");
    EXPECT_EQ (processor->getProgramName (115), "");
    EXPECT_EQ (processor->getCurrentProgram(), 0);

    // Choosing the current program again is no step and changes nothing.
    const auto before = processor->apvts.copyState().toXmlString();
    processor->setCurrentProgram (0);
    EXPECT_FALSE (processor->undoManager.canUndo());
    // The whole parameter state is compared as text, so a change in any row would show, not just
    // one in the preset's name.
    EXPECT_EQ (processor->apvts.copyState().toXmlString(), before);
    EXPECT_EQ (processor->presetName, "INIT");
}

TEST (ProcessorBuses, StereoOrMonoOnBothSidesOnly)
{
    const auto processor = tavo::test::makeStandaloneProcessor();
    using Set = juce::AudioChannelSet;
    // Input and output must match and be mono or stereo; a disabled input is refused even with a
    // stereo output.
    const struct { Set in; Set out; bool accepted; } cases[] = {
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::mono(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::quadraphonic(), Set::quadraphonic(), false },
        { Set::create5point1(), Set::create5point1(), false },
    };
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (processor->checkBusesLayoutSupported (layout), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }

    juce::AudioProcessor::BusesLayout withoutInput;
    withoutInput.outputBuses.add (Set::stereo());
    // JUCE's checkBusesLayoutSupported turns down a wrong number of buses before it asks the
    // processor. The processor's own check is called directly here, so it has to cope with an
    // empty input list itself.
    EXPECT_FALSE (processor->isBusesLayoutSupported (withoutInput));

    EXPECT_EQ (processor->getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor->getTotalNumInputChannels(), 2);
    EXPECT_EQ (processor->getTotalNumOutputChannels(), 2);
}

// VAIVÉN is timed by the rate the engines run at: a rate they refuse once
// froze the tide at inf.
TEST (ProcessorPreparation, BadRateAndEmptyBlockFallBack)
{
    const auto processor = tavo::test::makeStandaloneProcessor();
    processor->prepareToPlay (0.0, 0);
    // An empty block still gets a scratch buffer of two channels and one sample, never one of size
    // zero.
    EXPECT_EQ (ProcessorProbe::scratch (*processor).getNumChannels(), 2);
    EXPECT_EQ (ProcessorProbe::scratch (*processor).getNumSamples(), 1);

    // Rates that are zero, negative or not finite become 48000. Usable but extreme ones are held
    // to the range of 8000 to 768000, so 1 becomes 8000 and 1.0e9 becomes 768000; 96000 passes
    // unchanged.
    const std::pair<double, double> rates[] = {
        { 0.0, 48000.0 }, { std::nan (""), 48000.0 }, { -44100.0, 48000.0 },
        { std::numeric_limits<double>::infinity(), 48000.0 }, { 1.0, 8000.0 }, { 1.0e9, 768000.0 }, { 96000.0, 96000.0 },
    };
    // The same processor is prepared again each time, so every rate also has to replace what the
    // one before it left.
    for (const auto& [rate, used] : rates)
    {
        processor->prepareToPlay (rate, 256);
        EXPECT_EQ (ProcessorProbe::sampleRate (*processor), used) << rate;
        EXPECT_EQ (ProcessorProbe::scratch (*processor).getNumSamples(), 256);
    }

    processor->prepareToPlay (96000.0, 128);
    // Preparing with a smaller block must bring the scratch size down too, from 256 to 128
    // samples.
    EXPECT_EQ (ProcessorProbe::scratch (*processor).getNumSamples(), 128);
    EXPECT_EQ (processor->getLatencySamples(), 0);
}

// A large step, so that the unit limit, not the step count, starts dropping.
struct HeavyStep : juce::UndoableAction
{
    bool perform() override { return true; }
    bool undo() override { return true; }
    // Sixty of these make 60000 units, enough for the history to start dropping its oldest steps.
    int getSizeInUnits() override { return 1000; }
};

TEST (ProcessorConstruction, UndoHistoryKeepsAtLeastFiftySteps)
{
    const auto processor = tavo::test::makeStandaloneProcessor();
    for (int step = 0; step < 60; ++step)
    {
        // Each action needs its own transaction; otherwise all sixty would form a single step and
        // one undo would take them all back.
        processor->undoManager.beginNewTransaction();
        processor->undoManager.perform (new HeavyStep());
    }
    int undone = 0;
    // undo() returns false once nothing is left, which ends the loop, so the counter holds the
    // number of steps that were kept.
    while (processor->undoManager.undo())
        ++undone;
    EXPECT_EQ (undone, 50);
}

} // namespace
