#include "tests/support/CpuLevelProbe.h"
#include "ui/render/StrandWalk.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

using tavo::brum::render::Cpu;
using tavo::brum::render::nameOf;
using tavo::brum::render::CpuLevel;
using tavo::brum::render::Walk;
using tavo::brum::render::WalkLanes;
using tavo::brum::render::walkStrands;
using tavo::brum::render::walksWide;
using tavo::brum::render::strandWalk::TearOffsets;
using tavo::test::CpuLevelProbe;

namespace
{
// The walk's rules a case turns on.
struct Rules
{
    bool light = false, storm = false, ice = false, snap = false, tear = false;
};

std::string describe (const Rules& r)
{
    const std::array<std::pair<bool, const char*>, 5> all { { { r.light, "light" }, { r.storm, "storm" }, { r.ice, "ice" },
                                                              { r.snap, "snap" }, { r.tear, "tear" } } };
    std::string name;
    for (const auto& [on, rule] : all)
        if (on)
            name += (name.empty() ? "" : "+") + std::string (rule);
    return name.empty() ? "no rule" : name;
}

// What a walk leaves: every point of every strand, and each strand's tear.
struct Walked
{
    std::vector<juce::Point<float>> points;
    std::vector<float> tears;
    bool unusedLanesUntouched = true;
};

std::uint32_t next (std::uint32_t& state) noexcept
{
    state = state * 1664525u + 1013904223u;
    return state >> 8;
}

float unit (std::uint32_t& state) noexcept { return static_cast<float> (next (state)) / 16777216.0f; }

// Strands of a puff in the editor's picture, seeded as the cloud view seeds
// them: `used` strands per group, lanes past them a copy of the first, each
// rule on or off. The longest strands, so that the rules have steps to act.
Walked walk (const Rules& rules, const std::vector<int>& used)
{
    constexpr int points = 47;
    constexpr float width = 576.0f, height = 262.0f;

    TearOffsets tears {};
    for (size_t band = 0; band < tears.size(); ++band)
        tears[band] = band % 3 == 0 ? 0.0f : -60.0f + 120.0f * static_cast<float> (band) / static_cast<float> (tears.size());

    Walk w;
    w.points = points;
    w.noiseSpan = 0.22f * width;
    w.noiseZ = 0.08f * 3.7f + 0.37f * 5.0f;
    w.turn = 1.0f - 0.6f * 0.3f;
    w.stepLength = 3.0f * 0.3f + 4.0f;
    w.lightPull = rules.light ? 0.55f * 0.8f : 0.0f;
    w.jittering = rules.storm;
    w.jitter = rules.storm ? 1.6f * 0.7f : 0.0f;
    w.icy = rules.ice;
    w.freeze = rules.ice ? 0.6f : 0.0f;
    w.height = height;
    w.tears = &tears;

    int strands = 0;
    for (const auto u : used)
        strands += u;
    Walked out;
    out.points.resize (static_cast<size_t> (strands * points));
    std::vector<juce::Point<float>> unusedLanes (static_cast<size_t> (points), { -1.0f, -1.0f });
    const auto untouched = unusedLanes;

    std::vector<WalkLanes> groups (used.size());
    std::uint32_t seed = 777u;
    int strand = 0;
    for (size_t g = 0; g < groups.size(); ++g)
    {
        auto& lanes = groups[g];
        lanes.used = used[g];
        for (size_t lane = 0; lane < static_cast<size_t> (WalkLanes::count); ++lane)
        {
            if (static_cast<int> (lane) >= lanes.used)
            {
                lanes.x[lane] = lanes.x[0];
                lanes.y[lane] = lanes.y[0];
                lanes.heading[lane] = lanes.heading[0];
                lanes.rising[lane] = lanes.rising[0];
                lanes.tearIndex[lane] = -1;
                lanes.snapped[lane] = 0;
                lanes.jitterKey[lane] = lanes.jitterKey[0];
                lanes.tear[lane] = 0.0f;
                lanes.out[lane] = unusedLanes.data();
                continue;
            }
            // The same draws whichever rules are on: only the rules differ between cases.
            lanes.x[lane] = 0.5f * width + 180.0f * (unit (seed) - 0.5f);
            lanes.y[lane] = 0.3f * height + 60.0f * (unit (seed) - 0.5f);
            lanes.heading[lane] = 1.2f * (unit (seed) - 0.5f);
            const auto rises = next (seed) % 2 == 0, snaps = next (seed) % 2 == 0, tornHere = next (seed) % 2 == 0;
            const auto tearAt = static_cast<int> (next (seed) % points);
            // About half rise, snap or tear, so that each rule meets lanes on and off together.
            lanes.rising[lane] = rules.light && rises ? -1 : 0;
            lanes.snapped[lane] = rules.snap && snaps ? -1 : 0;
            lanes.tearIndex[lane] = rules.tear && tornHere ? tearAt : points;
            lanes.jitterKey[lane] = next (seed) * 2654435761u;
            lanes.tear[lane] = 0.0f;
            lanes.out[lane] = out.points.data() + strand++ * points;
        }
    }

    walkStrands (groups.data(), static_cast<int> (groups.size()), w);

    for (const auto& lanes : groups)
        out.tears.insert (out.tears.end(), lanes.tear.begin(), lanes.tear.begin() + lanes.used);
    out.unusedLanesUntouched = std::memcmp (unusedLanes.data(), untouched.data(), unusedLanes.size() * sizeof (untouched[0])) == 0;
    return out;
}

template <typename T>
bool sameBits (const std::vector<T>& a, const std::vector<T>& b)
{
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (T)) == 0;
}
} // namespace

