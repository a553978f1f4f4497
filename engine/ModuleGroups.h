#pragma once

#include "engine/ParamTable.h"

#include <juce_core/juce_core.h>

#include <array>

namespace tavo::brum
{
// The modules of the effect, each a run of consecutive table rows. Every row
// belongs to exactly one module.
enum class Module : int
{
    cloud = 0, wind, light, rain, storm, shape, mixer, vaiven
};

struct ModuleGroup
{
    Module module;
    const char* key;     // UTF-8; the part key of RANDOM and RESET (VAIVÉN is a part of neither)
    const char* section; // the pad's target menu section; empty where the pad has no targets
    int first;           // first row
    int last;            // last row, included

    constexpr bool contains (int row) const noexcept { return row >= first && row <= last; }
    juce::String keyText() const { return juce::String::fromUTF8 (key); }
};

inline constexpr int numModules = 8;

// HIELO sits in CLOUD, TEMPO and MIX LOCK in VAIVÉN; the users that treat
// them apart say so against those rows.
inline constexpr std::array<ModuleGroup, numModules> moduleGroups { {
    { Module::cloud, "CLOUD", "THE CLOUD", param::spaceType, param::freeze },
    { Module::wind, "WIND", "WIND", param::windOn, param::drift },
    { Module::light, "LIGHT", "LIGHT", param::lightOn, param::lightTone },
    { Module::rain, "RAIN", "RAIN", param::rainOn, param::rainSpread },
    { Module::storm, "STORM", "STORM", param::stormOn, param::thunder },
    { Module::shape, "SHAPE", "SHAPE", param::shapeOn, param::gateLength },
    { Module::mixer, "MIXER", "THE MIXER", param::mix, param::output },
    { Module::vaiven, "VAIV\xc3\x89N", "", param::vaivenOn, param::mixLock },
} };

constexpr const ModuleGroup& moduleGroup (Module module)
{
    return moduleGroups[(size_t) module];
}

// The module of a row; none outside the table.
constexpr const ModuleGroup* moduleOfRow (int row)
{
    for (const auto& group : moduleGroups)
        if (group.contains (row))
            return &group;
    return nullptr;
}

constexpr bool isInModule (int row, Module module)
{
    return moduleGroup (module).contains (row);
}
} // namespace tavo::brum
