/*
 * Checks rollRandom, which changes a parameter vector group by group from a list of keys, an
 * amount and a random generator. A second roll is written as data: partsInOrder lists the steps in
 * draw order and referenceRoll carries them out, so both can start from equal generators and be
 * compared by their values and by the generator state they leave. The tests of chances and limits
 * call rolled, which makes a fresh generator for each seed, and count or bound the results over
 * many seeds. The seeds are fixed, so the statistical limits do not pass on one run and fail on
 * the next.
 */
#include "engine/RandomRoll.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

using namespace tavo::brum;
using namespace tavo::brum::param;

namespace
{
// Kept in the same order as partsInOrder; PartsRollInFixedOrderWhateverTheKeyList rolls these one
// by one and relies on it.
const juce::StringArray allKeys { "CLOUD", "WIND", "LIGHT", "RAIN", "STORM", "SHAPE", "MIXER" };

// Defaults, with every performance setting moved off its default so that a
// roll that touched one would show.
ParamValues startValues()
{
    // Values must stay inside their rows' ranges, and whole for switches and choices, because
    // MusicalLimitsAndRangesHoldAfterARoll checks every row, rolled or not.
    auto v = getDefaultValues();
    v[freeze] = 1;
    v[mix] = 0.77f;
    v[dryOn] = 0;
    v[output] = -6;
    v[vaivenOn] = 1;
    v[vaivenPos] = 0.4f;
    v[vaivenRoute] = 3;
    v[vaivenTide] = 1;
    v[vaivenTideRate] = 7;
    v[vaivenTideShape] = 2;
    v[vaivenCrossing] = 1;
    v[tempo] = 133;
    v[vaivenPad] = 1;
    v[vaivenPadX] = 0.3f;
    v[vaivenPadY] = 0.9f;
    v[mixLock] = 1;
    return v;
}

// Consecutive small seeds give nearly equal first draws from the generator:
// spread them so that chances can be counted over many seeds.
juce::int64 spread (juce::int64 n)
{
    // Unsigned arithmetic makes the overflow wrap in a defined way. Each step, an odd multiplier
    // or a shift with xor, can be undone, so different n give different seeds.
    auto z = (juce::uint64) n * 0x9E3779B97F4A7C15ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return (juce::int64) (z ^ (z >> 31));
}

// Works on its own copy of v and starts a new generator, so two calls with the same n see the same
// draws and differ only through their other arguments.
ParamValues rolled (ParamValues v, const juce::StringArray& keys, float amount, juce::int64 n)
{
    juce::Random random (spread (n));
    rollRandom (v, keys, amount, random);
    return v;
}

// Turns a value into knob travel, so that steps on skewed rows can be measured on one scale.
float normalised (int index, float value)
{
    return getParamRange (index).convertTo0to1 (value);
}

// The roll written out as data, one step per draw group, in draw order.
enum class Step { Repick, Nudge, Flip, Sync, DecayCap, AtLeast, AtMost };

// What a and b mean depends on the step. Repick, Sync and DecayCap ignore both, as their numbers
// are fixed in referenceRoll.
struct Op
{
    Step step;
    int index;
    float a = 0, b = 0; // chance = a·amount + b; nudge scale a; limits a
};

// The steps one key switches on, run from first to last.
struct Part
{
    const char* key;
    std::vector<Op> ops;
};

// All parts draw from one generator, so moving a drawing step changes every value rolled after it.
// DecayCap, AtLeast and AtMost draw nothing, but each must follow the Nudge of its own index, or
// the nudge could push the value past the limit again.
const std::vector<Part> partsInOrder = {
    { "CLOUD", { { Step::Repick, spaceType }, { Step::Nudge, preDelay, 1 }, { Step::Sync, preSync },
                 { Step::Nudge, size, 1 }, { Step::Nudge, decay, 1 }, { Step::DecayCap, decay },
                 { Step::Nudge, diffusion, 1 }, { Step::AtLeast, diffusion, 0.3f },
                 { Step::Nudge, cold, 1 }, { Step::Nudge, ground, 1 } } },
    { "WIND", { { Step::Flip, windOn, 0.2f, 0 }, { Step::Nudge, windRate, 1 }, { Step::Nudge, windDepth, 0.8f },
                { Step::Nudge, drift, 1 } } },
    { "LIGHT", { { Step::Flip, lightOn, 0.35f, 0.25f }, { Step::Repick, lightPitch }, { Step::Nudge, lightAmount, 1 },
                 { Step::AtMost, lightAmount, 0.85f }, { Step::Nudge, lightTone, 1 } } },
    { "RAIN", { { Step::Flip, rainOn, 0.35f, 0.25f }, { Step::Nudge, rainDensity, 1 }, { Step::Nudge, rainSize, 1 },
                { Step::Repick, rainPitch }, { Step::Nudge, rainSpread, 1 } } },
    { "STORM", { { Step::Flip, stormOn, 0.3f, 0.2f }, { Step::Nudge, drive, 1 }, { Step::Nudge, thunder, 1 } } },
    { "SHAPE", { { Step::Flip, shapeOn, 0.3f, 0.2f }, { Step::Nudge, bloom, 1 }, { Step::Nudge, duck, 1 },
                 { Step::Flip, gateOn, 0.25f, 0 }, { Step::Repick, gateLength } } },
    { "MIXER", { { Step::Nudge, early, 0.7f }, { Step::Nudge, cloudLevel, 0.7f }, { Step::Nudge, rainLevel, 0.7f },
                 { Step::Nudge, thunderLevel, 0.7f }, { Step::Nudge, lowCut, 0.7f }, { Step::Nudge, highCut, 0.7f },
                 { Step::Nudge, width, 0.7f }, { Step::AtLeast, cloudLevel, 0.35f } } },
};

// The skew written from its definition, not taken from the shared range.
float reference (float value, int index, float amount, juce::Random& r)
{
    const auto& s = getParamSpec (index);
    // Finds the power that puts the centre at one half. For decay, (4 - 0.2) / (60 - 0.2) is about
    // 0.064, which gives a k of about 0.25. A centre on or outside the ends would lead to a zero
    // or invalid log, so those rows use 1.
    const float k = (s.min < s.centre && s.centre < s.max)
                        ? std::log (0.5f) / std::log ((s.centre - s.min) / (s.max - s.min))
                        : 1.0f;
    // Into the row's proportion as the host parameters take it (their inverse
    // is exact for values they gave out, see ParamRange.ValuesItGaveOutRoundTripExactly).
    float p = getParamRange (index).convertTo0to1 (juce::jlimit (s.min, s.max, value));
    // The widest step either way is 0.12 of the travel at amount 0 and the whole travel at amount
    // 1. Mixer rows pass in 0.7 of the amount, so theirs ends at 0.736. The clamp keeps a step
    // from leaving the range.
    float d = juce::jlimit (0.0f, 1.0f, p + (0.88f * amount + 0.12f) * (2.0f * r.nextFloat() - 1.0f));
    // Undoes the skew by raising d to the power 1/k. At 0 there is no log to take, and d already
    // stands for the row's min.
    if (d > 0.0f && k != 1.0f)
        d = std::exp (std::log (d) / k);
    return s.min + (s.max - s.min) * d;
}

// Walks the parts and merely asks whether each key is listed, so the order of the keys, repeats
// and unknown names have no effect. The match is case-sensitive.
void referenceRoll (ParamValues& v, const juce::StringArray& keys, float a, juce::Random& r)
{
    for (const auto& part : partsInOrder)
    {
        if (! keys.contains (part.key))
            continue;
        for (const auto& op : part.ops)
        {
            // A reference into the vector, so a later step on the same index, such as a limit
            // after a nudge, works on the result of the earlier one.
            auto& x = v[(size_t) op.index];
            switch (op.step)
            {
                case Step::Repick:
                    // The second draw happens only if the first succeeds, so the number of draws
                    // varies with the seed. nextInt leaves out its bound, hence the + 1: a max of
                    // 5 gives 0 to 5.
                    if (r.nextFloat() <= 0.7f * a + 0.3f)
                        x = (float) r.nextInt ((int) getParamSpec (op.index).max + 1);
                    break;
                case Step::Nudge: x = reference (x, op.index, op.a * a, r); break;
                case Step::Flip:
                    // One draw whatever the outcome. The strict comparison means a chance of 0 can
                    // never flip, even when the draw is exactly 0.
                    if (op.a * a + op.b > r.nextFloat())
                        x = x > 0.5f ? 0.0f : 1.0f;
                    break;
                case Step::Sync: // two draws on either branch
                    // At amount 0 the first test cannot succeed, so a roll may free the note but
                    // not sync it. At amount 1 it syncs with chance 0.15, frees with 0.85 x 0.5 =
                    // 0.425 and otherwise leaves the value alone.
                    if (r.nextFloat() < 0.15f * a)
                        x = 1.0f + (float) r.nextInt (6);
                    else if (r.nextFloat() < 0.5f)
                        x = 0.0f;
                    break;
                // 60 is the top of the decay row, so above an amount of 0.7 the cap no longer
                // bites.
                case Step::DecayCap: x = std::min (x, a <= 0.7f ? 20.0f : 60.0f); break;
                case Step::AtLeast: x = std::max (x, op.a); break;
                case Step::AtMost: x = std::min (x, op.a); break;
            }
        }
    }
}

// Collects the drawing steps. The limits are left out because each repeats the index of a Nudge in
// the same part. An unknown key gives an empty list.
std::vector<int> rolledIndices (const juce::String& key)
{
    std::vector<int> out;
    for (const auto& part : partsInOrder)
        if (key == part.key)
            for (const auto& op : part.ops)
                if (op.step == Step::Nudge || op.step == Step::Flip || op.step == Step::Repick || op.step == Step::Sync)
                    out.push_back (op.index);
    return out;
}
} // namespace

