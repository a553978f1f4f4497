/*
 * Holds the factory preset list against tables written out by hand. One table gives each preset's
 * name, category and space type in list order; the other gives full value sets for some presets,
 * as writes laid over the default vector. The tests compare the list with both tables, then walk
 * it for rules that span presets, such as unique sounds, unbroken categories, values within range
 * and modules switched on where the category calls for them. No state passes between tests, so
 * they may run in any order. Adding, moving or renaming a preset means changing the table row at
 * the same position.
 */
#include "engine/FactoryPresets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

using namespace tavo::brum;

namespace
{
// One expected row. Its position is part of the expectation, since row i is compared with preset
// i: a preset inserted in the middle of the list needs its row inserted at the same place.
struct Listed
{
    const char* name;
    const char* category;
    SpaceType type;
};

// One-letter names keep the table rows short; Shimmer takes two letters because S is already
// Spring.
constexpr auto H = SpaceType::Hall, R = SpaceType::Room, P = SpaceType::Plate,
               S = SpaceType::Spring, Sh = SpaceType::Shimmer, C = SpaceType::Cloud;

// The whole list as the menu must show it, in program-number order.
const Listed expectedList[] = {
    { "INIT", "INIT", H },
    { "Kitchen At Night", "ROOM", R }, { "Adobe Wall", "ROOM", R }, { "Wood Cabin", "ROOM", R },
    { "Tiled Bathroom", "ROOM", R }, { "Garage With The Door Down", "ROOM", R }, { "Drum Booth", "ROOM", R },
    { "Stairwell", "ROOM", R }, { "Living Room Carpet", "ROOM", R }, { "Small Chapel", "ROOM", R },
    { "Concrete Basement", "ROOM", R },
    { "Old Theatre", "HALL", H }, { "Cathedral Stone", "HALL", H }, { "Mission Church", "HALL", H },
    { "Concert Hall Row Twelve", "HALL", H }, { "Train Station", "HALL", H }, { "Empty Gym", "HALL", H },
    { "Silver Hall", "HALL", H }, { "Dark Hall", "HALL", H }, { "Museum At Closing", "HALL", H },
    { "Quarter Note Hall", "HALL", H },
    { "Steel Sheet", "PLATE", P }, { "Vocal Plate", "PLATE", P }, { "Snare Plate", "PLATE", P },
    { "Brass Plate", "PLATE", P }, { "Long Plate", "PLATE", P }, { "Tin Roof", "PLATE", P },
    { "Warm Plate", "PLATE", P }, { "Moving Plate", "PLATE", P }, { "Eighth Plate", "PLATE", P },
    { "Mailbox", "PLATE", P },
    { "Amp Spring", "SPRING", S }, { "Dub Tank", "SPRING", S }, { "Loose Coil", "SPRING", S },
    { "Kicked Spring", "SPRING", S }, { "Short Spring", "SPRING", S }, { "Surf Shack", "SPRING", S },
    { "Rusty Coil", "SPRING", S }, { "Spring In A Cathedral", "SPRING", S }, { "Drip Drip", "SPRING", S },
    { "Wide Coil", "SPRING", S },
    { "First Light", "LIGHT", Sh }, { "Aurora", "LIGHT", C }, { "Fifth Of Gold", "LIGHT", H },
    { "Glass Organ", "LIGHT", Sh }, { "Two Octaves Up", "LIGHT", H }, { "Under The Ice", "LIGHT", C },
    { "Church Bells Underground", "LIGHT", H }, { "Up And Down", "LIGHT", Sh }, { "Fourth Above", "LIGHT", P },
    { "Snow Blind", "LIGHT", Sh }, { "Candle In A Window", "LIGHT", R },
    { "Monsoon Front", "CLOUD", C }, { "Fjord At Night", "CLOUD", C }, { "The Whole Sky", "CLOUD", C },
    { "Vapour", "CLOUD", C }, { "Fog Bank", "CLOUD", C }, { "Seasick", "CLOUD", C },
    { "Sixty Seconds", "CLOUD", H }, { "Cumulus", "CLOUD", C }, { "High Desert Dusk", "CLOUD", C },
    { "Breath On Glass", "CLOUD", C }, { "Cocoon", "CLOUD", C },
    { "Hielo", "ICE", C }, { "Glacier", "ICE", H }, { "Frost Pad", "ICE", P }, { "Frozen Lake", "ICE", C },
    { "Ice Choir", "ICE", Sh }, { "Permafrost", "ICE", H }, { "Icicle", "ICE", P },
    { "Snow Over Snow", "ICE", C }, { "Black Ice", "ICE", R }, { "Thaw", "ICE", C },
    { "First Drops", "RAIN", H }, { "July Downpour", "RAIN", C }, { "Glass Rain", "RAIN", P },
    { "Raindrops In Fifths", "RAIN", H }, { "Pentatonic Puddles", "RAIN", C }, { "Heavy Drops", "RAIN", H },
    { "Static On The Roof", "RAIN", R }, { "Gutter Song", "RAIN", S }, { "Drizzle Under Light", "RAIN", Sh },
    { "Long Grains", "RAIN", C }, { "Only The Drops", "RAIN", C },
    { "Dust Storm", "STORM", C }, { "Thunderhead", "STORM", H }, { "Distant Thunder", "STORM", C },
    { "Blown Speaker Hall", "STORM", H }, { "Lightning Field", "STORM", P }, { "Haboob", "STORM", C },
    { "Grit Room", "STORM", R }, { "Storm On The Plain", "STORM", H }, { "Rumble Under", "STORM", H },
    { "Burnt Spring", "STORM", S },
    { "Blooming", "SHAPED", H }, { "Slow Sunrise", "SHAPED", Sh }, { "Out Of The Way", "SHAPED", H },
    { "Vocal Space", "SHAPED", P }, { "Breathing Cloud", "SHAPED", C }, { "Gated Eighties", "SHAPED", R },
    { "Quarter Gate", "SHAPED", H }, { "Half Bar Wall", "SHAPED", P }, { "Shut Door", "SHAPED", R },
    { "Gated Storm", "SHAPED", H }, { "Swell And Duck", "SHAPED", C },
    { "Return Hall", "SEND", H }, { "Return Room", "SEND", R }, { "Return Plate", "SEND", P },
    { "Return Spring", "SEND", S }, { "Return Shimmer", "SEND", Sh }, { "Return Cloud", "SEND", C },
    { "Return Rain", "SEND", C }, { "Return Dub", "SEND", S }, { "Return Ducked", "SEND", H },
    { "Return Sky", "SEND", C },
};

// Searches in list order for an exact name and returns null when there is none. The pointer leads
// into the list itself, not to a copy, so it relies on getFactoryPresets handing out a list that
// outlives this call. A caller that dereferences the result at once relies on the name being
// present.
const Preset* find (const char* name)
{
    for (const auto& p : getFactoryPresets())
        if (p.name == name)
            return &p;
    return nullptr;
}

// One write to a parameter: index is its row in the value vector, and value is in the parameter's
// own range, not scaled to 0..1, as cold at 9000 and decay at 40 show.
struct Value
{
    int index;
    float value;
};

// The writes are applied in order to a copy of the defaults, so the last one would win if an index
// appeared twice. The space type has no entry here, because the test copies it from the preset.
struct WrittenOut
{
    const char* name;
    std::vector<Value> writes;
};

using namespace param;

// The value sets given word for word; every other row must hold its default.
const WrittenOut writtenOut[] = {
    { "Kitchen At Night", { { preDelay, 4 }, { size, 0.32f }, { decay, 0.7f }, { cold, 9000 }, { ground, 1 }, { mix, 0.22f }, { early, 0.7f }, { cloudLevel, 0.8f } } },
    { "Drum Booth", { { preDelay, 1 }, { size, 0.18f }, { decay, 0.4f }, { cold, 11000 }, { ground, 0.8f }, { windOn, 0 }, { mix, 0.2f }, { early, 1 }, { cloudLevel, 0.8f } } },
    { "Cathedral Stone", { { preDelay, 45 }, { size, 0.82f }, { decay, 6.5f }, { cold, 5000 }, { ground, 1.3f }, { windOn, 1 }, { windRate, 0.15f }, { windDepth, 0.2f }, { drift, 0.3f }, { mix, 0.35f }, { early, 0.5f }, { cloudLevel, 0.8f } } },
    { "Quarter Note Hall", { { preDelay, 0 }, { preSync, 5 }, { size, 0.6f }, { decay, 2.6f }, { cold, 7000 }, { ground, 1.1f }, { mix, 0.3f }, { early, 0.6f }, { cloudLevel, 0.8f } } },
    { "Vocal Plate", { { preDelay, 40 }, { size, 0.45f }, { decay, 1.7f }, { diffusion, 0.85f }, { cold, 10000 }, { ground, 0.7f }, { mix, 0.25f }, { early, 0.2f }, { cloudLevel, 0.8f }, { lowCut, 180 }, { highCut, 14000 } } },
    { "Dub Tank", { { preDelay, 8 }, { size, 0.5f }, { decay, 3.5f }, { cold, 4200 }, { ground, 1 }, { stormOn, 1 }, { drive, 0.25f }, { thunder, 0 }, { mix, 0.38f }, { early, 0.5f }, { cloudLevel, 0.8f }, { thunderLevel, 0.5f }, { lowCut, 120 }, { highCut, 6000 } } },
    { "Up And Down", { { preDelay, 40 }, { size, 0.8f }, { decay, 9 }, { lightOn, 1 }, { lightPitch, 7 }, { lightAmount, 0.5f }, { lightTone, 0.55f }, { mix, 0.42f }, { early, 0.3f }, { cloudLevel, 0.8f } } },
    { "Aurora", { { preDelay, 60 }, { size, 0.85f }, { decay, 12 }, { windOn, 1 }, { windRate, 0.12f }, { windDepth, 0.35f }, { drift, 0.5f }, { lightOn, 1 }, { lightPitch, 0 }, { lightAmount, 0.6f }, { lightTone, 0.5f }, { mix, 0.45f }, { early, 0 }, { cloudLevel, 0.8f } } },
    { "The Whole Sky", { { preDelay, 300 }, { size, 1 }, { decay, 40 }, { cold, 5000 }, { ground, 1.2f }, { windOn, 1 }, { windRate, 0.04f }, { windDepth, 0.3f }, { drift, 0.8f }, { mix, 0.55f }, { early, 0 }, { cloudLevel, 0.8f } } },
    { "Hielo", { { preDelay, 60 }, { size, 0.85f }, { decay, 30 }, { cold, 6000 }, { ground, 1 }, { windOn, 1 }, { windRate, 0.05f }, { windDepth, 0.15f }, { drift, 0.4f }, { mix, 0.5f }, { early, 0 }, { cloudLevel, 0.8f } } },
    { "Drizzle Under Light", { { preDelay, 40 }, { size, 0.8f }, { decay, 9 }, { lightOn, 1 }, { lightPitch, 0 }, { lightAmount, 0.3f }, { lightTone, 0.6f }, { rainOn, 1 }, { rainDensity, 0.35f }, { rainSize, 50 }, { rainPitch, 1 }, { rainSpread, 0.9f }, { mix, 0.45f }, { early, 0.2f }, { cloudLevel, 0.8f }, { rainLevel, 0.5f } } },
    { "Rumble Under", { { preDelay, 30 }, { size, 0.7f }, { decay, 5 }, { stormOn, 1 }, { drive, 0 }, { thunder, 1 }, { mix, 0.38f }, { early, 0.4f }, { cloudLevel, 0.8f }, { thunderLevel, 0.8f } } },
    { "Haboob", { { preDelay, 40 }, { size, 0.8f }, { decay, 8 }, { cold, 3500 }, { ground, 1.3f }, { windOn, 1 }, { windRate, 0.6f }, { windDepth, 0.5f }, { drift, 0.6f }, { stormOn, 1 }, { drive, 0.75f }, { thunder, 0.6f }, { mix, 0.48f }, { early, 0 }, { cloudLevel, 0.8f }, { thunderLevel, 0.6f } } },
    { "Gated Eighties", { { preDelay, 3 }, { size, 0.6f }, { decay, 3 }, { diffusion, 0.9f }, { shapeOn, 1 }, { gateOn, 1 }, { gateLength, 1 }, { mix, 0.45f }, { early, 0.9f }, { cloudLevel, 0.8f } } },
    { "Shut Door", { { preDelay, 2 }, { size, 0.5f }, { decay, 2.5f }, { shapeOn, 1 }, { gateOn, 1 }, { gateLength, 0 }, { mix, 0.42f }, { early, 0.9f }, { cloudLevel, 0.8f } } },
    { "Breathing Cloud", { { preDelay, 40 }, { size, 0.8f }, { decay, 9 }, { shapeOn, 1 }, { bloom, 0.8f }, { duck, 0.85f }, { mix, 0.5f }, { early, 0 }, { cloudLevel, 0.8f } } },
    { "Return Hall", { { preDelay, 25 }, { size, 0.65f }, { decay, 2.8f }, { mix, 1 }, { dryOn, 0 }, { early, 0.6f }, { cloudLevel, 0.8f }, { lowCut, 150 }, { highCut, 12000 } } },
    { "Return Dub", { { preDelay, 0 }, { preSync, 4 }, { size, 0.55f }, { decay, 4.5f }, { stormOn, 1 }, { drive, 0.3f }, { thunder, 0.2f }, { mix, 1 }, { dryOn, 0 }, { early, 0.5f }, { cloudLevel, 0.8f }, { thunderLevel, 0.5f }, { lowCut, 250 }, { highCut, 5000 } } },
};
} // namespace

