#pragma once

// Value noise: a fixed integer hash on a lattice, smoothed between its
// corners, and octaves of it. The scalar functions are the reference; the
// four-point form gives their bits in whichever build the CPU level
// picks (ValueNoiseLanes.inl has the lanes' arithmetic, written once for
// four and eight lanes).

#include <cstdint>

namespace tavo::brum::render
{
// The hash's recurring multipliers (products and sums wrap modulo 2^32).
constexpr std::uint32_t P1 = 0x165667B1u;
constexpr std::uint32_t P2 = 0x27D4EB2Fu;
constexpr std::uint32_t P3 = 0x85EBCA77u;

// Fixed integer hash of n into [0, 1).
inline float hashUnit (std::uint32_t n) noexcept
{
    const std::uint32_t m = (n ^ (n >> 13)) * 0x4BF19F61u;
    const std::uint32_t r = (m & 0xFFFFFFu) ^ (m >> 16);
    // Just above 2^-24 (bits 0x33800001): the largest r maps to just below 1.
    return static_cast<float> (r) * 0x1.000002p-24f;
}

// Value noise in [0, 1) on the integer lattice of hashUnit.
float valueNoise (float x, float y, float z) noexcept;
// Octaves of value noise, each at double frequency and half amplitude.
float octaveNoise (int octaves, float x, float y, float z) noexcept;
// octaveNoise for four points (xs[i], ys[i], z), exactly as four calls.
void octaveNoise4 (int octaves, const float* xs, const float* ys, float z, float* out) noexcept;
} // namespace tavo::brum::render