TEST (RandomRoll, EmptyOrUnknownKeysChangeNothingAndDrawNothing)
{
    const juce::StringArray cases[] = { {}, { "cloud" }, { "SHORES" }, { "Cloud", "VAIVEN", "SHORES", "" } };
    for (const auto& keys : cases)
    {
        SCOPED_TRACE (keys.joinIntoString (",").toStdString());
        auto v = startValues();
        // The twin starts from the same seed and is left alone; if both then give the same next
        // number, the roll has drawn nothing.
        juce::Random random (42), twin (42);
        rollRandom (v, keys, 1.0f, random);
        EXPECT_EQ (v, startValues());
        EXPECT_EQ (random.nextInt(), twin.nextInt());
    }
}

TEST (RandomRoll, EachKeyMovesItsGroupAndNothingElse)
{
    for (const auto& key : allKeys)
    {
        SCOPED_TRACE (key.toStdString());
        const auto group = rolledIndices (key);
        ASSERT_FALSE (group.empty());
        // Gathered over all seeds, since a single roll need not change every switch or choice.
        std::set<int> moved;

        // Enough seeds for the rarest change: preSync starts at 0 and gets synced with chance
        // 0.15, so missing it in all 60 has odds of about 0.85^60, or 0.00006.
        for (juce::int64 seed = 1; seed <= 60; ++seed)
        {
            const auto before = startValues();
            const auto after = rolled (before, { key }, 1.0f, seed);
            for (int i = 0; i < numParams; ++i)
            {
                const bool inGroup = std::find (group.begin(), group.end(), i) != group.end();
                if (after[(size_t) i] != before[(size_t) i])
                {
                    EXPECT_TRUE (inGroup) << getParamSpec (i).name << " moved";
                    moved.insert (i);
                }
            }
        }
        for (int i : group)
            EXPECT_EQ (moved.count (i), 1u) << getParamSpec (i).name << " never moved";
    }
}