TEST (FactoryPresets, ListHoldsEveryPresetInOrderWithItsSpaceType)
{
    const auto& list = getFactoryPresets();
    // This has to stop the test, not just report: the loop below indexes expectedList by preset
    // position, and a longer list would read past the table's end.
    ASSERT_EQ (list.size(), std::size (expectedList));
    // The fixed number catches a preset removed from the list and the table together. It is INIT,
    // seven categories of 10 and four of 11: 1 + 70 + 44 = 115.
    ASSERT_EQ (list.size(), 115u);

    for (size_t i = 0; i < list.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (list[i].name, juce::String (expectedList[i].name));
        EXPECT_EQ (list[i].category, juce::String (expectedList[i].category));
        // The vector stores the space type as a float holding the enum's number. Small whole
        // numbers are exact in a float, so plain equality is enough.
        EXPECT_EQ (list[i].values[spaceType], (float) static_cast<int> (expectedList[i].type));
    }
}

// A category is entered in closedCategories when its first preset is met, and current holds the
// one being walked. In the order ROOM, HALL, ROOM, the second ROOM differs from current and is
// already in the set, so its insert fails and reports the split.
TEST (FactoryPresets, NamesAndSoundsAreUniqueAndCategoriesContiguous)
{
    std::set<juce::String> names, closedCategories;
    // Whole value vectors are compared, so two presets that differ in a single parameter still
    // count as two sounds, while a copy under a new name fails.
    std::set<std::vector<float>> sounds;
    juce::String current;

    for (const auto& p : getFactoryPresets())
    {
        EXPECT_TRUE (names.insert (p.name).second) << p.name;
        EXPECT_TRUE (sounds.insert ({ p.values.begin(), p.values.end() }).second) << p.name << " repeats another preset";
        if (p.category != current)
        {
            EXPECT_TRUE (closedCategories.insert (p.category).second) << p.category << " is split";
            current = p.category;
        }
    }
    // INIT and the eleven categories after it. A new category needs this count raised.
    EXPECT_EQ (closedCategories.size(), 12u);
}

