#pragma once

// The value noise in lanes (ValueNoiseLanes.inl) for the noise kernel and the
// strand walk, built for four lanes (lanes::four) and for eight
// (lanes::eight, for code built for AVX2; see LaneWidths.h). Included only by
// the kernels' sources, which pick the build through CpuLevel.

#include "ui/render/LaneWidths.h"
#include "ui/render/ValueNoise.h"

namespace tavo::brum::render::lanes
{
#if defined(__SSE2__)
namespace four
{
using namespace widths::four;
 #include "ui/render/ValueNoiseLanes.inl"
} // namespace four
#endif

#if TAVO_EIGHT_LANES
TAVO_EIGHT_LANES_BEGIN
namespace eight
{
using namespace widths::eight;
 #include "ui/render/ValueNoiseLanes.inl"
} // namespace eight
TAVO_EIGHT_LANES_END
#endif
} // namespace tavo::brum::render::lanes
