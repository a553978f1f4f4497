#include "bench/JuceRuntime.h"
#include "processor/TavoBrumProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
// A name as long as a name is kept (64 characters).
juce::String longName (const juce::String& head)
{
    return head.paddedRight ('-', 64);
}

// The processor's 100 ms tick while a session watch is installed and nothing
// changes. Nothing stored (0); a full session as it is used: seven shores
// and 40 learned links (1); the largest state: seven shores and the preset
// with 64-character names and every one of the 2048 slots linked (2).
void sessionWatchTick (benchmark::State& state)
{
    tavo::bench::ensureJuce();
    auto processor = std::make_unique<TavoBrumProcessor>();
    processor->stopTimer();

    const auto stored = state.range (0);
    if (stored >= 1)
    {
        TavoBrumProcessor::Shores shores;
        for (size_t slot = 1; slot < shores.size(); ++slot)
        {
            auto values = tavo::brum::getDefaultValues();
            for (auto& value : values)
                value = value * 1.2345678f + 0.1234567f; // six digits each
            const auto name = "SHORE " + juce::String (slot);
            shores[slot] = TavoBrumProcessor::Shore { stored == 2 ? longName (name) : name, values };
        }
        processor->putShores (shores);

        const int numLinks = stored == 2 ? tavo::MidiMap::numSlots : 40;
        juce::ValueTree links ("MIDI_MAP");
        for (int i = 0; i < numLinks; ++i)
        {
            const auto id = processor->params[(size_t) (i % tavo::brum::numParams)]->getParameterID();
            const int channel = stored == 2 ? 1 + i / tavo::MidiMap::numControllers : 1 + i % 16;
            links.appendChild (juce::ValueTree ("LINK", { { "channel", channel },
                                                          { "cc", i % tavo::MidiMap::numControllers },
                                                          { "param", id } }),
                               nullptr);
        }
        processor->midiMap->fromTree (links, false);
        if (stored == 2)
            processor->presetName = longName ("MY ROOM");
    }

    int told = 0;
    processor->watchSession ([&told] { ++told; });
    for (auto _ : state)
        processor->timerCallback();
    state.SetLabel (stored == 0 ? "nothing stored" : stored == 1 ? "7 shores, 40 links" : "largest: 2048 links, long names");
    if (told != 0)
        state.SkipWithError ("the watch told a change while nothing changed");
}
} // namespace

BENCHMARK (sessionWatchTick)->DenseRange (0, 2)->Unit (benchmark::kMicrosecond);