TEST (RandomRoll, PerformanceSettingsAreNeverRolled)
{
    // The groups differ from RESET's: HIELO, MIX, DRY and OUT sit in no roll group.
    const int performance[] = { freeze, mix, dryOn, output, vaivenOn, vaivenPos, vaivenRoute, vaivenTide,
                                vaivenTideRate, vaivenTideShape, vaivenCrossing, tempo, vaivenPad,
                                vaivenPadX, vaivenPadY, mixLock };
    // Amount 0 is worth checking as well, because nudges still move values by up to 0.12 of their
    // travel there.
    for (float amount : { 0.0f, 0.5f, 1.0f })
        for (juce::int64 seed = 1; seed <= 30; ++seed)
        {
            const auto after = rolled (startValues(), allKeys, amount, seed);
            for (int i : performance)
                EXPECT_EQ (after[(size_t) i], startValues()[(size_t) i]) << getParamSpec (i).name;
        }
}

// Amounts 0.7 and 0.71 lie on either side of the point where the decay cap changes from 20 to 60.
TEST (RandomRoll, DrawsComeInTheFixedOrder)
{
    // Any change to the sequence of draws changes what a seed gives: compare
    // against the roll written out step by step, and the generator left after it.
    for (float amount : { 0.0f, 0.3f, 0.7f, 0.71f, 1.0f })
        for (juce::int64 seed = 1; seed <= 80; ++seed)
        {
            SCOPED_TRACE (juce::String (amount) + " seed " + juce::String (seed));
            auto v = startValues(), expected = startValues();
            // Starting at 30 s gives the 20 s cap something to cut.
            v[decay] = expected[decay] = 30.0f;
            // Even seeds start synced, because freeing a note that is already 0 would leave no
            // trace in the values.
            v[preSync] = expected[preSync] = seed % 2 == 0 ? 3.0f : 0.0f;
            juce::Random random (spread (seed)), twin (spread (seed));
            rollRandom (v, allKeys, amount, random);
            referenceRoll (expected, allKeys, amount, twin);

            // Compared within a few float steps, not exactly, since the reference works out the
            // curve with its own log and exp.
            for (int i = 0; i < numParams; ++i)
                ASSERT_FLOAT_EQ (v[(size_t) i], expected[(size_t) i]) << getParamSpec (i).name;
            // Equal values alone would miss an extra draw made after the last change; equal next
            // numbers show that both generators stand at the same place.
            ASSERT_EQ (random.nextInt(), twin.nextInt());
        }
}

