#include "engine/dsp/ReadPositions.h"
#include "engine/dsp/Ring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace tavo::brum::dsp
{
namespace
{
std::uint32_t bitsOf (float v)
{
    std::uint32_t bits;
    std::memcpy (&bits, &v, sizeof (bits));
    return bits;
}

// Values whose bit patterns a conversion on the way would change: signed
// zeros and subnormals among ordinary samples.
float sampleFor (std::mt19937& random)
{
    switch (random() % 8)
    {
        case 0: return -0.0f;
        case 1: return 1.0e-40f;
        case 2: return -3.0e-39f;
        default: return std::uniform_real_distribution<float> (-2.0f, 2.0f) (random);
    }
}

// After every write, every run of four the mirrored ring offers holds, bit for
// bit, what the plain ring reads at the same distances, through several wraps
// and again after both are cleared.
TEST (MirroredRing, FourNeighboursEqualThePlainRingsReadsBitForBit)
{
    for (const int length : { 4, 8, 64 })
    {
        Ring plain;
        plain.buffer.assign ((size_t) length, 0.0f);
        plain.mask = length - 1;
        MirroredRing mirrored;
        mirrored.prepare (length);

        std::mt19937 random ((unsigned) length);
        int mismatches = 0;
        for (int round = 0; round < 2; ++round)
        {
            for (int step = 0; step < 5 * length + 3; ++step)
            {
                const auto x = sampleFor (random);
                write (plain, x);
                write (mirrored, x);
                for (int back = 0; back <= length - 4; ++back)
                {
                    const auto* four = fourBack (mirrored, back);
                    for (int k = 0; k < 4; ++k)
                        mismatches += bitsOf (four[k]) != bitsOf (readBack (plain, back + 3 - k)) ? 1 : 0;
                    mismatches += bitsOf (readBack (mirrored, back)) != bitsOf (readBack (plain, back)) ? 1 : 0;
                }
            }
            std::fill (plain.buffer.begin(), plain.buffer.end(), 0.0f);
            plain.index = 0;
            mirrored.clear();
        }
        EXPECT_EQ (mismatches, 0) << "length " << length;
    }
}
} // namespace
// The read positions, held and split four at a time, as the plain clamp and
// truncation would give them: inside the ring, at and beyond both ends, NaN.
TEST (ReadPositions, FourAtATimeMatchThePlainClampAndSplit)
{
    const float shortest = 3.0f, longest = 65528.0f;
    const int writeIndex = 1000;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const float wanted[] { 5.25f, 2.0f, 1.0e9f, nan, -inf, 3.0f, longest, 100.75f,
                           inf, 2.999f, 65527.9f, -0.0f, 0.0001f, 4000.5f, 8.0f, 65529.0f };
    for (int j = 0; j < 16; j += 4)
    {
        int at[4];
        float fraction[4];
        splitReadPositions (wanted + j, shortest, longest, writeIndex, at, fraction);
        for (int q = 0; q < 4; ++q)
        {
            const auto held = std::max (std::min (wanted[j + q], longest), shortest);
            SCOPED_TRACE (wanted[j + q]);
            if (std::isnan (held))
            {
                EXPECT_TRUE (std::isnan (fraction[q])); // and the index is the conversion's own
                continue;
            }
            const auto whole = static_cast<int> (held);
            EXPECT_EQ (at[q], writeIndex - whole);
            EXPECT_EQ (bitsOf (fraction[q]), bitsOf (held - static_cast<float> (whole)));
        }
    }
}
} // namespace tavo::brum::dsp
