/*
 * Pins the parameter table to a second, hand-written copy of its rows, so that a changed id,
 * label, range, default or unit fails here until both agree. The table tests read rows through
 * getParamSpec, findParamRow and getDefaultValues; the range tests take the mapping between plain
 * values and the 0 to 1 proportion from getParamRange and makeParamRange. Rows are addressed by
 * index throughout, so their order is checked as well. The tests share constant data alone and can
 * run in any order.
 */
#include "engine/ParamTable.h"

#include <gtest/gtest.h>

using namespace tavo::brum;

namespace
{
// One expected row. A centre bends the mapping only when it lies strictly between min and max: 0
// leaves a row that starts at 0 linear, yet for row 39, which runs from -24 to 12, 0 is a real
// centre.
struct Row
{
    int index;
    const char* id;
    const char* label;
    ParamKind kind;
    float min, max, def;
    const char* unit;
    float centre;
};

// A row inserted in the middle shifts every later index, and the tests below that name rows by
// number must move with it. The bytes c3 89 are the UTF-8 form of the accented E; the N after them
// is no hex digit, so the escape ends there.
const Row expectedRows[] = {
    { 0, "spaceType", "TYPE", ParamKind::Choice, 0, 5, 0, "", 0 },
    { 1, "preDelay", "ALTITUDE", ParamKind::Real, 0, 1000, 20, "ms", 80 },
    { 2, "preSync", "ALTITUDE SYNC", ParamKind::Choice, 0, 6, 0, "", 0 },
    { 3, "size", "BODY", ParamKind::Real, 0, 1, 0.5f, "", 0 },
    { 4, "decay", "DECAY", ParamKind::Real, 0.2f, 60, 2.8f, "s", 4 },
    { 5, "diffusion", "DENSITY", ParamKind::Real, 0, 1, 0.75f, "", 0 },
    { 6, "cold", "COLD", ParamKind::Real, 1000, 20000, 7500, "Hz", 6000 },
    { 7, "ground", "GROUND", ParamKind::Real, 0.25f, 2, 1.1f, "x", 1 },
    { 8, "freeze", "HIELO", ParamKind::Toggle, 0, 1, 0, "", 0 },
    { 9, "windOn", "WIND", ParamKind::Toggle, 0, 1, 1, "", 0 },
    { 10, "windRate", "WIND RATE", ParamKind::Real, 0.02f, 6, 0.35f, "Hz", 0.6f },
    { 11, "windDepth", "WIND DEPTH", ParamKind::Real, 0, 1, 0.2f, "", 0 },
    { 12, "drift", "DRIFT", ParamKind::Real, 0, 1, 0.25f, "", 0 },
    { 13, "lightOn", "LIGHT", ParamKind::Toggle, 0, 1, 0, "", 0 },
    { 14, "lightPitch", "LIGHT PITCH", ParamKind::Choice, 0, 7, 0, "", 0 },
    { 15, "lightAmount", "LIGHT AMOUNT", ParamKind::Real, 0, 1, 0.4f, "", 0 },
    { 16, "lightTone", "LIGHT TONE", ParamKind::Real, 0, 1, 0.6f, "", 0 },
    { 17, "rainOn", "RAIN", ParamKind::Toggle, 0, 1, 0, "", 0 },
    { 18, "rainDensity", "RAIN DENSITY", ParamKind::Real, 0, 1, 0.4f, "", 0 },
    { 19, "rainSize", "DROP SIZE", ParamKind::Real, 5, 250, 60, "ms", 50 },
    { 20, "rainPitch", "DROP PITCH", ParamKind::Choice, 0, 5, 0, "", 0 },
    { 21, "rainSpread", "RAIN SPREAD", ParamKind::Real, 0, 1, 0.7f, "", 0 },
    { 22, "stormOn", "STORM", ParamKind::Toggle, 0, 1, 0, "", 0 },
    { 23, "drive", "DRIVE", ParamKind::Real, 0, 1, 0.3f, "", 0 },
    { 24, "thunder", "THUNDER", ParamKind::Real, 0, 1, 0.4f, "", 0 },
    { 25, "shapeOn", "SHAPE", ParamKind::Toggle, 0, 1, 0, "", 0 },
    { 26, "bloom", "BLOOM", ParamKind::Real, 0, 4, 0, "s", 0.8f },
    { 27, "duck", "DUCK", ParamKind::Real, 0, 1, 0, "", 0 },
    { 28, "gateOn", "GATE", ParamKind::Toggle, 0, 1, 0, "", 0 },
    { 29, "gateLength", "GATE LENGTH", ParamKind::Choice, 0, 4, 2, "", 0 },
    { 30, "mix", "MIX", ParamKind::Real, 0, 1, 0.3f, "", 0 },
    { 31, "dryOn", "DRY", ParamKind::Toggle, 0, 1, 1, "", 0 },
    { 32, "early", "EARLY", ParamKind::Real, 0, 1, 0.5f, "", 0 },
    { 33, "cloudLevel", "CLOUD", ParamKind::Real, 0, 1, 0.8f, "", 0 },
    { 34, "rainLevel", "RAIN LEVEL", ParamKind::Real, 0, 1, 0.6f, "", 0 },
    { 35, "thunderLevel", "THUNDER LEVEL", ParamKind::Real, 0, 1, 0.5f, "", 0 },
    { 36, "lowCut", "LOW CUT", ParamKind::Real, 20, 1000, 80, "Hz", 150 },
    { 37, "highCut", "HIGH CUT", ParamKind::Real, 1000, 20000, 16000, "Hz", 6000 },
    { 38, "width", "WIDTH", ParamKind::Real, 0, 2, 1, "", 0 },
    { 39, "output", "OUT", ParamKind::Real, -24, 12, 0, "dB", 0 },
    { 40, "vaivenOn", "VAIV\xc3\x89N", ParamKind::Toggle, 0, 1, 0, "", 0 },
    { 41, "vaivenPos", "VAIV\xc3\x89N POSITION", ParamKind::Real, 0, 1, 0, "", 0 },
    { 42, "vaivenRoute", "ROUTE", ParamKind::Choice, 0, 6, 0, "", 0 },
    { 43, "vaivenTide", "TIDE", ParamKind::Toggle, 0, 1, 0, "", 0 },
    { 44, "vaivenTideRate", "TIDE RATE", ParamKind::Choice, 0, 8, 4, "", 0 },
    { 45, "vaivenTideShape", "TIDE SHAPE", ParamKind::Choice, 0, 3, 0, "", 0 },
    { 46, "vaivenCrossing", "CROSSING", ParamKind::Choice, 0, 8, 4, "", 0 },
    { 47, "tempo", "TEMPO", ParamKind::Real, 40, 240, 96, "BPM", 110 },
    { 48, "vaivenPad", "PAD", ParamKind::Toggle, 0, 1, 0, "", 0 },
    { 49, "vaivenPadX", "PAD X", ParamKind::Real, 0, 1, 0, "", 0 },
    { 50, "vaivenPadY", "PAD Y", ParamKind::Real, 0, 1, 0, "", 0 },
    { 51, "mixLock", "MIX LOCK", ParamKind::Toggle, 0, 1, 0, "", 0 },
};
} // namespace

