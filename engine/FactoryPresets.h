#pragma once

#include "engine/ParamTable.h"

#include <vector>

namespace tavo::brum
{
// The six voicings of the cloud, in the order of the TYPE texts.
enum class SpaceType : int
{
    Hall = 0,
    Room = 1,
    Plate = 2,
    Spring = 3,
    Shimmer = 4,
    Cloud = 5
};

// A factory preset: a complete parameter vector with its name and menu section.
struct Preset
{
    juce::String name;
    juce::String category;
    ParamValues values {};
};

// The 115 factory presets in their fixed order; a preset's position is its
// program number. Built once, on first use; read-only afterwards.
const std::vector<Preset>& getFactoryPresets();
} // namespace tavo::brum
