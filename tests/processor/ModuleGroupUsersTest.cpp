/*
 * Checks which parameter rows survive or change when a module is reset, a factory preset is
 * loaded, a pad target list is built, a ferry is constructed or a shore is saved and restored. The
 * expected rows come from the module table through rowsOf() and joined(). Where values are
 * compared, movedValues() first takes every row off its default, so a row left alone cannot pass
 * for one that was reset.
 */
#include "engine/FactoryPresets.h"
#include "engine/ModuleGroups.h"
#include "tests/support/ProcessorFixture.h"
#include "tests/support/TemporaryHome.h"

#include <gtest/gtest.h>

#include <set>

using namespace tavo::brum;
using tavo::vaiven::CarryMode;

namespace
{
// Member order matters: the temporary home is created before the processor and destroyed after it.
struct Rig
{
    tavo::test::TemporaryHome home;
    std::unique_ptr<TavoBrumProcessor> processor = tavo::test::makeStandaloneProcessor();

    ParamValues live() const
    {
        ParamValues v {};
        for (size_t i = 0; i < (size_t) numParams; ++i)
            v[i] = processor->rawValues[i]->load();
        return v;
    }
};

// Every row away from its default, at an end of its range.
ParamValues movedValues()
{
    ParamValues moved {};
    for (int i = 0; i < numParams; ++i)
    {
        const auto& spec = getParamSpec (i);
        // A row whose default is its maximum goes to the minimum, the others to the maximum: in a
        // range of 0 to 1, a default of 1 gives 0 and a default of 0.3 gives 1.
        moved[(size_t) i] = spec.def == spec.max ? spec.min : spec.max;
    }
    return moved;
}

std::set<int> rowsOf (Module module)
{
    std::set<int> rows;
    const auto& group = moduleGroup (module);
    // A group is one unbroken run of rows, and its last row belongs to it.
    for (int i = group.first; i <= group.last; ++i)
        rows.insert (i);
    return rows;
}

std::set<int> joined (std::set<int> a, const std::set<int>& b)
{
    a.insert (b.begin(), b.end());
    return a;
}

float slack (int row)
{
    const auto& spec = getParamSpec (row);
    // The tolerance grows with the row's range: a range of 0 to 1000 allows 0.01, a range of 0 to
    // 1 only 0.00001.
    return (spec.max - spec.min) * 1.0e-5f;
}

TEST (ModuleGroupUsers, ResetPutsBackEachModuleButVaiven)
{
    Rig rig;
    for (const auto& group : moduleGroups)
    {
        SCOPED_TRACE (group.key);
        // The rig is shared by all passes, so the rows that the previous pass reset have to be
        // moved again.
        rig.processor->setValues (movedValues(), "SETUP");
        rig.processor->applyReset ({ group.keyText() });

        const auto now = rig.live();
        for (int i = 0; i < numParams; ++i)
        {
            const bool reset = group.module != Module::vaiven && group.contains (i);
            EXPECT_NEAR (now[(size_t) i], reset ? getParamSpec (i).def : movedValues()[(size_t) i], slack (i))
                << getParamSpec (i).id;
        }
    }
}

TEST (ModuleGroupUsers, PresetLoadsKeepHieloVaivenAndTheLockedMixer)
{
    const std::set<int> always { param::tempo, param::mixLock };
    const auto performance = joined (rowsOf (Module::vaiven), { param::freeze });
    struct Case
    {
        int preset;
        bool mixLock;
    };
    for (const auto c : { Case { 0, false }, Case { 0, true }, Case { 12, false }, Case { 12, true } })
    {
        SCOPED_TRACE ("preset " + juce::String (c.preset) + (c.mixLock ? " under MIX LOCK" : ""));
        const auto& preset = getFactoryPresets()[(size_t) c.preset];
        // INIT replaces the VAIVÉN rows and freeze as well; the other categories leave them as
        // played.
        auto kept = preset.category == "INIT" ? always : performance;
        if (c.mixLock)
            kept = joined (kept, rowsOf (Module::mixer));

        Rig rig;
        auto moved = movedValues();
        // movedValues() has already put this row at one end, so the case must set the lock itself,
        // before the preset loads.
        moved[param::mixLock] = c.mixLock ? 1.0f : 0.0f;
        rig.processor->setValues (moved, "SETUP");
        rig.processor->loadFactoryPreset (c.preset);

        const auto now = rig.live();
        for (int i = 0; i < numParams; ++i)
            EXPECT_NEAR (now[(size_t) i], kept.count (i) > 0 ? moved[(size_t) i] : preset.values[(size_t) i], slack (i))
                << getParamSpec (i).id;
    }
}

TEST (ModuleGroupUsers, PadTargetsAreRealRowsOutsideVaivenInTheirModulesSections)
{
    Rig rig;
    const auto& setup = rig.processor->padEngine->setup;
    std::vector<int> expected;
    for (int i = 0; i < numParams; ++i)
        if (getParamSpec (i).kind == ParamKind::Real && ! isInModule (i, Module::vaiven))
            expected.push_back (i);

    ASSERT_EQ (setup.targets.size(), expected.size());
    for (size_t t = 0; t < expected.size(); ++t)
    {
        // Targets are numbered without gaps, so target t is not row t; the list built above leads
        // back to the row.
        const int row = expected[t];
        EXPECT_EQ (setup.targets[t], rig.processor->params[(size_t) row]) << t;
        EXPECT_EQ (setup.sectionOf ((int) t), juce::String (moduleOfRow (row)->section)) << t;
    }
}

TEST (ModuleGroupUsers, FerryKeepsHieloTheMixerAndVaivenLive)
{
    const tavo::vaiven::Ferry ferry;
    const auto kept = joined (joined (rowsOf (Module::mixer), rowsOf (Module::vaiven)), { param::freeze });
    for (int i = 0; i < numParams; ++i)
    {
        // The kind decides only for rows that are not kept: a Real row of the mixer is still Kept.
        const auto carried = getParamSpec (i).kind == ParamKind::Real ? CarryMode::Blended : CarryMode::Switched;
        EXPECT_EQ (ferry.modes[(size_t) i], (int) (kept.count (i) > 0 ? CarryMode::Kept : carried))
            << getParamSpec (i).id;
    }
}

TEST (ModuleGroupUsers, ShoresStoreNeitherHieloNorVaiven)
{
    Rig rig;
    TavoBrumProcessor::Shores shores;
    shores[3] = TavoBrumProcessor::Shore { "Far", movedValues() };
    rig.processor->putShores (shores);
    juce::MemoryBlock state;
    rig.processor->getStateInformation (state);

    const auto fresh = tavo::test::makeStandaloneProcessor();
    fresh->setStateInformation (state.getData(), (int) state.getSize());
    // An empty slot must stop the test here, because the next line reads through the optional.
    ASSERT_TRUE (fresh->shores[3].has_value());
    const auto& restored = fresh->shores[3]->values;
    for (int i = 0; i < numParams; ++i)
    {
        const bool stored = i != param::freeze && ! isInModule (i, Module::vaiven);
        EXPECT_NEAR (restored[(size_t) i], stored ? movedValues()[(size_t) i] : getParamSpec (i).def, slack (i))
            << getParamSpec (i).id;
    }
}
} // namespace