TEST (FactoryPresets, InitIsTheDefaultVectorAndTheOnlyInitCategory)
{
    const auto& list = getFactoryPresets();
    EXPECT_EQ (list.front().name, "INIT");
    EXPECT_EQ (list.front().category, "INIT");
    // The whole vector is compared, space type included. As the expected list gives INIT as Hall,
    // the two tests together also fix Hall as the default space type.
    EXPECT_EQ (list.front().values, getDefaultValues());

    for (size_t i = 1; i < list.size(); ++i)
        EXPECT_NE (list[i].category, "INIT") << list[i].name;
}

// Builds the complete vector each preset should hold and compares every parameter. It therefore
// fails on a wrong written value and also on a preset that sets something its row does not
// mention.
TEST (FactoryPresets, WrittenOutValueSetsAreExact)
{
    for (const auto& w : writtenOut)
    {
        SCOPED_TRACE (w.name);
        const auto* preset = find (w.name);
        // Stops before the null pointer would be dereferenced below, as happens when a preset is
        // renamed in the list but not in this table.
        ASSERT_NE (preset, nullptr);

        auto expected = getDefaultValues();
        expected[spaceType] = preset->values[spaceType]; // checked against the list above
        // For "Quarter Note Hall" this sets preDelay to 0, preSync to 5 and the other listed rows,
        // while a row it leaves out, such as dryOn, keeps the default it was copied with.
        for (const auto& v : w.writes)
            expected[(size_t) v.index] = v.value;

        // Comparing row by row, not vector against vector, lets a failure name the parameter that
        // is off.
        for (int i = 0; i < numParams; ++i)
            EXPECT_EQ (preset->values[(size_t) i], expected[(size_t) i]) << getParamSpec (i).name;
    }
}