// The walk is written twice: lane by lane, and in eight lanes for processors
// with AVX2 and FMA (where the library's sine is the one the wide form
// reproduces). A rule changed in one form alone shows here at this machine's
// own level; every other test of the walk runs only one form per level.
TEST (StrandWalkForms, TheWideFormWalksThePlainFormsBits)
{
    if (CpuLevel::ofMachine() < Cpu::avx2fma)
        GTEST_SKIP() << "this processor has no AVX2 and FMA: the walk has one form here";
    {
        const CpuLevelProbe::Scoped at (Cpu::avx2fma);
        if (! walksWide())
            GTEST_SKIP() << "this build has no wide form of the walk";
    }

    const Rules none {};
    const std::vector<Rules> ruleSets {
        none,
        { true, false, false, false, false },
        { false, true, false, false, false },
        { false, false, true, false, false },
        { false, false, false, true, false },
        { false, false, false, false, true },
        { true, true, true, true, true },
    };
    // One and two groups, full and with unused lanes.
    const std::vector<std::vector<int>> groupings { { 8 }, { 5 }, { 8, 8 }, { 8, 3 } };

    for (const auto& used : groupings)
    {
        const auto shape = std::to_string (used.size()) + " group(s), " + std::to_string (used.back()) + " strands in the last";
        for (const auto& rules : ruleSets)
        {
            const auto what = describe (rules) + ", " + shape;
            Walked wide;
            {
                const CpuLevelProbe::Scoped at (Cpu::avx2fma);
                wide = walk (rules, used);
            }
            EXPECT_TRUE (wide.unusedLanesUntouched) << what << ": the wide form stored an unused lane";

            // Lane by lane at every level below (its noise in four lanes or eight).
            for (int l = 0; l < static_cast<int> (Cpu::avx2fma); ++l)
            {
                const CpuLevelProbe::Scoped at (static_cast<Cpu> (l));
                ASSERT_FALSE (walksWide());
                const auto plain = walk (rules, used);
                EXPECT_TRUE (sameBits (wide.points, plain.points)) << what << ": the points, against " << nameOf (static_cast<Cpu> (l));
                EXPECT_TRUE (sameBits (wide.tears, plain.tears)) << what << ": the tears, against " << nameOf (static_cast<Cpu> (l));
                EXPECT_TRUE (plain.unusedLanesUntouched) << what << ": an unused lane stored at " << nameOf (static_cast<Cpu> (l));
            }

            // Each case turns its rules on for real: the walk is not the one without them.
            if (describe (rules) != describe (none))
            {
                const CpuLevelProbe::Scoped at (Cpu::avx2fma);
                const auto ruleless = walk (none, used);
                EXPECT_FALSE (sameBits (wide.points, ruleless.points) && sameBits (wide.tears, ruleless.tears))
                    << what << ": the rules change nothing";
            }
        }
    }
}
