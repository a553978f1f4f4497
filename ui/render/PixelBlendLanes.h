#pragma once

// The lanes of the pixel blend (PixelBlendLanes.inl), built for four lanes
// (blendLanes::four) and for eight (blendLanes::eight; see LaneWidths.h).
// PixelBlend.cpp runs their row loops; LightBuffer.cpp lays its row of light
// over the frame through overLanes, which inlines into a kernel of its width.

#include "ui/render/LaneWidths.h"

#include <juce_core/juce_core.h>

namespace tavo::brum::render::blendLanes
{
#if defined(__SSE2__)
namespace four
{
using namespace widths::four;
 #include "ui/render/PixelBlendLanes.inl"
} // namespace four
#endif

#if TAVO_EIGHT_LANES
TAVO_EIGHT_LANES_BEGIN
namespace eight
{
using namespace widths::eight;
 #include "ui/render/PixelBlendLanes.inl"
} // namespace eight
TAVO_EIGHT_LANES_END
#endif
} // namespace tavo::brum::render::blendLanes
