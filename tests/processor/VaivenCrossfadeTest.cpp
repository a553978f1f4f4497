#include "tests/support/ProcessorProbe.h"
#include "tests/support/VaivenRig.h"

#include <algorithm>

namespace
{
using namespace tavo::test::vaiven;
constexpr int blockSize = tavo::test::vaiven::blockSize;

// The output is engine A's sound plus engine B's minus A's, weighted by a
// ramp from the previous block's weight to this block's; the first block
// starts at its weight. The engines' own sounds are measured on processors
// that play each shore alone.
TEST (ProcessorCrossfade, RampsLinearlyFromThePreviousWeightWithoutASkip)
{
    constexpr int blocks = 8;
    const float positions[blocks] = { 1.0f, 1.0f, 0.0f, 0.0f, 0.5f, 1.0f, 0.25f, 0.25f };
    const float startWeight[blocks] = { 1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.5f, 1.0f, 0.25f };

    auto aloneA = preparedProcessor (knobValues());
    auto aloneB = preparedProcessor (switchedShore());
    const auto outA = render (*aloneA, blocks, [] (int) {}, blocks, true);
    const auto outB = render (*aloneB, blocks, [] (int) {}, blocks, true);

    auto crossing = preparedProcessor (knobValues());
    crossing->putShores (oneShore (switchedShore()));
    setPlainOn (*crossing, param::vaivenOn, 1.0f);
    setPlainOn (*crossing, param::vaivenCrossing, 0.0f);
    const auto out = render (
        *crossing, blocks, [&] (int block) { setPlainOn (*crossing, param::vaivenPos, positions[block]); }, blocks, true);

    float largestGap = 0.0f;      // |B - A|: the step a switch without a ramp would make
    float largestSelfStep = 0.0f; // the sounds' own sample-to-sample change
    float largestStep = 0.0f;     // the crossing's sample-to-sample change
    float previous = 0.0f, previousA = 0.0f, previousB = 0.0f;
    for (int block = 0; block < blocks; ++block)
    {
        const float s = startWeight[block];
        const float w = positions[block];
        for (int i = 0; i < blockSize; ++i)
        {
            const float a = outA[(size_t) block][(size_t) i];
            const float b = outB[(size_t) block][(size_t) i];
            const float expected = a + (b - a) * (s + (float) (i + 1) * (w - s) / (float) blockSize);
            const float got = out[(size_t) block][(size_t) i];
            ASSERT_NEAR (got, expected, 1.0e-5f + 1.0e-5f * std::abs (expected)) << "block " << block << " sample " << i;

            largestGap = std::max (largestGap, std::abs (b - a));
            if (block > 0 || i > 0)
            {
                largestSelfStep = std::max ({ largestSelfStep, std::abs (a - previousA), std::abs (b - previousB) });
                largestStep = std::max (largestStep, std::abs (got - previous));
            }
            previous = got;
            previousA = a;
            previousB = b;
        }
    }
    // The shores sound different, and the crossing never jumps by more than
    // the sounds themselves move plus one ramp step.
    EXPECT_GT (largestGap, 10.0f * largestSelfStep);
    EXPECT_LE (largestStep, largestSelfStep + largestGap / (float) blockSize + 1.0e-5f);
}

// Switched off for one block and on again, engine B starts from silence
// (once what it held is cleared): its old tail is not heard.
TEST (ProcessorCrossfade, EngineBStartsFromSilenceWhenItRunsAgain)
{
    auto tailOf = [] (bool pause)
    {
        auto p = preparedProcessor (knobValues());
        auto shore = switchedShore();
        shore[param::decay] = 8.0f;
        p->putShores (oneShore (shore));
        setPlainOn (*p, param::vaivenOn, 1.0f);
        setPlainOn (*p, param::vaivenCrossing, 0.0f);
        setPlainOn (*p, param::vaivenPos, 1.0f);
        render (*p, 20, [] (int) {}, 16);
        const auto silence = [] (int) {};
        if (pause)
        {
            setPlainOn (*p, param::vaivenOn, 0.0f);
            render (*p, 1, silence, 0);
            setPlainOn (*p, param::vaivenOn, 1.0f);
            for (int block = 0; block < 16 && ! tavo::test::ProcessorProbe::engineBRunning (*p); ++block)
                render (*p, 1, silence, 0);
            EXPECT_TRUE (tavo::test::ProcessorProbe::engineBRunning (*p));
        }
        const auto out = render (*p, 3, silence, 0);
        std::vector<float> tail;
        for (const auto& block : out)
            tail.insert (tail.end(), block.begin(), block.end());
        return rms (tail);
    };
    const float ringing = tailOf (false);
    const float restarted = tailOf (true);
    EXPECT_GT (ringing, 1.0e-3f);
    EXPECT_LT (restarted, ringing * 1.0e-3f);
}

// Two very different shores sound clearly different.
TEST (ProcessorCrossfade, CrossingChangesTheSound)
{
    auto tailAt = [] (float position)
    {
        auto p = preparedProcessor (knobValues());
        auto shore = knobValues();
        shore[param::decay] = 30.0f;
        shore[param::spaceType] = 5.0f; // CLOUD
        shore[param::size] = 1.0f;
        p->putShores (oneShore (shore));
        setPlainOn (*p, param::vaivenOn, 1.0f);
        setPlainOn (*p, param::vaivenCrossing, 0.0f);
        setPlainOn (*p, param::vaivenPos, position);
        const auto out = render (*p, 200, [] (int) {}, 20);
        std::vector<float> tail;
        for (int block = 120; block < 200; ++block)
            tail.insert (tail.end(), out[(size_t) block].begin(), out[(size_t) block].end());
        return rms (tail);
    };
    const float knobs = tailAt (0.0f);
    const float farShore = tailAt (1.0f);
    EXPECT_GT (farShore, 4.0f * knobs + 1.0e-4f);
}

} // namespace
