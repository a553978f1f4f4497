#include "bench/JuceRuntime.h"
#include "processor/TavoBrumProcessor.h"
#include "tests/support/CloudViewProbe.h"
#include "tests/support/CloudViews.h"
#include "ui/cloud/CloudView.h"
#include "ui/render/LightBuffer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{
using tavo::bench::ensureJuce;
using tavo::brum::render::Ink;
using tavo::brum::render::LightBuffer;
using tavo::test::CloudViewProbe;

// The strands of one full-load frame, as the cloud view keeps them.
struct StrandFrame
{
    std::vector<tavo::brum::ui::CloudView::Strand> strands;
    std::vector<juce::Point<float>> points;
};

// A cloud view of the editor's size stepped through 44 frames, at full load
// or in silence; `keep` sees each of the last four: a few frames in a row,
// so that no branch learns one frame's shapes by heart.
template <typename Keep>
void stepCloud (bool loud, Keep&& keep)
{
    ensureJuce();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    auto processor = std::make_unique<TavoBrumProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    processor->stopTimer();

    tavo::brum::ui::CloudView cloud (*processor);
    cloud.setSize (576, 262);
    for (int frame = 1; frame <= 44; ++frame)
    {
        if (loud)
            cloud.view = tavo::test::loudCloudView (frame);
        cloud.advance (0.033f);
        if (frame > 40)
            keep (cloud);
    }
}

const std::vector<StrandFrame>& fullLoadStrands()
{
    static const auto frames = []
    {
        std::vector<StrandFrame> kept;
        stepCloud (true, [&] (const auto& cloud) { kept.push_back ({ CloudViewProbe::strands (cloud), CloudViewProbe::strandPoints (cloud) }); });
        return kept;
    }();
    return frames;
}

// The strands' light of a full-load frame, as the cloud view paints it: the
// strands in the ink, the ghosts of the torn ones either side in two more,
// laid over a frame of the buffer's size. Only the light, none of the rest of
// the picture: the part of cloudFrame that the light buffer owns.
void strandLight (benchmark::State& state)
{
    const auto scale = (float) state.range (0) / 100.0f;
    const auto& frames = fullLoadStrands();

    LightBuffer light;
    juce::Image frame (juce::Image::ARGB, juce::roundToInt (576 * scale), juce::roundToInt (262 * scale), true);
    size_t next = 0;
    for (auto _ : state)
    {
        const auto& strands = frames[next++ % frames.size()];
        const auto s = light.begin (scale, 576, 262, { Ink { 0.9f, 0.85f, 0.7f }, Ink { 0.55f, 0.06f, 0.1f }, Ink { 0.06f, 0.5f, 0.6f } });
        const auto ink = light.canvas (0), redGhost = light.canvas (1), cyanGhost = light.canvas (2);
        for (const auto& strand : strands.strands)
        {
            if (strand.count < 2)
                continue;
            const auto* points = strands.points.data() + strand.first;
            ink.polyline (points, strand.count, s, 0.85f * strand.brightness);
            if (strand.torn)
            {
                redGhost.polyline (points, strand.count, s, 1.0f, -2.0f * s);
                cyanGhost.polyline (points, strand.count, s, 1.0f, 2.0f * s);
            }
        }
        light.showOn (frame, 0, juce::Colours::black, false);
        benchmark::DoNotOptimize (frame.getPixelData());
    }
}

BENCHMARK (strandLight)->Arg (100)->Arg (175)->Unit (benchmark::kMicrosecond);

using GroundRows = std::vector<std::vector<juce::Point<float>>>;

// The ground's rows of a few frames in a row, at full load (bumps and
// spikes) or in silence, as the cloud view keeps them.
const std::vector<GroundRows>& groundFrames (bool loud)
{
    static const auto make = [] (bool withLoad)
    {
        std::vector<GroundRows> kept;
        stepCloud (withLoad, [&] (const auto& cloud) { kept.push_back (CloudViewProbe::groundRows (cloud)); });
        return kept;
    };
    static const auto loudFrames = make (true), quietFrames = make (false);
    return loud ? loudFrames : quietFrames;
}

// The ground's light as the cloud view paints it: from the nearest row to
// the farthest, each row lit above the skyline of the nearer ones, then
// lowering it, then joined to the next farther row every third column; laid
// over a frame of the buffer's size.
void groundLight (benchmark::State& state)
{
    const auto& frames = groundFrames (state.range (0) != 0);
    const auto scale = (float) state.range (1) / 100.0f;

    LightBuffer light;
    std::vector<float> horizon;
    juce::Image frame (juce::Image::ARGB, juce::roundToInt (576 * scale), juce::roundToInt (262 * scale), true);
    size_t next = 0;
    for (auto _ : state)
    {
        const auto& rows = frames[next++ % frames.size()];
        const auto s = light.begin (scale, 576, 262, { Ink { 0.9f, 0.85f, 0.7f } });
        horizon.assign (static_cast<size_t> (light.getWidth()), static_cast<float> (light.getHeight() + 1));
        const auto canvas = light.canvas (0, horizon.data());
        for (int r = static_cast<int> (rows.size()) - 1; r >= 0; --r)
        {
            const auto& row = rows[static_cast<size_t> (r)];
            const auto level = 0.3f + 0.7f * static_cast<float> (r) / 26.0f;
            canvas.polyline (row.data(), static_cast<int> (row.size()), s, level);
            tavo::brum::render::lowerSkyline (horizon.data(), light.getWidth(), row.data(), static_cast<int> (row.size()), s);
            if (r == 0)
                continue;
            const auto& farther = rows[static_cast<size_t> (r - 1)];
            canvas.lines (row.data(), farther.data(), static_cast<int> (std::min (row.size(), farther.size())), 3, s, 0.8f * level);
        }
        light.showOn (frame, 0, juce::Colours::black, false);
        benchmark::DoNotOptimize (frame.getPixelData());
    }
    state.SetLabel (state.range (0) != 0 ? "full load" : "silence");
}

BENCHMARK (groundLight)->ArgsProduct ({ { 1, 0 }, { 100, 175 } })->Unit (benchmark::kMicrosecond);
} // namespace
