#pragma once

#include <juce_core/juce_core.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

namespace tavo::brum
{
enum class ParamKind : int
{
    Real = 0,
    Integer = 1,
    Toggle = 2,
    Choice = 3
};

// One row of the parameter table.
struct ParamSpec
{
    juce::String id;
    juce::String name;
    juce::String unit;
    ParamKind kind = ParamKind::Real;
    float min = 0.0f;
    float max = 1.0f;
    float def = 0.0f;
    float centre = 0.0f;
    juce::StringArray choices;
};

inline constexpr int numParams = 52;

// One value per table row, in table order, in plain units.
using ParamValues = std::array<float, numParams>;

// Indices of the rows other code names directly.
namespace param
{
    enum Index : int
    {
        spaceType = 0, preDelay, preSync, size, decay, diffusion, cold, ground, freeze,
        windOn, windRate, windDepth, drift,
        lightOn, lightPitch, lightAmount, lightTone,
        rainOn, rainDensity, rainSize, rainPitch, rainSpread,
        stormOn, drive, thunder,
        shapeOn, bloom, duck, gateOn, gateLength,
        mix, dryOn, early, cloudLevel, rainLevel, thunderLevel, lowCut, highCut, width, output,
        vaivenOn, vaivenPos, vaivenRoute, vaivenTide, vaivenTideRate, vaivenTideShape,
        vaivenCrossing, tempo, vaivenPad, vaivenPadX, vaivenPadY, mixLock
    };
}

// A toggle row counts as on from 0.5.
constexpr bool isOn (float toggle) noexcept
{
    return toggle >= 0.5f;
}

// A choice row's value truncated to its index and held to 0..last; NaN gives 0.
constexpr int choiceIndex (float value, int last) noexcept
{
    if (! (value > 0.0f))
        return 0;
    if (value >= (float) last)
        return last;
    return (int) value;
}

// The row at index, clamped into 0..51. Built once, on first use.
const ParamSpec& getParamSpec (int index);

// The range of a row: linear from min to max, skewed so that a centre strictly
// inside the range sits at normalised 0.5. Host parameters, the RANDOM roll and
// every blend normalise through this one range so that they agree to the bit.
juce::NormalisableRange<float> makeParamRange (const ParamSpec& spec);
const juce::NormalisableRange<float>& getParamRange (int index);

// Every row's default.
const ParamValues& getDefaultValues();

// The row whose id is exactly `id`, or -1.
int findParamRow (const juce::String& id);
} // namespace tavo::brum
