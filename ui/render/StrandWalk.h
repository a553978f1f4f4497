#pragma once

// The strand walk: the kernel that lays out the cloud's strands. Terms: a
// strand is a run of points, each a step of stepLength from the last along a
// heading that the value noise at the point turns; a lane walks one strand,
// and a group is eight lanes walked side by side (WalkLanes); a walk (Walk)
// holds what a puff's strands share. A strand travels so: the picture's
// behaviour seeds its lane (start, heading, tear point, whether it rises or
// snaps), walkStrands takes each lane through its points, bending the heading
// (THE LIGHT lifts a rising one, STORM jitters it, HIELO pulls it to sixty
// degrees), tearing it once at its tear point by its band's offset and
// snapping a snapped one to the grid, and stores every point. A step waits on
// the one before it, so lanes and groups walk together to keep the processor
// busy; each strand walks exactly as it would alone, at every CPU level.

#include "ui/render/StrandWalkNumbers.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>

namespace tavo::brum::render
{
// One puff's walk: what its strands share, worked out once per puff.
struct Walk
{
    int points = 0;          // per strand
    float noiseSpan = 1.0f;  // pixels to one unit of the noise
    float noiseZ = 0.0f;
    float turn = 1.0f;       // the noise's share of a heading, less with WIND
    float stepLength = 0.0f;
    float lightPull = 0.0f;  // how far a rising strand bends upwards, from THE LIGHT
    bool jittering = false;  // STORM jitters every step's heading...
    float jitter = 0.0f;     // ...by up to half of this either way
    bool icy = false;        // HIELO pulls the headings to 60 degrees...
    float freeze = 0.0f;     // ...by this share
    float height = 1.0f;     // of the view, for the tear's band
    const strandWalk::TearOffsets* tears = nullptr; // each band's tear this step
};

// Eight strands of a puff walking side by side, one lane each. Lanes past
// the puff's last strand walk as a copy of the first and are not stored.
struct WalkLanes
{
    static constexpr int count = 8;
    alignas (32) std::array<float, count> x, y, heading, tear;
    alignas (32) std::array<std::int32_t, count> tearIndex;
    alignas (32) std::array<std::uint32_t, count> jitterKey;
    alignas (32) std::array<std::int32_t, count> rising, snapped; // -1 where set, else 0
    std::array<juce::Point<float>*, count> out; // the strand's first point
    int used = 0; // lanes that are strands
};

// Every strand of the groups (one or two) walks its points.
void walkStrands (WalkLanes* groups, int count, const Walk& walk) noexcept;

// Whether walkStrands takes its AVX2+FMA form at the current CPU level (this
// build has it, the level has FMA); else it walks lane by lane.
bool walksWide() noexcept;
} // namespace tavo::brum::render