TEST (RandomRoll, PartsRollInFixedOrderWhateverTheKeyList)
{
    const juce::int64 seed = 7;
    auto stepwise = startValues();
    // One generator runs through all seven calls, so each part goes on where the one before
    // stopped, just as in a single call with all the keys.
    juce::Random random (spread (seed));
    for (const auto& key : allKeys)
        rollRandom (stepwise, { key }, 0.6f, random);

    EXPECT_EQ (rolled (startValues(), { "MIXER", "SHAPE", "STORM", "RAIN", "LIGHT", "WIND", "CLOUD" }, 0.6f, seed), stepwise);
    EXPECT_EQ (rolled (startValues(), { "CLOUD", "WIND", "CLOUD", "SHORES", "LIGHT", "RAIN", "STORM", "SHAPE", "MIXER", "MIXER" }, 0.6f, seed), stepwise);
    // Holds for a partial list too: CLOUD draws first although WIND is named first, and naming it
    // twice does not roll it twice.
    EXPECT_EQ (rolled (startValues(), { "WIND", "CLOUD" }, 0.6f, seed),
               rolled (startValues(), { "CLOUD", "WIND", "CLOUD" }, 0.6f, seed));
}

// Plus infinity acts as 0, although a large finite amount such as 5 is clamped to 1, so the check
// for finite values has to come before the clamp.
TEST (RandomRoll, AmountIsClampedAndNonFiniteCountsAsZero)
{
    const struct
    {
        float given, actsAs;
    } cases[] = {
        { -1.0f, 0.0f },
        { 5.0f, 1.0f },
        { std::numeric_limits<float>::quiet_NaN(), 0.0f },
        { std::numeric_limits<float>::infinity(), 0.0f },
        { -std::numeric_limits<float>::infinity(), 0.0f },
    };
    for (const auto& c : cases)
        for (juce::int64 seed = 1; seed <= 10; ++seed)
        {
            SCOPED_TRACE (c.given);
            const auto got = rolled (startValues(), allKeys, c.given, seed);
            // Both rolls use the same seed, so acting as the other amount means equal in every
            // value, not merely similar.
            EXPECT_EQ (got, rolled (startValues(), allKeys, c.actsAs, seed));
            for (float x : got)
                EXPECT_TRUE (std::isfinite (x));
        }
}