TEST (FactoryPresets, EveryPresetKeepsTheRulesOfTheList)
{
    // The only presets that may have a non-zero preSync. A new synced preset has to be added here,
    // and its value pinned after the loop, where each of these four is checked.
    const std::set<juce::String> synced { "Quarter Note Hall", "Eighth Plate", "Cumulus", "Return Dub" };
    const auto& defaults = getDefaultValues();

    for (const auto& p : getFactoryPresets())
    {
        SCOPED_TRACE (p.name.toStdString());
        const auto& v = p.values;

        for (int i = 0; i < numParams; ++i)
        {
            const auto& spec = getParamSpec (i);
            EXPECT_TRUE (std::isfinite (v[(size_t) i]));
            EXPECT_GE (v[(size_t) i], spec.min) << spec.name;
            EXPECT_LE (v[(size_t) i], spec.max) << spec.name;
            // Parameters of any kind but Real must hold whole numbers, though they are stored as
            // floats: 2.5 would round to 3 and fail.
            if (spec.kind != ParamKind::Real)
            {
                EXPECT_EQ (v[(size_t) i], std::round (v[(size_t) i])) << spec.name;
            }
        }

        // The performance settings are never part of a preset.
        EXPECT_EQ (v[freeze], 0.0f);
        // This depends on the order of the parameter table: output and every row after it must
        // stay at the default. A new parameter that presets are meant to set has to sit before
        // output.
        for (int i = output; i < numParams; ++i)
            EXPECT_EQ (v[(size_t) i], defaults[(size_t) i]) << getParamSpec (i).name;

        // INIT is the bare default vector, so the rules below do not bind it; the range and
        // performance checks above still do.
        if (p.category == "INIT")
            continue;

        // All presets but one share the same cloud level, so changing it in a single preset fails
        // here unless that preset is made an exception too.
        EXPECT_EQ (v[cloudLevel], p.name == "Only The Drops" ? 0.25f : 0.8f);

        // A send return is added to a dry signal that already has its own path, so these presets
        // give the wet signal alone. The presets in the other categories keep dry switched on and
        // mix below full.
        if (p.category == "SEND")
        {
            EXPECT_EQ (v[mix], 1.0f);
            EXPECT_EQ (v[dryOn], 0.0f);
        }
        else
        {
            EXPECT_EQ (v[dryOn], 1.0f);
            EXPECT_LT (v[mix], 1.0f);
        }

        // A synced preset leaves preDelay at 0. The loop does not look at its preSync, which
        // differs from preset to preset.
        if (synced.count (p.name) > 0)
        {
            EXPECT_EQ (v[preDelay], 0.0f);
        }
        else
        {
            EXPECT_EQ (v[preSync], 0.0f) << "only the named presets are synced";
        }
    }

    // preSync holds the index of a choice, as the quoted labels show. Inserting a choice ahead of
    // these would shift what the stored numbers select, so presets and checks would have to move
    // together.
    EXPECT_EQ (find ("Quarter Note Hall")->values[preSync], 5.0f); // "1/4"
    EXPECT_EQ (find ("Eighth Plate")->values[preSync], 4.0f);      // "1/8"
    EXPECT_EQ (find ("Cumulus")->values[preSync], 6.0f);           // "1/2"
    EXPECT_EQ (find ("Return Dub")->values[preSync], 4.0f);        // "1/8"
}

