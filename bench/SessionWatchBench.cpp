#include "bench/JuceRuntime.h"
#include "processor/TavoBrumProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// The processor's 100 ms tick while a session watch is installed and nothing
// changes: it builds the state's part beside the parameter tree each time.
// Nothing stored (0), or the worst a session holds: seven full shores and 40
// learned links (1).
void sessionWatchTick (benchmark::State& state)
{
    tavo::bench::ensureJuce();
    auto processor = std::make_unique<TavoBrumProcessor>();
    processor->stopTimer();

    if (state.range (0) == 1)
    {
        TavoBrumProcessor::Shores shores;
        for (size_t slot = 1; slot < shores.size(); ++slot)
        {
            auto values = tavo::brum::getDefaultValues();
            for (auto& value : values)
                value = value * 1.2345678f + 0.1234567f; // six digits each
            shores[slot] = TavoBrumProcessor::Shore { "SHORE " + juce::String (slot), values };
        }
        processor->putShores (shores);

        juce::ValueTree links ("MIDI_MAP");
        for (int i = 0; i < 40; ++i)
        {
            const auto id = processor->params[(size_t) i]->getParameterID();
            links.appendChild (juce::ValueTree ("LINK", { { "channel", 1 + i % 16 }, { "cc", i }, { "param", id } }),
                               nullptr);
        }
        processor->midiMap->fromTree (links, false);
    }

    int told = 0;
    processor->watchSession ([&told] { ++told; });
    for (auto _ : state)
        processor->timerCallback();
    state.SetLabel (state.range (0) == 0 ? "nothing stored" : "7 shores, 40 links");
    if (told != 0)
        state.SkipWithError ("the watch told a change while nothing changed");
}
} // namespace

BENCHMARK (sessionWatchTick)->DenseRange (0, 1)->Unit (benchmark::kMicrosecond);