TEST (RandomRoll, MusicalLimitsAndRangesHoldAfterARoll)
{
    // Starts outside each musical limit, so the limits have to act. At amount 0 a nudge lifts
    // diffusion from 0 to 0.12 at most, and lowers lightAmount from 1 to 0.88 at best; only the
    // limits bring them to 0.3 and 0.85.
    auto extreme = startValues();
    extreme[diffusion] = 0.0f;
    extreme[lightAmount] = 1.0f;
    extreme[cloudLevel] = 0.0f;
    extreme[decay] = 30.0f;

    // Set once a tail over 20 s survives at an amount above 0.7; otherwise a cap that stayed at 20
    // would pass unseen.
    bool longDecayKept = false;
    for (float amount : { 0.0f, 0.35f, 0.7f, 0.71f, 1.0f })
        for (juce::int64 seed = 1; seed <= 200; ++seed)
        {
            const auto v = rolled (extreme, allKeys, amount, seed);
            ASSERT_GE (v[diffusion], 0.3f);
            ASSERT_LE (v[lightAmount], 0.85f);
            ASSERT_GE (v[cloudLevel], 0.35f);
            if (amount <= 0.7f)
            {
                ASSERT_LE (v[decay], 20.0f) << amount;
            }
            else
            {
                longDecayKept = longDecayKept || v[decay] > 20.0f;
            }

            for (int i = 0; i < numParams; ++i)
            {
                const auto& spec = getParamSpec (i);
                ASSERT_GE (v[(size_t) i], spec.min) << spec.name;
                ASSERT_LE (v[(size_t) i], spec.max) << spec.name;
                // Switches and choices are stored as floats, so a roll must leave them on whole
                // numbers.
                if (spec.kind != ParamKind::Real)
                {
                    ASSERT_EQ (v[(size_t) i], std::round (v[(size_t) i])) << spec.name;
                }
            }
        }
    EXPECT_TRUE (longDecayKept) << "above 0.7 a tail may stay longer than 20 s";
}

TEST (RandomRoll, SwitchAndChoiceChancesFollowTheAmount)
{
    // Fraction of seeds in which a value changed. A flip always changes its
    // switch; a re-pick lands on the old index one time in n.
    const struct
    {
        const char* key;
        int index;
        // Expected share of changed values at amounts 0 and 1. A flip gives b and a + b, so
        // lightOn has 0.25 and 0.35 + 0.25 = 0.6. A re-pick happens with chance 0.3 or 1, times
        // the share of other indices: spaceType has 0.3 x 5/6 = 0.25 and 5/6.
        float atZero, atOne;
    } cases[] = {
        { "WIND", windOn, 0.0f, 0.2f },
        { "LIGHT", lightOn, 0.25f, 0.6f },
        { "RAIN", rainOn, 0.25f, 0.6f },
        { "STORM", stormOn, 0.2f, 0.5f },
        { "SHAPE", shapeOn, 0.2f, 0.5f },
        { "SHAPE", gateOn, 0.0f, 0.25f },
        { "CLOUD", spaceType, 0.3f * 5 / 6, 5.0f / 6 },
        { "LIGHT", lightPitch, 0.3f * 7 / 8, 7.0f / 8 },
        { "RAIN", rainPitch, 0.3f * 5 / 6, 5.0f / 6 },
        { "SHAPE", gateLength, 0.3f * 4 / 5, 4.0f / 5 },
    };
    // With 4000 trials the standard deviation of a share is at most about 0.008, so the tolerance
    // of 0.03 is more than three times that.
    const int trials = 4000;
    for (const auto& c : cases)
        for (float amount : { 0.0f, 1.0f })
        {
            int changed = 0;
            for (int seed = 1; seed <= trials; ++seed)
                changed += rolled (startValues(), { c.key }, amount, seed)[(size_t) c.index] != startValues()[(size_t) c.index];
            const float expected = amount == 0.0f ? c.atZero : c.atOne;
            EXPECT_NEAR ((float) changed / trials, expected, 0.03f) << getParamSpec (c.index).name << " at " << amount;
            // The tolerance alone would let about 120 changes in 4000 pass, so a chance of zero is
            // checked exactly.
            if (expected == 0.0f)
            {
                EXPECT_EQ (changed, 0) << getParamSpec (c.index).name;
            }
        }
}

