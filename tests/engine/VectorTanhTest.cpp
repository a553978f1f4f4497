#include "engine/dsp/VectorTanh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace tavo::brum
{
namespace
{
// Distance in units of the last place between a float and the exact value.
double ulpsFrom (float value, double exact)
{
    const auto magnitude = std::max (std::abs (exact), 1.0e-30);
    const auto ulp = std::ldexp (1.0, std::ilogb (static_cast<float> (magnitude)) - 23);
    return std::abs (static_cast<double> (value) - exact) / ulp;
}

TEST (VectorTanh, StaysWithinAFewUlpsOfTheExactValue)
{
    double worst = 0.0;
    for (double x = -25.0; x <= 25.0; x += 1.0 / 4096.0)
    {
        const auto xf = static_cast<float> (x);
        worst = std::max (worst, ulpsFrom (vectorTanh (xf), std::tanh (static_cast<double> (xf))));
    }
    for (float x : { 0.0f, 1.0e-30f, -1.0e-30f, 1.0e-8f, 3.0e-4f, 0.5499999f, 0.55f, 0.5500001f, 19.9f, 20.0f, 1.0e4f })
        worst = std::max (worst, ulpsFrom (vectorTanh (x), std::tanh (static_cast<double> (x))));
    EXPECT_LE (worst, 3.0);

    EXPECT_EQ (vectorTanh (1.0e30f), 1.0f);
    EXPECT_EQ (vectorTanh (-1.0e30f), -1.0f);
    EXPECT_EQ (vectorTanh (0.0f), 0.0f);
}

// A state gone non-finite must not turn into a whole number out of range
// (undefined) on its way through; the result stays a number.
TEST (VectorTanh, NonFiniteInputsGiveNumbers)
{
    for (float x : { std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
                     std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() })
        EXPECT_TRUE (std::isfinite (vectorTanh (x))) << x;
    for (float y : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), -1.0e30f, 1.0e30f })
        EXPECT_TRUE (std::isfinite (vectorExp (y))) << y;
    EXPECT_EQ (vectorExp (-5.0f), 1.0f);
}
} // namespace
} // namespace tavo::brum