// Covers the four categories named after a switchable module. The checks are separate, so a
// category without one, such as ROOM or ICE, passes through untouched.
TEST (FactoryPresets, ModuleCategoriesSwitchTheirModuleOn)
{
    // A preset filed under a module must let that module be heard.
    for (const auto& p : getFactoryPresets())
    {
        const auto& v = p.values;
        const bool shimmerType = v[spaceType] == (float) static_cast<int> (SpaceType::Shimmer);
        if (p.category == "LIGHT")
        {
            // The Shimmer space type satisfies the rule without lightOn. "First Light" is a
            // Shimmer and may leave the switch off, but "Aurora" is a Cloud and needs it on.
            EXPECT_TRUE (v[lightOn] == 1.0f || shimmerType) << p.name;
        }
        if (p.category == "RAIN")
        {
            EXPECT_EQ (v[rainOn], 1.0f) << p.name;
        }
        if (p.category == "STORM")
        {
            EXPECT_EQ (v[stormOn], 1.0f) << p.name;
        }
        if (p.category == "SHAPED")
        {
            EXPECT_EQ (v[shapeOn], 1.0f) << p.name;
        }
    }
}

TEST (FactoryPresets, NamesThatPromiseACharacterKeepIt)
{
    const auto& bathroom = find ("Tiled Bathroom")->values;
    // The decay limit is an upper bound and cold is measured against the default, so the preset
    // can still be tuned. Raising the default cold can make the second check fail with the preset
    // unchanged.
    EXPECT_LT (bathroom[decay], 1.5f);
    EXPECT_GT (bathroom[cold], getDefaultValues()[cold]);

    // The name states the number, so here the decay must match exactly.
    EXPECT_EQ (find ("Sixty Seconds")->values[decay], 60.0f);

    // Gated presets actually gate: SHAPE carries the GATE.
    for (const char* name : { "Gated Eighties", "Quarter Gate", "Half Bar Wall", "Shut Door", "Gated Storm" })
    {
        // The presets are listed by name because the category test checks only shapeOn for SHAPED
        // and never looks at gateOn.
        const auto& v = find (name)->values;
        EXPECT_EQ (v[shapeOn], 1.0f) << name;
        EXPECT_EQ (v[gateOn], 1.0f) << name;
    }
    // gateLength numbers its choices separately from preSync: "1/4" is 2 here but 5 there, so
    // values cannot be copied from one to the other.
    EXPECT_EQ (find ("Quarter Gate")->values[gateLength], 2.0f); // "1/4"
    EXPECT_EQ (find ("Half Bar Wall")->values[gateLength], 3.0f); // "1/2"
}