TEST (ParamTable, EveryRowMatchesTheTable)
{
    // The loop visits just the rows listed above, so a parameter added to the table alone would go
    // unnoticed without this count.
    ASSERT_EQ (std::size (expectedRows), (size_t) numParams);
    for (const auto& row : expectedRows)
    {
        SCOPED_TRACE (row.id);
        const auto& spec = getParamSpec (row.index);
        EXPECT_EQ (spec.id, juce::String (row.id));
        // The label holds two bytes for its accented letter, so it has to be decoded as UTF-8; the
        // plain constructor used for the id and unit is meant for ASCII text.
        EXPECT_EQ (spec.name, juce::String::fromUTF8 (row.label));
        EXPECT_EQ (spec.kind, row.kind);
        EXPECT_EQ (spec.min, row.min);
        EXPECT_EQ (spec.max, row.max);
        EXPECT_EQ (spec.def, row.def);
        EXPECT_EQ (spec.unit, juce::String (row.unit));
        EXPECT_EQ (spec.centre, row.centre);
        // A choice is stored as its index, so the largest value is one less than the number of
        // texts: row 0 has six texts and a max of 5. Rows of the other kinds must carry no texts.
        if (spec.kind == ParamKind::Choice)
            EXPECT_EQ ((float) spec.choices.size() - 1.0f, spec.max);
        else
            EXPECT_TRUE (spec.choices.isEmpty());
    }
}

