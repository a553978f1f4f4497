#pragma once

// Times the audio code against juce::Reverb in interleaved rounds. Nanoseconds
// differ from machine to machine and from minute to minute on a shared one; the
// ratio to a reverb every JUCE build has, run beside the case, does not.

#include <benchmark/benchmark.h>
#include <juce_audio_basics/juce_audio_basics.h>

#include <chrono>

namespace tavo::bench
{
constexpr double benchRate = 48000.0;

// Frames of one round. The reference always renders them as one block; the case
// renders them in blocks of its own size.
constexpr int roundFrames = 256;

// Noise at a moderate level, the same for every case.
inline juce::AudioBuffer<float> makeBenchInput (int frames)
{
    juce::Random random (11);
    juce::AudioBuffer<float> input (2, frames);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < frames; ++i)
            input.setSample (c, i, (random.nextFloat() * 2.0f - 1.0f) * 0.25f);
    return input;
}

// Every round runs roundFrames of the case, then the same frames through the
// reference, each timed on its own, so a load that comes and goes weighs on both
// alike. Register the benchmark with UseManualTime(): its time is the case's alone.
class Yardstick
{
public:
    Yardstick()
    {
        reference.setSampleRate (benchRate);
    }

    // renderRound (buffer) renders the roundFrames of buffer in place.
    template <typename RenderRound>
    void run (benchmark::State& state, RenderRound&& renderRound)
    {
        using Clock = std::chrono::steady_clock;
        juce::ScopedNoDenormals noDenormals;
        double caseSeconds = 0.0, referenceSeconds = 0.0;
        for (auto _ : state)
        {
            copyInput (buffer);
            const auto start = Clock::now();
            renderRound (buffer);
            const auto caseEnd = Clock::now();
            benchmark::DoNotOptimize (buffer.getReadPointer (0));

            copyInput (referenceBuffer);
            const auto referenceStart = Clock::now();
            reference.processStereo (referenceBuffer.getWritePointer (0), referenceBuffer.getWritePointer (1), roundFrames);
            const auto referenceEnd = Clock::now();
            benchmark::DoNotOptimize (referenceBuffer.getReadPointer (0));

            const auto seconds = std::chrono::duration<double> (caseEnd - start).count();
            state.SetIterationTime (seconds);
            caseSeconds += seconds;
            referenceSeconds += std::chrono::duration<double> (referenceEnd - referenceStart).count();
        }

        const auto frames = static_cast<double> (state.iterations()) * roundFrames;
        state.counters["ns_per_frame"] = caseSeconds / frames * 1.0e9;
        state.counters["reference_ns"] = referenceSeconds / frames * 1.0e9;
        state.counters["x_reference"] = referenceSeconds > 0.0 ? caseSeconds / referenceSeconds : 0.0;
    }

private:
    void copyInput (juce::AudioBuffer<float>& target) const
    {
        for (int c = 0; c < 2; ++c)
            target.copyFrom (c, 0, input, c, 0, roundFrames);
    }

    juce::Reverb reference;
    const juce::AudioBuffer<float> input = makeBenchInput (roundFrames);
    juce::AudioBuffer<float> buffer { 2, roundFrames };
    juce::AudioBuffer<float> referenceBuffer { 2, roundFrames };
};

// Calls render (block) on the round's frames in blocks of blockSize; the blocks
// refer to the round's storage, nothing is copied or allocated.
template <typename Render>
void inBlocks (juce::AudioBuffer<float>& round, int blockSize, Render&& render)
{
    for (int start = 0; start < round.getNumSamples(); start += blockSize)
    {
        const auto count = std::min (blockSize, round.getNumSamples() - start);
        juce::AudioBuffer<float> block (round.getArrayOfWritePointers(), round.getNumChannels(), start, count);
        render (block);
    }
}
} // namespace tavo::bench
