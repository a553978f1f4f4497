/*
 * Times setStateInformation on one blob per case, either the processor's own saved state or a
 * large XML text wrapped by frame. The argument picks the body, an empty body stands for the own
 * state, and the blob is complete before the timed loop starts. One processor serves all
 * iterations of a run, so from the second on each restore lands on what the previous one left.
 */
#include "bench/JuceRuntime.h"
#include "processor/TavoBrumProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// The length field counts UTF-8 bytes without the closing zero: a text of 10 bytes gives a blob of
// 4 + 4 + 10 + 1 = 19.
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
// children (1), one with 130,000 duplicate parameter entries (2), 200,000
// unknown children under PAD (3) and under a PARAM (4), 100,000 parameters
// nobody has (5), 400,000 VAIVEN children (6), 140,000 MIDI_SETTINGS children
// (7). (ProcessorState.JunkRestoresInOnePassAndIsNotSavedAgain and
// CraftedBlobsLeaveNothingOfTheirBulkInTheTree hold what the restore keeps;
// the time is measured here.)
void restoreState (benchmark::State& state)
{
    tavo::bench::ensureJuce();
    auto processor = std::make_unique<TavoBrumProcessor>();
    processor->stopTimer();

    juce::MemoryBlock own;
    // Taken before any restore, so it holds the state of a fresh processor.
    processor->getStateInformation (own);
    const auto body = [&]
    {
        switch (state.range (0))
        {
            case 1: return juce::String::repeatedString ("<X/>", 1000000);
            case 2: return juce::String::repeatedString ("<PARAM id=\"decay\" value=\"7\"/>", 130000);
            case 3: return "<PAD t0=\"decay\">" + juce::String::repeatedString ("<JUNK a=\"1\"/>", 200000) + "</PAD>";
            case 4: return "<PARAM id=\"decay\" value=\"7\">" + juce::String::repeatedString ("<X/>", 200000) + "</PARAM>";
            case 5: return juce::String::repeatedString ("<PARAM id=\"nobody\" value=\"1\"/>", 100000);
            case 6: return juce::String::repeatedString ("<VAIVEN/>", 400000);
            case 7: return juce::String::repeatedString ("<MIDI_SETTINGS channel=\"2\"/>", 140000);
            default: return juce::String();
        }
    }();
    const auto blob = body.isEmpty() ? own : frame ("<TAVO_BRUM presetName=\"X\">" + body + "</TAVO_BRUM>");

    for (auto _ : state)
        processor->setStateInformation (blob.getData(), (int) blob.getSize());
    // Indexed by the argument itself: a new case needs its label at the same position before
    // DenseRange is widened, or the lookup runs past the array.
    static const char* const labels[] = { "own state", "4 MB of unknown children", "130,000 duplicate parameters",
                                          "unknown children under PAD", "unknown children under PARAM",
                                          "parameters nobody has", "400,000 VAIVEN children",
                                          "140,000 MIDI_SETTINGS children" };
    state.SetLabel (labels[state.range (0)]);
}
} // namespace

BENCHMARK (restoreState)->DenseRange (0, 7)->Unit (benchmark::kMillisecond);
