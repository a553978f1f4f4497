/*
 * Checks that the module groups cut the parameter table into adjoining runs of rows, and that
 * rolling one group moves the rows it should and no others. The second test builds its expected
 * rows from the ranges the first one checks, so when both fail, start with the first.
 */
#include "engine/ModuleGroups.h"
#include "engine/RandomRoll.h"

#include <gtest/gtest.h>

#include <set>

using namespace tavo::brum;

namespace
{
// The rows the roll leaves to the player inside the modules it rolls.
const std::set<int> playerRows { param::freeze, param::mix, param::dryOn, param::output };

std::set<int> rowsOf (const ModuleGroup& group)
{
    std::set<int> rows;
    for (int i = group.first; i <= group.last; ++i)
        rows.insert (i);
    return rows;
}

TEST (ModuleGroups, CoverEveryRowOnceInTableOrder)
{
    int next = 0;
    std::set<juce::String> keys;
    for (int m = 0; m < numModules; ++m)
    {
        const auto& group = moduleGroups[(size_t) m];
        SCOPED_TRACE (group.key);
        EXPECT_EQ ((int) group.module, m);
        EXPECT_EQ (&moduleGroup (group.module), &group);
        // Each group must start right after the last one ended, which rules out gaps and overlaps;
        // next reaching numParams then shows the table is used up.
        EXPECT_EQ (group.first, next);
        EXPECT_LE (group.first, group.last);
        next = group.last + 1;
        EXPECT_TRUE (keys.insert (group.keyText()).second);
    }
    EXPECT_EQ (next, numParams);

    for (int row = 0; row < numParams; ++row)
    {
        int holders = 0;
        for (const auto& group : moduleGroups)
            holders += group.contains (row) ? 1 : 0;
        EXPECT_EQ (holders, 1) << getParamSpec (row).id;
        ASSERT_NE (moduleOfRow (row), nullptr);
        EXPECT_TRUE (moduleOfRow (row)->contains (row));
    }
    for (int outside : { -1, numParams, 1000 })
        EXPECT_EQ (moduleOfRow (outside), nullptr) << outside;

    // The key is UTF-8, spelled as the module's ON row is labelled.
    const auto vaiven = moduleGroup (Module::vaiven).keyText();
    EXPECT_EQ (vaiven.length(), 6);
    EXPECT_EQ (vaiven[4], (juce::juce_wchar) 0xC9);
    EXPECT_EQ (vaiven, getParamSpec (param::vaivenOn).name);
}

// A spread of seeds, so that a switch that rolls rarely still moves once.
juce::int64 seedOf (int n)
{
    // The product is unsigned because it wraps, which is well defined only there. The shift then
    // clears the top bit, so the seed is never negative.
    return (juce::int64) ((juce::uint64) (n + 1) * 0x9E3779B97F4A7C15ull >> 1);
}

TEST (ModuleGroups, RollMovesEachModuleOutsideThePlayersRows)
{
    for (const auto& group : moduleGroups)
    {
        SCOPED_TRACE (group.key);
        std::set<int> expected;
        // For vaiven the expected set stays empty: rolling it must move nothing.
        if (group.module != Module::vaiven)
            for (int row : rowsOf (group))
                if (playerRows.count (row) == 0)
                    expected.insert (row);

        // Gathers rows over 200 rolls, each from fresh defaults, since a single roll may leave a
        // row at its default.
        std::set<int> moved;
        for (int n = 0; n < 200; ++n)
        {
            auto values = getDefaultValues();
            juce::Random random (seedOf (n));
            rollRandom (values, { group.keyText() }, 1.0f, random);
            for (int i = 0; i < numParams; ++i)
                if (values[(size_t) i] != getDefaultValues()[(size_t) i])
                    moved.insert (i);
        }
        EXPECT_EQ (moved, expected);
    }
}
} // namespace
