#include "bench/JuceRuntime.h"
#include "processor/TavoBrumProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
juce::MemoryBlock frame (const juce::String& text)
{
    juce::MemoryBlock blob;
    juce::MemoryOutputStream out (blob, false);
    out.writeInt (0x21324356);
    out.writeInt ((int) text.getNumBytesAsUTF8());
    out.write (text.toRawUTF8(), text.getNumBytesAsUTF8());
    out.writeByte (0);
    return blob;
}

// Restoring a saved state: the processor's own (0), one with 4 MB of unknown
// children (1), one with 130,000 duplicate parameter entries (2).
void restoreState (benchmark::State& state)
{
    tavo::bench::ensureJuce();
    auto processor = std::make_unique<TavoBrumProcessor>();
    processor->stopTimer();

    juce::MemoryBlock own;
    processor->getStateInformation (own);
    const auto body = [&]
    {
        switch (state.range (0))
        {
            case 1: return juce::String::repeatedString ("<X/>", 1000000);
            case 2: return juce::String::repeatedString ("<PARAM id=\"decay\" value=\"7\"/>", 130000);
            default: return juce::String();
        }
    }();
    const auto blob = body.isEmpty() ? own : frame ("<TAVO_BRUM presetName=\"X\">" + body + "</TAVO_BRUM>");

    for (auto _ : state)
        processor->setStateInformation (blob.getData(), (int) blob.getSize());
    state.SetLabel (state.range (0) == 0 ? "own state" : state.range (0) == 1 ? "4 MB of unknown children"
                                                                               : "130,000 duplicate parameters");
}
} // namespace

BENCHMARK (restoreState)->DenseRange (0, 2)->Unit (benchmark::kMillisecond);