TEST (RandomRoll, AltitudeSyncSyncsOnlyWithAmountAndFreesHalfTheTime)
{
    const int trials = 4000;
    int syncedAtZero = 0, syncedAtOne = 0, freedAtZero = 0;
    for (int seed = 1; seed <= trials; ++seed)
    {
        // These rolls start from a preSync of 0, so freeing changes nothing and any nonzero result
        // is a new sync.
        syncedAtZero += rolled (startValues(), { "CLOUD" }, 0.0f, seed)[preSync] != 0.0f;
        syncedAtOne += rolled (startValues(), { "CLOUD" }, 1.0f, seed)[preSync] != 0.0f;

        // A synced start is needed to see the freeing. At amount 0 no new note can be picked, so
        // the value either stays at 3 or becomes 0.
        auto synced = startValues();
        synced[preSync] = 3.0f;
        const float after = rolled (synced, { "CLOUD" }, 0.0f, seed)[preSync];
        EXPECT_TRUE (after == 0.0f || after == 3.0f);
        freedAtZero += after == 0.0f;
    }
    EXPECT_EQ (syncedAtZero, 0);
    EXPECT_NEAR ((float) syncedAtOne / trials, 0.15f, 0.03f);
    EXPECT_NEAR ((float) freedAtZero / trials, 0.5f, 0.03f);
}

TEST (RandomRoll, StepSizeScalesWithAmountInNormalisedTravel)
{
    // At amount 0 a roll still moves every real value, by at most 0.12 of its
    // knob travel; at amount 1 a step can cross most of the travel.
    float largestAtZero = 0.0f, largestAtOne = 0.0f;
    int movedAtZero = 0;
    for (juce::int64 seed = 1; seed <= 200; ++seed)
    {
        const auto before = startValues();
        const auto zero = rolled (before, allKeys, 0.0f, seed);
        const auto one = rolled (before, allKeys, 1.0f, seed);
        for (int i = 0; i < numParams; ++i)
        {
            // Flips and re-picks jump between whole values whatever the step size, so they would
            // drown the measure. decay can stay in: from its default of 2.8 s a step of 0.12 ends
            // below 7 s, well under the 20 s cap.
            if (getParamSpec (i).kind != ParamKind::Real)
                continue;
            // Limits applied after the step can move a value further.
            if (i == diffusion || i == lightAmount || i == cloudLevel)
                continue;
            const float stepZero = std::abs (normalised (i, zero[(size_t) i]) - normalised (i, before[(size_t) i]));
            largestAtZero = std::max (largestAtZero, stepZero);
            // Real rows outside the roll, such as mix, have a step of 0 and add nothing to the
            // count.
            movedAtZero += stepZero > 0.0f;
            largestAtOne = std::max (largestAtOne, std::abs (normalised (i, one[(size_t) i]) - normalised (i, before[(size_t) i])));
        }
    }
    // The small extra allows for rounding on the way to a plain value and back.
    EXPECT_LE (largestAtZero, 0.12f + 1e-5f);
    // A lower bound as well, so that a step scaled down by mistake would not pass just by staying
    // under the limit.
    EXPECT_GT (largestAtZero, 0.11f);
    EXPECT_GT (movedAtZero, 0);
    EXPECT_GT (largestAtOne, 0.6f);
}
