#pragma once

// What each SPACE TYPE changes in the stages that build the space.

#include <algorithm>

namespace tavo::brum
{
struct Voicing
{
    float lengthScale, spread, earlyLevel, earlySpacing, diffuserScale, extraDrift, minimumShimmer;
};

inline constexpr Voicing voicings[] {
    { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f, 0.0f },       // HALL
    { 0.42f, 0.8f, 1.25f, 0.55f, 0.7f, 0.0f, 0.0f },    // ROOM
    { 0.62f, 0.7f, 0.12f, 0.4f, 0.6f, 0.0f, 0.0f },     // PLATE
    { 0.55f, 0.45f, 0.55f, 0.7f, 0.5f, 0.05f, 0.0f },   // SPRING
    { 1.0f, 1.0f, 0.8f, 1.0f, 1.2f, 0.05f, 0.35f },     // SHIMMER
    { 1.0f, 1.4f, 0.0f, 1.0f, 2.5f, 0.4f, 0.0f },       // CLOUD
};

inline constexpr int springType = 3;

inline const Voicing& voice (int type)
{
    return voicings[std::clamp (type, 0, 5)];
}
} // namespace tavo::brum
