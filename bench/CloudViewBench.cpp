#include "bench/JuceRuntime.h"
#include "processor/TavoBrumProcessor.h"
#include "tests/support/CloudViews.h"
#include "tests/support/CpuLevelProbe.h"
#include "ui/cloud/CloudView.h"
#include "ui/render/WindowContext.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

namespace
{
using tavo::bench::ensureJuce;

// A processor as the standalone builds it, its timer stopped.
std::unique_ptr<TavoBrumProcessor> makeProcessor()
{
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    auto processor = std::make_unique<TavoBrumProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    processor->stopTimer();
    return processor;
}

// The engine's view at full load (every line at full level, STORM, WIND,
// LIGHT, THUNDER and RAIN lit, transients on the input) or in silence.
tavo::brum::EngineView frameView (bool loud, int frame)
{
    if (loud)
        return tavo::test::loudCloudView (frame);
    tavo::brum::EngineView view;
    view.size = 0.8f;
    view.decay = 2.8f;
    return view;
}

// One editor frame of the cloud view: the step, then the whole picture
// (both light passes included) at a window scale, into an image through the
// context a window paints through.
void cloudFrame (benchmark::State& state)
{
    ensureJuce();
    const bool loud = state.range (0) != 0;
    const auto scale = (float) state.range (1) / 100.0f;

    const auto processor = makeProcessor();

    tavo::brum::ui::CloudView cloud (*processor);
    cloud.setSize (576, 262);
    cloud.caption = [] { return juce::String ("CLOUD   DECAY 60.0 s   BODY 80"); };

    juce::Image image (juce::Image::ARGB, juce::roundToInt (576 * scale), juce::roundToInt (262 * scale), true);
    int frame = 0;
    for (auto _ : state)
    {
        cloud.view = frameView (loud, ++frame);
        cloud.advance (0.033f);
        tavo::brum::render::WindowContext window (image, {}, juce::RectangleList<int> (image.getBounds()));
        juce::Graphics g (window);
        g.addTransform (juce::AffineTransform::scale (scale));
        cloud.paint (g);
        benchmark::DoNotOptimize (image.getPixelData());
    }
    state.SetLabel (juce::String (loud ? "full load" : "silence").toStdString() + " at scale " + juce::String (scale).toStdString());
}

// The step alone (strands, ground rows, drops, sparks), without painting.
void cloudStep (benchmark::State& state)
{
    ensureJuce();
    const bool loud = state.range (0) != 0;
    const auto processor = makeProcessor();

    tavo::brum::ui::CloudView cloud (*processor);
    cloud.setSize (576, 262);
    int frame = 0;
    for (auto _ : state)
    {
        cloud.view = frameView (loud, ++frame);
        cloud.advance (0.033f);
    }
    state.SetLabel (loud ? "full load" : "silence");
}

// The step, and the frame at full load at scale 1.75, with the window's
// kernels at one CPU level (0 plain .. 4 AVX2 and FMA): what each
// level's builds buy. A level the processor lacks is skipped.
void cloudAtCpuLevel (benchmark::State& state)
{
    using tavo::brum::render::Cpu;
    const auto level = static_cast<Cpu> (state.range (0));
    const bool painted = state.range (1) != 0;
    if (level > tavo::brum::render::CpuLevel::ofMachine())
    {
        state.SkipWithError ("the processor lacks this level");
        return;
    }
    ensureJuce();
    const tavo::test::CpuLevelProbe::Scoped at (level);
    const auto processor = makeProcessor();
    tavo::brum::ui::CloudView cloud (*processor);
    cloud.setSize (576, 262);
    cloud.caption = [] { return juce::String ("CLOUD   DECAY 60.0 s   BODY 80"); };
    juce::Image image (juce::Image::ARGB, juce::roundToInt (576 * 1.75f), juce::roundToInt (262 * 1.75f), true);
    int frame = 0;
    for (auto _ : state)
    {
        cloud.view = frameView (true, ++frame);
        cloud.advance (0.033f);
        if (! painted)
            continue;
        tavo::brum::render::WindowContext window (image, {}, juce::RectangleList<int> (image.getBounds()));
        juce::Graphics g (window);
        g.addTransform (juce::AffineTransform::scale (1.75f));
        cloud.paint (g);
        benchmark::DoNotOptimize (image.getPixelData());
    }
    state.SetLabel (std::string (painted ? "frame at " : "step at ") + tavo::brum::render::nameOf (level));
}

BENCHMARK (cloudStep)->Arg (1)->Arg (0)->Unit (benchmark::kMillisecond);
BENCHMARK (cloudAtCpuLevel)->ArgsProduct ({ { 0, 1, 2, 3, 4 }, { 0, 1 } })->Unit (benchmark::kMillisecond);
BENCHMARK (cloudFrame)->ArgsProduct ({ { 1, 0 }, { 100, 175 } })->Unit (benchmark::kMillisecond)->MinTime (2.0);
} // namespace