// The stored value is a position in these lists, so swapping two texts would give saved values a
// new meaning. Joining with a bar lets one comparison cover spelling, order and count.
TEST (ParamTable, ChoiceTextsInIndexOrder)
{
    EXPECT_EQ (getParamSpec (0).choices.joinIntoString ("|"), "HALL|ROOM|PLATE|SPRING|SHIMMER|CLOUD");
    EXPECT_EQ (getParamSpec (2).choices.joinIntoString ("|"), "FREE|1/64|1/32|1/16|1/8|1/4|1/2");
    EXPECT_EQ (getParamSpec (14).choices.joinIntoString ("|"), "+12|+7|+5|+19|+24|-12|-24|+12 / -12");
    EXPECT_EQ (getParamSpec (20).choices.joinIntoString ("|"), "AS IT IS|+12|-12|FIFTHS|SCALE|SCATTER");
    EXPECT_EQ (getParamSpec (29).choices.joinIntoString ("|"), "1/16|1/8|1/4|1/2|1 BAR");
    EXPECT_EQ (getParamSpec (42).choices.joinIntoString ("|"), "2 SHORES|3 SHORES|4 SHORES|5 SHORES|6 SHORES|7 SHORES|8 SHORES");
    EXPECT_EQ (getParamSpec (44).choices.joinIntoString ("|"), "1/4|1/2|1 BAR|2 BARS|4 BARS|8 BARS|16 BARS|32 BARS|64 BARS");
    EXPECT_EQ (getParamSpec (45).choices.joinIntoString ("|"), "SINE|RAMP|STEP|HOLD");
    EXPECT_EQ (getParamSpec (46).choices.joinIntoString ("|"), "CUT|1/16|1/4|1/2|1 BAR|2 BARS|4 BARS|8 BARS|16 BARS");
}

// Out-of-range indices give the nearest end row instead of failing. 52 is the first index past the
// end, as the last row is 51.
TEST (ParamTable, IndexIsClamped)
{
    EXPECT_EQ (getParamSpec (-1).id, "spaceType");
    EXPECT_EQ (getParamSpec (52).id, "mixLock");
    EXPECT_EQ (getParamSpec (1000).id, "mixLock");
}

// Looking up each row's own id must return that row, which also proves the ids unique: with a
// duplicate, one of the two rows would get the other's index. Labels do not count as ids, so TYPE,
// the label of row 0, gives -1.
TEST (ParamTable, RowsAreFoundByTheirExactId)
{
    for (int i = 0; i < numParams; ++i)
        EXPECT_EQ (findParamRow (getParamSpec (i).id), i) << i;
    // Ids are matched whole and case included; the pad axes are not table rows.
    for (const char* other : { "", "Decay", "decay ", "padX", "TYPE" })
        EXPECT_EQ (findParamRow (other), -1) << other;
}

// Counts characters, not bytes. Were the two UTF-8 bytes taken as two letters, the first label
// would have length 7 instead of 6; decoded properly, the letter at position 4 is the single code
// point C9.
TEST (ParamTable, VaivenLabelsKeepTheirAccent)
{
    EXPECT_EQ (getParamSpec (40).name.length(), 6);
    EXPECT_EQ (getParamSpec (41).name.length(), 15);
    EXPECT_EQ (getParamSpec (40).name[4], (juce::juce_wchar) 0xC9);
}

// Row 38 is linear, since its centre of 0 sits on its min, so its middle is plainly halfway
// between 0 and 2. The other cases reach their centre through the skew.
TEST (ParamRange, NormalisedMiddleIsTheCentreOfSkewedRows)
{
    struct Case { int index; float centre; };
    const Case cases[] = { { 39, 0.0f }, { 47, 110.0f }, { 4, 4.0f }, { 1, 80.0f }, { 6, 6000.0f },
                           { 7, 1.0f }, { 10, 0.6f }, { 19, 50.0f }, { 26, 0.8f }, { 36, 150.0f }, { 37, 6000.0f },
                           { 38, 1.0f } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.index);
        // The tolerance grows with the value: 6 for a centre of 6000, but 0.001 for any centre of
        // 1 or less.
        EXPECT_NEAR (getParamRange (c.index).convertFrom0to1 (0.5f), c.centre, 1e-3f * std::max (1.0f, c.centre));
    }
}

