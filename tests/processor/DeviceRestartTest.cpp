#include "engine/FactoryPresets.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/ProcessorProbe.h"
#include "tests/support/VaivenRig.h"

#include <cstring>

namespace
{
using namespace tavo::test::vaiven;
using tavo::test::ProcessorProbe;

int presetIndex (const char* name)
{
    const auto& presets = tavo::brum::getFactoryPresets();
    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i].name == name)
            return (int) i;
    return -1;
}

// A snare-like hit: noise that dies within a few blocks, the same for every processor.
void fillHit (juce::AudioBuffer<float>& buffer, int block)
{
    fillNoise (buffer, block, 0.5f);
    buffer.applyGainRamp (0, buffer.getNumSamples(), std::exp (-1.5f * (float) block), std::exp (-1.5f * (float) (block + 1)));
}

// A long tail after the hit; with VAIVÉN, halfway to a shore of another type,
// so both engines ring and both are heard.
std::unique_ptr<TavoBrumProcessor> ringing (bool vaiven)
{
    auto p = tavo::test::makeStandaloneProcessor();
    p->stopTimer();
    p->padEngine->stopTimer();
    p->setPlayConfigDetails (2, 2, rate, blockSize);
    p->prepareToPlay (rate, blockSize);
    p->loadFactoryPreset (presetIndex ("Cathedral Stone"));
    if (vaiven)
    {
        auto shore = tavo::brum::getFactoryPresets()[(size_t) presetIndex ("Cathedral Stone")].values;
        shore[param::spaceType] = 3.0f; // SPRING
        shore[param::lightOn] = 1.0f;
        p->putShores (oneShore (shore));
        setPlainOn (*p, param::vaivenOn, 1.0f);
        setPlainOn (*p, param::vaivenCrossing, 0.0f);
        setPlainOn (*p, param::vaivenPos, 0.5f);
    }

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    for (int block = 0; block < 48; ++block)
    {
        if (block < 6)
            fillHit (buffer, block);
        else
            buffer.clear();
        p->processBlock (buffer, midi);
    }
    return p;
}

// Silent blocks of `samples` each; returns both channels, block after block.
std::vector<float> renderSilence (TavoBrumProcessor& p, int blocks, int samples)
{
    std::vector<float> out;
    juce::AudioBuffer<float> buffer (2, samples);
    juce::MidiBuffer midi;
    for (int block = 0; block < blocks; ++block)
    {
        buffer.clear();
        p.processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            out.insert (out.end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + samples);
    }
    return out;
}

float peak (const std::vector<float>& samples, size_t from, size_t count)
{
    float m = 0.0f;
    for (size_t i = from; i < std::min (samples.size(), from + count); ++i)
        m = std::max (m, std::abs (samples[i]));
    return m;
}

// JACK restarts the device (releaseResources, then prepareToPlay) whenever a
// port gains or loses its last connection, as when a player ends. At the rate
// and block size it had, the tail rings on exactly as without the restart,
// VAIVÉN's second engine and its part in the blend too; a new rate or block
// size starts from silence.
TEST (ProcessorDeviceRestart, TheSameRateAndBlockSizeKeepTheTailANewOneStartsSilent)
{
    struct Case
    {
        const char* name;
        bool vaiven;
        double rate;
        int block;
        bool keepsTheTail;
    };
    const Case cases[] {
        { "the same rate and block size", false, rate, blockSize, true },
        { "the same, with VAIVEN between two shores", true, rate, blockSize, true },
        { "a new rate", false, 96000.0, blockSize, false },
        { "a new block size", false, rate, 256, false },
        { "a new rate, with VAIVEN", true, 44100.0, blockSize, false },
    };
    ASSERT_GE (presetIndex ("Cathedral Stone"), 0);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto steady = ringing (c.vaiven);
        auto restarted = ringing (c.vaiven);
        ASSERT_EQ (ProcessorProbe::engineBRunning (*restarted), c.vaiven);

        restarted->releaseResources();
        restarted->setPlayConfigDetails (2, 2, c.rate, c.block);
        restarted->prepareToPlay (c.rate, c.block);
        // Engine B's part in the blend goes on only with the tail.
        EXPECT_EQ (ProcessorProbe::engineBRunning (*restarted), c.vaiven && c.keepsTheTail);

        constexpr int blocks = 32;
        const auto expected = renderSilence (*steady, blocks, blockSize);
        const auto got = renderSilence (*restarted, blocks * blockSize / c.block, c.block);
        // The uninterrupted processor still rings loudly (about -35 dBFS at its peak).
        const auto firstBlock = (size_t) 2 * (size_t) c.block;
        ASSERT_GT (peak (expected, 0, firstBlock), 1.0e-3f);

        if (c.keepsTheTail)
        {
            ASSERT_EQ (got.size(), expected.size());
            EXPECT_EQ (std::memcmp (got.data(), expected.data(), got.size() * sizeof (float)), 0)
                << "the restarted tail differs; first block peaks " << peak (got, 0, firstBlock) << " and "
                << peak (expected, 0, firstBlock);
        }
        else
        {
            EXPECT_EQ (peak (got, 0, firstBlock), 0.0f);
        }
    }
}

// A restart that keeps the tail leaves the block nothing to allocate.
TEST (ProcessorDeviceRestart, TheBlocksAfterARestartAllocateNothing)
{
    for (const bool vaiven : { false, true })
    {
        auto p = ringing (vaiven);
        p->releaseResources();
        p->setPlayConfigDetails (2, 2, rate, blockSize);
        p->prepareToPlay (rate, blockSize);

        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        std::size_t allocations = 0;
        {
            const tavo::test::AllocationScope scope;
            for (int block = 0; block < 32; ++block)
            {
                if (block < 6)
                    fillHit (buffer, block);
                else
                    buffer.clear();
                p->processBlock (buffer, midi);
            }
            allocations = scope.count();
        }
        EXPECT_EQ (allocations, 0u) << (vaiven ? "with VAIVEN" : "without VAIVEN");
        EXPECT_GT (buffer.getMagnitude (0, blockSize), 1.0e-4f);
    }
}
} // namespace
