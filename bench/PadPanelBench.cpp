#include "bench/JuceRuntime.h"
#include "pad/window/Panel.h"
#include "processor/TavoBrumProcessor.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
using tavo::bench::ensureJuce;

// One paint of the pad window at its design size into a software image: the
// whole window (a refresh) or the pad square alone (the 33 ms tick), in AXES
// mode (gauges, readout) or CORNERS mode with DRIVE's preview.
void paintPadWindow (benchmark::State& state)
{
    ensureJuce();
    const bool whole = state.range (0) != 0;
    const bool corners = state.range (1) != 0;

    auto processor = std::make_unique<TavoBrumProcessor>();
    processor->stopTimer();
    auto& engine = *processor->padEngine;
    engine.stopTimer();
    if (corners)
    {
        engine.applyTemplate (engine.setup.templates[8], false);
        engine.setDrive (true);
    }

    tavo::pad::Panel panel (engine, {}, {}, {});
    panel.stopTimer();
    panel.setSize (700, 300);
    for (int i = 0; i < 32; ++i)
    {
        engine.axes[0]->setValueNotifyingHost ((float) i / 32.0f);
        panel.timerCallback();
    }

    juce::Image image (juce::Image::ARGB, 700, 300, true);
    const juce::Rectangle<int> padSquare (214, 38, 340, 254);   // the pad grown by 4
    for (auto _ : state)
    {
        juce::Graphics g (image);
        if (whole)
        {
            panel.paintEntireComponent (g, true);
        }
        else
        {
            g.reduceClipRegion (padSquare);
            panel.paint (g);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK (paintPadWindow)->ArgsProduct ({ { 0, 1 }, { 0, 1 } })->Unit (benchmark::kMicrosecond);
} // namespace