TEST (ParamRange, OutMapsItsEndsAndCentre)
{
    const auto& out = getParamRange (39);
    EXPECT_FLOAT_EQ (out.convertTo0to1 (-24.0f), 0.0f);
    EXPECT_FLOAT_EQ (out.convertTo0to1 (12.0f), 1.0f);
    EXPECT_NEAR (out.convertTo0to1 (0.0f), 0.5f, 1e-6f);
    EXPECT_NEAR (out.skew, 1.71f, 0.01f);
}

// Every row is checked, so one that gains or loses its skew fails even if it is not in the list.
TEST (ParamRange, OnlyCentresStrictlyInsideSkew)
{
    const int skewed[] = { 1, 4, 6, 7, 10, 19, 26, 36, 37, 39, 47 };
    for (int i = 0; i < numParams; ++i)
    {
        SCOPED_TRACE (i);
        const bool isSkewed = std::find (std::begin (skewed), std::end (skewed), i) != std::end (skewed);
        EXPECT_EQ (getParamRange (i).skew != 1.0f, isSkewed);
        // Row 39 is the exception because its centre, 0, lies above the plain midpoint of -6,
        // which takes a skew over 1. The other skewed rows have their centre below the midpoint.
        if (isSkewed && i != 39)
        {
            EXPECT_LT (getParamRange (i).skew, 1.0f);
        }
    }
    // A centre on the end has proportion 1, whose log is 0, so the skew formula would divide by
    // zero. At 2 the proportion is 2 and the formula would give -1. Both must fall back to linear.
    ParamSpec edge;
    edge.min = 0.0f; edge.max = 1.0f; edge.centre = 1.0f;
    EXPECT_EQ (makeParamRange (edge).skew, 1.0f);
    edge.centre = 2.0f;
    EXPECT_EQ (makeParamRange (edge).skew, 1.0f);
}

// A plain value the range gave out maps back to a proportion that gives it
// again exactly: a parameter set to a value it reported (an undo putting a
// recorded value back) reports that same value, not a float step beside it.
// The mapping itself stays the framework's skewed one.
TEST (ParamRange, ValuesItGaveOutRoundTripExactly)
{
    juce::Random random (42);
    for (int i = 0; i < numParams; ++i)
    {
        SCOPED_TRACE (i);
        const auto& range = getParamRange (i);
        // Same ends and skew in a plain framework range, with an interval of 0 so that nothing
        // snaps to steps.
        juce::NormalisableRange<float> framework (range.start, range.end, 0.0f, range.skew, false);
        int moved = 0;
        for (int k = 0; k < 20000; ++k)
        {
            const float n = random.nextFloat();
            const float value = range.convertFrom0to1 (n);
            // The forward direction must equal the framework's bit for bit; the way back may
            // differ by up to 1e-6, which leaves room to pick the proportion that returns the
            // exact value.
            ASSERT_EQ (value, framework.convertFrom0to1 (n));
            // Adds 1 for each value that does not survive the trip, so a failure reports how many
            // of the 20000 moved.
            moved += range.convertFrom0to1 (range.convertTo0to1 (value)) != value;
            ASSERT_NEAR (range.convertTo0to1 (value), framework.convertTo0to1 (value), 1e-6f);
        }
        EXPECT_EQ (moved, 0);
        EXPECT_EQ (range.convertTo0to1 (range.start), 0.0f);
        EXPECT_EQ (range.convertTo0to1 (range.end), 1.0f);
    }
}

TEST (ParamTable, DefaultVector)
{
    const auto& v = getDefaultValues();
    for (int i = 0; i < numParams; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (v[(size_t) i], getParamSpec (i).def);
        const auto kind = getParamSpec (i).kind;
        if (kind == ParamKind::Toggle || kind == ParamKind::Choice)
        {
            // Literal values, so that a wrong default in the table itself shows up too. Rows 9 and
            // 31 start switched on; index 2 of row 29 reads 1/4, index 4 of row 44 reads 4 BARS
            // and index 4 of row 46 reads 1 BAR.
            float expected = 0.0f;
            if (i == 9 || i == 31) expected = 1.0f;
            if (i == 29) expected = 2.0f;
            if (i == 44 || i == 46) expected = 4.0f;
            EXPECT_EQ (v[(size_t) i], expected);
        }
    }
}
