#include "tests/engine/EngineRender.h"
#include "tests/engine/EngineTestValues.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <tuple>

namespace tavo::brum
{
namespace
{
// Every space type with every module on, at the common rates and at block sizes
// from one sample to more than a host usually asks for.
class EngineOutput : public testing::TestWithParam<std::tuple<double, int>>
{
};

TEST_P (EngineOutput, FiniteBoundedAndSilenceDecaysToSilence)
{
    const auto [rate, blockSize] = GetParam();
    // One-sample blocks cost a block's set-up per sample: a shorter render shows their faults.
    const bool full = blockSize > 1;
    const auto burst = test::seconds (0.2, rate);
    const auto length = test::seconds (full ? 4.0 : 0.6, rate);

    for (int type = 0; type < 6; ++type)
    {
        SCOPED_TRACE (type);
        auto values = test::everyModuleOn (type);
        values[param::decay] = 0.3f;
        auto input = test::makeNoise (2, burst, 0.5f, type + 1);
        input.setSize (2, length, true, true);

        auto engine = std::make_unique<Engine>();
        engine->prepare (rate, blockSize);
        const auto out = test::render (*engine, values, input, blockSize);

        ASSERT_TRUE (test::allFinite (out));
        EXPECT_FALSE (test::anySubnormal (out));
        const auto loudest = test::peak (out);
        EXPECT_GT (loudest, 0.05f);
        EXPECT_LT (loudest, 2.5f);
        if (full)
        {
            const auto lastPart = test::seconds (0.3, rate);
            EXPECT_LT (test::peak (out, length - lastPart, lastPart), 1.0e-4f);
        }
    }
}

// One block of finite but absurd samples once turned the meters into NaN;
// the engine then reset itself at the end of every block and the tail was
// gone for good.
TEST (EngineExtremeInput, AHugeBlockLeavesTheReverbRinging)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;
    for (const float level : { 1.8e38f, -std::numeric_limits<float>::max(), 1.0e20f, 5000.0f })
    {
        SCOPED_TRACE (level);
        auto engine = std::make_unique<Engine>();
        engine->prepare (rate, blockSize);
        const auto values = test::wetOnly (test::everyModuleOn());

        auto blast = test::makeSilence (2, blockSize);
        for (int c = 0; c < 2; ++c)
            juce::FloatVectorOperations::fill (blast.getWritePointer (c), level, blockSize);
        const auto loud = test::render (*engine, values, blast, blockSize);
        const auto after = test::render (*engine, values, test::makeImpulse (2, test::seconds (1.0, rate)), blockSize);

        for (const auto* out : { &loud, &after })
        {
            ASSERT_TRUE (test::allFinite (*out));
            EXPECT_LT (test::peak (*out), 4.0f);
        }
        // Still sounding half a second on: no block ended in a reset.
        EXPECT_GT (test::rms (after, 0, test::seconds (0.5, rate), test::seconds (0.1, rate)), 1.0e-4f);
        const auto view = engine->readView();
        for (const float meter : { view.inputLevel, view.outputLevel, view.lightLevel, view.thunderLevel })
            EXPECT_TRUE (std::isfinite (meter));
    }
}

INSTANTIATE_TEST_SUITE_P (RatesAndBlocks, EngineOutput,
                          testing::Combine (testing::Values (44100.0, 48000.0, 96000.0),
                                            testing::Values (1, 17, 64, 512, 4096)),
                          [] (const testing::TestParamInfo<std::tuple<double, int>>& caseInfo)
                          {
                              return std::to_string (static_cast<int> (std::get<0> (caseInfo.param))) + "Hz_"
                                   + std::to_string (std::get<1> (caseInfo.param));
                          });
} // namespace
} // namespace tavo::brum
