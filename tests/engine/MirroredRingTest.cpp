#include "engine/dsp/Ring.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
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
} // namespace tavo::brum::dsp
