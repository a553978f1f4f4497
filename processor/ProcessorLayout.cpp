// The host parameters and their value texts, made from the parameter table.
#include "processor/TavoBrumProcessor.h"

#include "common/Finite.h"

#include <cmath>

namespace
{
using tavo::brum::ParamKind;
using tavo::brum::ParamSpec;

// Ties go to the even integer, as the value texts show them.
int nearestEven (double value)
{
    return static_cast<int> (std::nearbyint (value));
}

juce::String fixed (float value, int decimals)
{
    return juce::String (value, decimals);
}

juce::String formatRowValue (const ParamSpec& row, float rawValue)
{
    // A host may ask for the text of any number; one that is not finite reads as the default.
    const float value = tavo::finiteOr (rawValue, row.def);
    const auto& unit = row.unit;
    if (unit == "BPM")
        return fixed (value, 1) + " BPM";
    if (unit == "ms")
        return juce::String (nearestEven (value)) + " ms";
    if (unit == "s")
        return fixed (value, value < 10.0f ? 2 : 1) + " s";
    if (unit == "Hz")
    {
        if (value >= 1000.0f)
            return fixed (value / 1000.0f, value < 10000.0f ? 2 : 1) + " kHz";
        return (value < 10.0f ? fixed (value, 2) : juce::String ((double) value)) + " Hz";
    }
    if (unit == "x")
        return "x " + fixed (value, 2);
    if (unit == "dB")
        return (value > 0.0f ? "+" : "") + fixed (value, 1) + " dB";
    if (row.max <= 2.0f)
        return juce::String (nearestEven (value * 100.0f)) + "%";
    return fixed (value, 2);
}

// A host may set a toggle anywhere between off and on. The processor reads and
// stores it as off or on; the host reads it back the same way, so that a
// restored or re-read state is what the host sees.
struct WholeToggle : juce::AudioParameterBool
{
    using juce::AudioParameterBool::AudioParameterBool;
    float getValue() const override { return get() ? 1.0f : 0.0f; }
};

std::unique_ptr<juce::RangedAudioParameter> makeParameter (const ParamSpec& row)
{
    const juce::ParameterID id { row.id, 1 };
    switch (row.kind)
    {
        case ParamKind::Real:
            return std::make_unique<juce::AudioParameterFloat> (
                id, row.name, tavo::brum::makeParamRange (row), row.def,
                juce::AudioParameterFloatAttributes()
                    .withLabel (row.unit)
                    .withStringFromValueFunction (TavoBrumProcessor::formatValue (row)));
        case ParamKind::Integer:
            return std::make_unique<juce::AudioParameterInt> (
                id, row.name, static_cast<int> (row.min), static_cast<int> (row.max), static_cast<int> (row.def),
                juce::AudioParameterIntAttributes().withLabel (row.unit));
        case ParamKind::Toggle:
            return std::make_unique<WholeToggle> (id, row.name, tavo::brum::isOn (row.def));
        case ParamKind::Choice:
            return std::make_unique<juce::AudioParameterChoice> (id, row.name, row.choices, static_cast<int> (row.def));
    }
    return {};
}

struct PadAxis
{
    const char* letter;
    float def;
};

// The pad axes in axis order X, Y, Z, W.
constexpr PadAxis padAxes[] = { { "X", 0.5f }, { "Y", 0.5f }, { "Z", 0.0f }, { "W", 0.0f } };

// The step recorder keeps one slot per host parameter.
static_assert (tavo::brum::numParams + std::size (padAxes) == tavo::brum::StepRecorder::maxParameters);
} // namespace

juce::AudioProcessorValueTreeState::ParameterLayout TavoBrumProcessor::createLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;
    for (int i = 0; i < tavo::brum::numParams; ++i)
        if (auto parameter = makeParameter (tavo::brum::getParamSpec (i)))
            layout.add (std::move (parameter));

    for (const auto& axis : padAxes)
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { juce::String ("pad") + axis.letter, 1 },
            juce::String ("WXYZ ") + axis.letter,
            juce::NormalisableRange<float> (0.0f, 1.0f), axis.def));
    return layout;
}

std::function<juce::String (float, int)> TavoBrumProcessor::formatValue (const tavo::brum::ParamSpec& row)
{
    return [spec = &row] (float value, int) { return formatRowValue (*spec, value); };
}
