/*
 * Checks how a LightBuffer sums lines as float light and turns the sums into pixels. begin() sizes
 * and clears the buffer, canvas() gives one ink's plane to draw on, optionally behind a horizon,
 * and render() or show() makes the image, so a pass calls them in that order. line() is first
 * pinned to exact pixels; polyline() and lines() are then held to the light of line() calls made
 * in the same order. lowerSkyline() is compared with a plain version written here. The remaining
 * tests cover size, colour, resampling, light left from an earlier pass, and allocations.
 */
#include "tests/support/AllocationCounter.h"
#include "ui/render/LightBuffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <tuple>
#include <utility>
#include <vector>

using tavo::brum::render::LightBuffer;

namespace
{
constexpr float inf = std::numeric_limits<float>::infinity();
constexpr float nan = std::numeric_limits<float>::quiet_NaN();
const float root2 = std::sqrt (2.0f);

// The first ink's light of every lit pixel by (x, y).
std::map<std::pair<int, int>, float> litPixels (const LightBuffer& light)
{
    // The pixel vector holds one plane per possible ink, one after another, so an index of y *
    // width + x without a plane offset reads the first ink. A pixel no line touched is exactly 0,
    // which is why the test against 0.0f needs no tolerance; a neighbour that got a weight of 0
    // counts as unlit too.
    std::map<std::pair<int, int>, float> lit;
    const auto& pixels = light.getPixels();
    for (int y = 0; y < light.getHeight(); ++y)
        for (int x = 0; x < light.getWidth(); ++x)
            if (const auto amount = pixels[(size_t) (y * light.getWidth() + x)]; amount != 0.0f)
                lit[{ x, y }] = amount;
    return lit;
}

// One segment and the light it should leave. A mostly horizontal line is sampled at the whole
// columns between its ends, a mostly vertical one at the whole rows, and each sample is split
// between the two nearest pixels across the line. From x = 2.5 to 5.5 that gives columns 3, 4 and
// 5; at y = 4.25 row 4 takes 0.75 and row 5 takes 0.25.
struct LineCase
{
    const char* name;
    float x0, y0, x1, y1;
    std::map<std::pair<int, int>, float> expected;
};

// GoogleTest finds this through the argument's namespace and prints the case's name in failures
// instead of the raw bytes of the struct, so it has to stay in the same namespace as LineCase.
void PrintTo (const LineCase& c, std::ostream* os) { *os << c.name; }

// A near-vertical line from far above to far below meets x = 4.75 in every row.
std::map<std::pair<int, int>, float> steepCrossing()
{
    // y = 0 lies a quarter of the way from -1e30 to 3e30, so x is 19 * 0.25 = 4.75 there. The
    // twelve rows are so small a part of the line that x stays the same in all of them, and column
    // 5 takes 0.75, column 4 the other 0.25.
    std::map<std::pair<int, int>, float> lit;
    for (int y = 0; y < 12; ++y)
    {
        lit[{ 4, y }] = 0.25f;
        lit[{ 5, y }] = 0.75f;
    }
    return lit;
}

// A 20 x 12 buffer at scale 1.
class LightLine : public ::testing::TestWithParam<LineCase>
{
};

TEST_P (LightLine, LightsExactlyTheExpectedPixels)
{
    const auto& c = GetParam();
    LightBuffer light;
    light.begin (1.0f, 20, 12);
    // The last argument is the line's strength. At 1 the pixels hold the bare weights, so the
    // expected values can be read as coverage times the slope's factor.
    light.canvas().line (c.x0, c.y0, c.x1, c.y1, 1.0f);

    const auto lit = litPixels (light);
    // Equal counts together with the loop below, which finds each expected pixel, prove that no
    // other pixel was lit.
    ASSERT_EQ (lit.size(), c.expected.size()) << c.name;
    for (const auto& [pixel, weight] : c.expected)
    {
        // This has to stop the test on a missing pixel, since at() on the next line would throw
        // for it.
        ASSERT_TRUE (lit.count (pixel) == 1) << c.name << ": pixel " << pixel.first << "," << pixel.second << " unlit";
        EXPECT_NEAR (lit.at (pixel), weight, 1e-5f) << c.name << ": pixel " << pixel.first << "," << pixel.second;
    }
}

// Light per unit of length stays even at any slope, so a sample weighs the length of line it
// stands for: at 45 degrees one column covers root 2 of line, split in halves at y = 1.5. That tie
// between the axes is stepped by columns, which is why (1, 1) and (3, 4) are lit. Pixels outside
// the buffer lose their share without passing it on. Ends that are not finite, or whose difference
// overflows a float, as 3e38 - -3e38 does, draw nothing.
INSTANTIATE_TEST_SUITE_P (
    Segments, LightLine,
    ::testing::Values (
        LineCase { "horizontal", 2.5f, 10.0f, 5.5f, 10.0f, { { { 3, 10 }, 1.0f }, { { 4, 10 }, 1.0f }, { { 5, 10 }, 1.0f } } },
        LineCase { "horizontal drawn backwards", 5.5f, 10.0f, 2.5f, 10.0f, { { { 3, 10 }, 1.0f }, { { 4, 10 }, 1.0f }, { { 5, 10 }, 1.0f } } },
        LineCase { "split between two rows", 1.0f, 4.25f, 2.0f, 4.25f, { { { 1, 4 }, 0.75f }, { { 1, 5 }, 0.25f }, { { 2, 4 }, 0.75f }, { { 2, 5 }, 0.25f } } },
        LineCase { "45 degrees weighs root 2", 1.0f, 1.5f, 3.0f, 3.5f,
                   { { { 1, 1 }, 0.5f * root2 }, { { 1, 2 }, 0.5f * root2 }, { { 2, 2 }, 0.5f * root2 },
                     { { 2, 3 }, 0.5f * root2 }, { { 3, 3 }, 0.5f * root2 }, { { 3, 4 }, 0.5f * root2 } } },
        LineCase { "vertical", 7.25f, 2.0f, 7.25f, 4.0f, { { { 7, 2 }, 0.75f }, { { 8, 2 }, 0.25f }, { { 7, 3 }, 0.75f }, { { 8, 3 }, 0.25f }, { { 7, 4 }, 0.75f }, { { 8, 4 }, 0.25f } } },
        LineCase { "no length", 3.2f, 4.7f, 3.2f, 4.7f, {} },
        LineCase { "crossing the right edge", 17.0f, 6.0f, 40.0f, 6.0f, { { { 17, 6 }, 1.0f }, { { 18, 6 }, 1.0f }, { { 19, 6 }, 1.0f } } },
        LineCase { "crossing the top edge", 2.0f, -5.0f, 2.0f, 1.0f, { { { 2, 0 }, 1.0f }, { { 2, 1 }, 1.0f } } },
        LineCase { "on the last row, the row below is outside", 0.0f, 11.5f, 1.0f, 11.5f, { { { 0, 11 }, 0.5f }, { { 1, 11 }, 0.5f } } },
        LineCase { "wholly left of the buffer", -30.0f, 5.0f, -2.0f, 6.0f, {} },
        LineCase { "wholly below the buffer", 2.0f, 40.0f, 9.0f, 45.0f, {} },
        LineCase { "wholly above the buffer", 2.0f, -40.0f, 9.0f, -45.0f, {} },
        LineCase { "half a row above the top lights the top row", 1.0f, -0.5f, 3.0f, -0.5f,
                   { { { 1, 0 }, 0.5f }, { { 2, 0 }, 0.5f }, { { 3, 0 }, 0.5f } } },
        LineCase { "half a column left of the edge lights the first column", -0.5f, 2.0f, -0.5f, 3.0f,
                   { { { 0, 2 }, 0.5f }, { { 0, 3 }, 0.5f } } },
        LineCase { "huge ends span the buffer", -1.0e30f, 3.0f, 1.0e30f, 3.0f,
                   { { { 0, 3 }, 1.0f }, { { 1, 3 }, 1.0f }, { { 2, 3 }, 1.0f }, { { 3, 3 }, 1.0f }, { { 4, 3 }, 1.0f },
                     { { 5, 3 }, 1.0f }, { { 6, 3 }, 1.0f }, { { 7, 3 }, 1.0f }, { { 8, 3 }, 1.0f }, { { 9, 3 }, 1.0f },
                     { { 10, 3 }, 1.0f }, { { 11, 3 }, 1.0f }, { { 12, 3 }, 1.0f }, { { 13, 3 }, 1.0f }, { { 14, 3 }, 1.0f },
                     { { 15, 3 }, 1.0f }, { { 16, 3 }, 1.0f }, { { 17, 3 }, 1.0f }, { { 18, 3 }, 1.0f }, { { 19, 3 }, 1.0f } } },
        LineCase { "huge ends far off the buffer", 1.0e30f, 0.0f, 3.0e30f, 5.0f, {} },
        LineCase { "huge steep ends crossing the buffer", 0.0f, -1.0e30f, 19.0f, 3.0e30f, steepCrossing() },
        LineCase { "ends whose distance overflows", -3.0e38f, 5.0f, 3.0e38f, 5.0f, {} },
        LineCase { "NaN end", 1.0f, nan, 8.0f, 5.0f, {} },
        LineCase { "infinite end", 1.0f, 5.0f, inf, 5.0f, {} },
        LineCase { "infinite start", -inf, 5.0f, 8.0f, 5.0f, {} }),
    [] (const auto& param)
    {
        // GoogleTest accepts only letters, digits and underscores in a parameter's name, so "no
        // length" becomes "no_length". Names must still differ after this change. The cast matters
        // because isalnum() is undefined for negative char values.
        auto name = std::string (param.param.name);
        for (auto& ch : name)
            if (! std::isalnum ((unsigned char) ch))
                ch = '_';
        return name;
    });

// A horizon holds one y per column, so its array needs as many entries as the buffer is wide, and
// it must live until the drawing call returns. A pixel is lit only if its row is smaller than the
// value of its own column: with 10, row 9 is lit and row 10 is not.
TEST (LightBuffer, HorizonHidesTheRowsAtAndBelowIt)
{
    LightBuffer light;
    light.begin (1.0f, 4, 20);
    std::vector<float> horizon { 10.0f, 10.0f, 0.0f, 20.5f };
    // Both lines run on whole columns, so their full weight falls on one column and the
    // neighbour's share is 0. Column 1 has the horizon 10 and column 2 the horizon 0.
    light.canvas (0, horizon.data()).line (1.0f, 0.0f, 1.0f, 19.0f, 1.0f);
    light.canvas (0, horizon.data()).line (2.0f, 0.0f, 2.0f, 19.0f, 1.0f);

    const auto lit = litPixels (light);
    for (int y = 0; y < 20; ++y)
        EXPECT_EQ (lit.count ({ 1, y }), y < 10 ? 1u : 0u) << "row " << y;
    for (int y = 0; y < 20; ++y)
        EXPECT_EQ (lit.count ({ 2, y }), 0u) << "a horizon of 0 hides the whole column";

    // A mostly horizontal line across rows 12 and 13: each of its two rows
    // lights only above that column's horizon.
    LightBuffer across;
    across.begin (1.0f, 4, 20);
    // The line puts 0.75 on row 12 and 0.25 on row 13. Column 0 at 14 shows both, column 1 at 12.5
    // only row 12, column 2 at 12 neither, and column 3 at 20.5 both.
    const std::vector<float> skyline { 14.0f, 12.5f, 12.0f, 20.5f };
    across.canvas (0, skyline.data()).line (0.0f, 12.25f, 3.0f, 12.25f, 1.0f);
    const auto litAcross = litPixels (across);
    const std::map<std::pair<int, int>, float> expected { { { 0, 12 }, 0.75f }, { { 0, 13 }, 0.25f }, { { 1, 12 }, 0.75f },
                                                          { { 3, 12 }, 0.75f }, { { 3, 13 }, 0.25f } };
    // 0.75 and 0.25 are exact in binary, so the maps can be compared for equality.
    EXPECT_EQ (litAcross, expected);
}

// A polyline lights what its segments, scaled and shifted, light one by one:
// well inside the buffer (where it skips the bounds) and across its edges.
TEST (LightBuffer, PolylineIsItsSegmentsScaledAndShifted)
{
    struct Case { const char* name; std::vector<juce::Point<float>> points; float scale, shift; };
    // Scale 2 makes these points fit the 20 x 12 buffer: y = 5.5 lands on row 11, the last one,
    // and x = 1 shifted by -3.5 lands at -1.5. The repeated point in the first case is a segment
    // of no length, which must add nothing.
    const Case cases[] {
        { "inside", { { 1.0f, 1.0f }, { 4.5f, 2.25f }, { 3.0f, 4.5f }, { 3.0f, 4.5f }, { 3.2f, 1.1f } }, 2.0f, 0.0f },
        { "inside, shifted", { { 1.0f, 1.0f }, { 4.5f, 2.25f }, { 3.0f, 4.5f } }, 2.0f, 1.75f },
        { "reaching the last row", { { 1.0f, 1.0f }, { 4.5f, 2.25f }, { 3.0f, 5.5f } }, 2.0f, 0.0f },
        { "shifted off the left edge", { { 1.0f, 1.0f }, { 4.5f, 2.25f }, { 3.0f, 4.5f } }, 2.0f, -3.5f },
    };
    for (const auto& c : cases)
    {
        LightBuffer joined, apart;
        joined.begin (1.0f, 20, 12);
        apart.begin (1.0f, 20, 12);
        joined.canvas().polyline (c.points.data(), (int) c.points.size(), c.scale, 0.3f, c.shift);
        for (size_t i = 1; i < c.points.size(); ++i)
        {
            // Scaling comes first and the shift is then added to x alone, in buffer pixels: 4.5 *
            // 2 + 1.75 = 10.75. The other order would scale the shift as well.
            const auto p = c.points[i - 1] * c.scale, q = c.points[i] * c.scale;
            apart.canvas().line (p.x + c.shift, p.y, q.x + c.shift, q.y, 0.3f);
        }
        EXPECT_EQ (joined.getPixels(), apart.getPixels()) << c.name;
        // Two buffers that drew nothing would also be equal, so the comparison counts only if
        // something was lit.
        EXPECT_FALSE (litPixels (joined).empty()) << c.name;

        // Both render the same rows: what the light shows is the same.
        joined.render (juce::Colours::white, false);
        apart.render (juce::Colours::white, false);
        const juce::Image::BitmapData a (joined.getImage(), juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData b (apart.getImage(), juce::Image::BitmapData::readOnly);
        // Rows are compared one at a time because an image may pad its lines; 20 pixels of 4 bytes
        // leave any padding out.
        for (int y = 0; y < 12; ++y)
            EXPECT_EQ (std::memcmp (a.getLinePointer (y), b.getLinePointer (y), 20 * 4), 0) << c.name << ", row " << y;
    }
}

// A long polyline, as a strand is: longer than the blocks its segments are
// set up in, turning through every direction, with segments of no length,
// diagonals (the tie between the axes), whole-pixel ends and some off the
// buffer; behind no skyline and behind one. Every pixel takes the very light
// of its segments drawn one by one.
TEST (LightBuffer, LongPolylineLightsWhatItsSegmentsLightBitForBit)
{
    std::vector<juce::Point<float>> walk;
    // Each step turns by 0.37 radians, about 21 degrees, while the radius cycles through seven
    // values from 20 to 50. This keeps the walk within x 50 to 150 and y 20 to 100, inside the 200
    // x 120 buffer, so that the points leaving it are those inserted below.
    for (int i = 0; i < 150; ++i)
    {
        const auto angle = 0.37f * (float) i;
        const auto radius = 20.0f + 35.0f * (float) (i % 7) / 7.0f;
        walk.push_back ({ 100.0f + radius * std::cos (angle), 60.0f + 0.8f * radius * std::sin (angle) });
    }
    // The copy goes in front of point 40 itself, giving two equal points in a row.
    walk.insert (walk.begin() + 40, walk[40]);                                                   // no length
    walk.insert (walk.begin() + 70, { { 80.0f, 50.0f }, { 85.0f, 55.0f }, { 81.0f, 59.0f }, { 81.0f, 59.0f } }); // diagonals, whole pixels
    walk.insert (walk.begin() + 100, { { 190.0f, 40.0f }, { 230.0f, 44.0f }, { 185.0f, -9.0f }, { 150.0f, 30.0f } }); // off the buffer and back

    // The ground's rows draw behind a skyline that rises and falls across the buffer.
    std::vector<float> skyline;
    // One value for each of the buffer's 200 columns, from about 20 to 101. The small sawtooth of
    // 0, 0.5 and 1 makes neighbouring columns differ, so a horizon read from the wrong column
    // would show.
    for (int x = 0; x < 200; ++x)
        skyline.push_back (60.0f + 40.0f * std::sin (0.05f * (float) x) + 0.5f * (float) (x % 3));

    // The casts give the three pairs one type, which the braced list needs in order to be deduced.
    for (const auto& [shift, horizon] : { std::pair { 0.0f, (const float*) nullptr }, std::pair { -3.3f, (const float*) nullptr },
                                          std::pair { 1.6f, (const float*) skyline.data() } })
    {
        LightBuffer joined, apart;
        joined.begin (1.0f, 200, 120);
        apart.begin (1.0f, 200, 120);
        joined.canvas (0, horizon).polyline (walk.data(), (int) walk.size(), 1.0f, 0.45f, shift);
        for (size_t i = 1; i < walk.size(); ++i)
            apart.canvas (0, horizon).line (walk[i - 1].x + shift, walk[i - 1].y, walk[i].x + shift, walk[i].y, 0.45f);
        // The sums are compared without a tolerance. Float addition depends on order, so
        // polyline() has to add to a shared pixel in the order of its segments.
        EXPECT_EQ (joined.getPixels(), apart.getPixels()) << "shift " << shift;
        EXPECT_FALSE (litPixels (joined).empty()) << "shift " << shift;

        joined.render (juce::Colours::white, false);
        apart.render (juce::Colours::white, false);
        const juce::Image::BitmapData a (joined.getImage(), juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData b (apart.getImage(), juce::Image::BitmapData::readOnly);
        for (int y = 0; y < 120; ++y)
            EXPECT_EQ (std::memcmp (a.getLinePointer (y), b.getLinePointer (y), 200 * 4), 0) << "shift " << shift << ", row " << y;
    }
}

// Strands reach far beyond the buffer and come back, and a segment may be
// longer than the steps a polyline works out ahead at once: every pixel still
// takes the very light of the segments drawn one by one, none lit or left
// out at an edge where line() would do otherwise.
TEST (LightBuffer, PolylineBeyondTheEdgesAndWithLongSegmentsLightsWhatItsSegmentsLight)
{
    struct Case { const char* name; int width, height; std::vector<juce::Point<float>> points; };
    const Case cases[] {
        // Ends just beyond an edge, where part of a pixel's light still falls inside, and far beyond.
        { "out over every edge and back", 120, 80,
          { { 30.0f, 20.0f }, { 34.0f, 5.0f }, { 36.0f, -1.5f }, { 40.0f, -1.9f }, { 45.0f, -2.5f }, { 47.0f, -300.0f }, { 60.0f, -290.0f },
            { 61.0f, -0.5f }, { 66.0f, -0.7f }, { 70.0f, 3.0f }, { 119.3f, 10.0f }, { 119.8f, 14.0f }, { 120.9f, 16.0f }, { 121.5f, 20.0f },
            { 400.0f, 30.0f }, { 118.0f, 40.0f }, { 110.0f, 79.2f }, { 100.0f, 79.6f }, { 95.0f, 80.6f }, { 90.0f, 81.2f }, { 88.0f, 200.0f },
            { 5.0f, 70.0f }, { -0.6f, 60.0f }, { -0.5f, 50.0f }, { -1.5f, 45.0f }, { -3.0f, 40.0f }, { -50.0f, 35.0f }, { 0.5f, 30.0f },
            { 6.0f, 24.0f } } },
        // The ground's hills, steep and flat, to within a pixel of the right
        // edge, where a step's neighbours in a round lie beyond the plane.
        { "hills up to the right edge across the skyline", 90, 60,
          { { 1.5f, 40.0f }, { 9.0f, 30.0f }, { 10.0f, 52.0f }, { 22.5f, 45.0f }, { 30.0f, 28.0f }, { 31.5f, 57.0f }, { 47.0f, 36.0f },
            { 55.0f, 50.0f }, { 61.0f, 26.0f }, { 62.0f, 44.0f }, { 75.5f, 38.0f }, { 81.0f, 55.0f }, { 83.25f, 37.0f }, { 88.4f, 41.0f } } },
        { "segments longer than a run, either way, between short ones", 800, 620,
          { { 10.0f, 10.0f }, { 14.0f, 13.0f }, { 760.5f, 40.25f }, { 764.0f, 44.0f }, { 770.0f, 610.5f }, { 766.0f, 606.0f },
            { 20.25f, 590.0f }, { 18.0f, 20.0f }, { 23.0f, 22.5f } } },
    };
    for (const auto& c : cases)
    {
        // There and back along the same way: pixels sum three lights and more,
        // and the order of their additions shows in the bits.
        auto points = c.points;
        // The way back starts one point before the last, so the turning point is not doubled: 9
        // points become 17. The range is read from c.points because a vector must not be given a
        // range of itself to insert.
        points.insert (points.end(), c.points.rbegin() + 1, c.points.rend());
        // Behind no skyline, as the strands, and behind one, as the ground's rows.
        std::vector<float> skyline;
        // The skyline runs between 0.45 and 0.95 of the height, rows 36 to 76 in the buffer of 80
        // rows, so parts of the lines are hidden and parts stay visible.
        for (int x = 0; x < c.width; ++x)
            skyline.push_back ((float) c.height * (0.7f + 0.25f * std::sin (0.07f * (float) x)));
        for (const auto& [shift, horizon] : { std::pair { 0.0f, (const float*) nullptr }, std::pair { 0.45f, (const float*) nullptr },
                                              std::pair { 0.45f, (const float*) skyline.data() } })
        {
            LightBuffer joined, apart;
            joined.begin (1.0f, c.width, c.height);
            apart.begin (1.0f, c.width, c.height);
            joined.canvas (0, horizon).polyline (points.data(), (int) points.size(), 1.0f, 0.6f, shift);
            for (size_t i = 1; i < points.size(); ++i)
                apart.canvas (0, horizon).line (points[i - 1].x + shift, points[i - 1].y, points[i].x + shift, points[i].y, 0.6f);
            const auto& lit = joined.getPixels();
            const auto& expected = apart.getPixels();
            // Counting the differing floats gives one short failure message instead of a dump of
            // two whole planes. memcmp() looks at the bits, so it is stricter than ==, for which 0
            // and -0 are equal.
            int pixelsOff = 0;
            for (size_t i = 0; i < lit.size(); ++i)
                pixelsOff += std::memcmp (&lit[i], &expected[i], sizeof (float)) != 0 ? 1 : 0;
            EXPECT_EQ (pixelsOff, 0) << c.name << ", shift " << shift << (horizon != nullptr ? ", behind a skyline" : "");
            EXPECT_FALSE (litPixels (joined).empty()) << c.name;

            joined.render (juce::Colours::white, false);
            apart.render (juce::Colours::white, false);
            const juce::Image::BitmapData a (joined.getImage(), juce::Image::BitmapData::readOnly);
            const juce::Image::BitmapData b (apart.getImage(), juce::Image::BitmapData::readOnly);
            // The light is already known to match; this checks that both buffers also turn the
            // same rows of it into pixels, since render() works around the rows that drawing
            // marked as lit.
            int rowsOff = 0;
            for (int y = 0; y < c.height; ++y)
                rowsOff += std::memcmp (a.getLinePointer (y), b.getLinePointer (y), (size_t) c.width * 4) != 0 ? 1 : 0;
            EXPECT_EQ (rowsOff, 0) << c.name << ", shift " << shift << (horizon != nullptr ? ", behind a skyline" : "");
        }
    }
}

// The ground's joining lines: a line from each chosen point of one row to
// the point at the same place in the next, drawn together, light what they
// light drawn one by one, in order, behind a skyline or none, whatever
// reaches beyond the edges, in blocks of any size.
TEST (LightBuffer, LinesBetweenTwoRowsLightWhatEachLineLights)
{
    const int width = 160, height = 90;
    std::vector<juce::Point<float>> near, far;
    // The near row spans x -60 to 220 and the far row about -20 to 180, so lines leave the 160
    // columns on both sides. Adding 40 to every eleventh near point can push it below row 89, and
    // the 9 added to every seventh far point breaks the even spacing.
    for (int i = 0; i < 150; ++i)
    {
        const auto v = (float) i / 149.0f;
        near.push_back ({ -60.0f + 280.0f * v, 70.0f - 30.0f * std::abs (std::sin (9.0f * v)) + (i % 11 == 0 ? 40.0f : 0.0f) });
        far.push_back ({ -20.0f + 200.0f * v + (i % 7 == 0 ? 9.0f : 0.0f), 35.0f - 25.0f * std::abs (std::sin (7.0f * v)) });
    }
    std::vector<float> skyline;
    for (int x = 0; x < width; ++x)
        skyline.push_back (55.0f + 30.0f * std::sin (0.11f * (float) x));

    for (const auto* horizon : { (const float*) nullptr, (const float*) skyline.data() })
        for (const auto& [stride, s] : { std::pair { 1, 1.0f }, std::pair { 3, 1.0f }, std::pair { 3, 0.75f }, std::pair { 100, 1.0f } })
        {
            // Among 150 points a stride of 3 draws 50 lines and a stride of 100 draws two, from
            // points 0 and 100. The line of point 0 lies wholly left of the buffer, so that case
            // rests on a single visible line.
            LightBuffer together, apart;
            together.begin (1.0f, width, height);
            apart.begin (1.0f, width, height);
            // The scale applies to x and y of both rows, as the line-by-line version below does by
            // hand. The points stay unscaled in the arrays.
            together.canvas (0, horizon).lines (near.data(), far.data(), (int) near.size(), stride, s, 0.55f);
            for (size_t i = 0; i < near.size(); i += (size_t) stride)
                apart.canvas (0, horizon).line (near[i].x * s, near[i].y * s, far[i].x * s, far[i].y * s, 0.55f);
            const auto what = juce::String ("stride ") + juce::String (stride) + ", scale " + juce::String (s) + (horizon != nullptr ? ", behind a skyline" : "");
            // The comparison covers the planes of all possible inks, so light written into a plane
            // other than the first would be noticed as well.
            EXPECT_EQ (std::memcmp (together.getPixels().data(), apart.getPixels().data(), together.getPixels().size() * sizeof (float)), 0) << what;
            EXPECT_FALSE (litPixels (together).empty()) << what;

            together.render (juce::Colours::white, false);
            apart.render (juce::Colours::white, false);
            const juce::Image::BitmapData a (together.getImage(), juce::Image::BitmapData::readOnly);
            const juce::Image::BitmapData b (apart.getImage(), juce::Image::BitmapData::readOnly);
            int rowsOff = 0;
            for (int y = 0; y < height; ++y)
                rowsOff += std::memcmp (a.getLinePointer (y), b.getLinePointer (y), (size_t) width * 4) != 0 ? 1 : 0;
            EXPECT_EQ (rowsOff, 0) << what;
        }
}

// Each row of the ground lowers the skyline to itself: a column under a
// segment that runs to the right takes the lower of its skyline and the
// segment's y there, worked out as y0 + (x - x0) * slope, bit for bit;
// where the row turns back, or beyond the edges, nothing changes.
TEST (LightBuffer, SkylineLowersToEachSegmentThatRunsRight)
{
    // The plain version that lowerSkyline() has to match. It tries all columns for each segment,
    // both ends included, and takes its own copy of the skyline. From (3, 10) to (4.5, 40) the
    // slope is 20, so column 3 goes to at most 10 and column 4 to at most 30.
    const auto lowered = [] (std::vector<float> skyline, const std::vector<juce::Point<float>>& points, float s)
    {
        const auto width = (int) skyline.size();
        for (size_t i = 1; i < points.size(); ++i)
        {
            const auto p = points[i - 1] * s, q = points[i] * s;
            // Written as a negated < so that a NaN x is skipped too: p.x >= q.x would be false for
            // it and let it through. It also keeps a segment of no width from dividing by zero.
            if (! (p.x < q.x))
                continue;
            // A NaN y reaches the slope, but std::min() with the skyline as its first argument
            // then returns the skyline, so the column is kept. An infinite right end gives a slope
            // of 0: from (60, 8) to (inf, 3), columns 60 to 99 go down to 8. An infinite left end
            // gives infinity times 0, which is NaN, and changes nothing.
            const auto slope = (q.y - p.y) / (q.x - p.x);
            for (int x = 0; x < width; ++x)
                if ((float) x >= p.x && (float) x <= q.x)
                    skyline[(size_t) x] = std::min (skyline[(size_t) x], p.y + ((float) x - p.x) * slope);
        }
        return skyline;
    };

    // At scale 1.75 a step is about 3 columns wide, and the wave runs from x = -52.5 to about 361,
    // past both ends of the 100 columns.
    std::vector<juce::Point<float>> wave;
    for (int i = 0; i < 140; ++i)
        wave.push_back ({ -30.0f + 1.7f * (float) i, 40.0f + 25.0f * std::sin (0.3f * (float) i) });

    struct Case { const char* name; float s; std::vector<juce::Point<float>> points; };
    const Case cases[] {
        { "from beyond the left edge to beyond the right", 1.0f, { { -300.0f, 10.0f }, { -2.5f, 30.0f }, { 3.0f, 12.0f }, { 60.0f, 50.0f }, { 97.0f, 20.0f }, { 500.0f, 5.0f } } },
        { "turning back, and of no width", 1.0f, { { 10.0f, 30.0f }, { 40.0f, 20.0f }, { 25.0f, 5.0f }, { 25.0f, 1.0f }, { 70.0f, 45.0f } } },
        { "one to four columns a segment, ends on whole columns", 1.0f,
          { { 2.0f, 30.0f }, { 3.0f, 10.0f }, { 4.5f, 40.0f }, { 6.0f, 12.0f }, { 8.25f, 33.0f }, { 11.0f, 9.0f }, { 15.0f, 36.0f }, { 15.5f, 2.0f }, { 99.0f, 14.0f } } },
        { "scaled, in several blocks", 1.75f, wave },
        { "non-finite points", 1.0f, { { 5.0f, 20.0f }, { nan, 10.0f }, { 30.0f, 12.0f }, { 45.0f, nan }, { 60.0f, 8.0f }, { inf, 3.0f }, { -inf, 30.0f }, { 90.0f, 31.0f } } },
    };
    for (const auto& c : cases)
    {
        std::vector<float> skyline;
        // Every ninth column starts at 101, the others between 13 and 37, so a segment may lower
        // one column and leave the one beside it alone.
        for (int x = 0; x < 100; ++x)
            skyline.push_back (x % 9 == 0 ? 101.0f : 25.0f + 12.0f * std::cos (0.2f * (float) x));
        // The expected skyline is worked out first because lowerSkyline() changes the array in
        // place.
        const auto expected = lowered (skyline, c.points, c.s);
        tavo::brum::render::lowerSkyline (skyline.data(), (int) skyline.size(), c.points.data(), (int) c.points.size(), c.s);
        // Comparing bits also holds the rounding to the form y0 + (x - x0) * slope; an equal
        // formula arranged differently may differ in the last bit.
        EXPECT_EQ (std::memcmp (skyline.data(), expected.data(), skyline.size() * sizeof (float)), 0) << c.name;
    }
}

// A plane too wide for the strands' quick way to a pixel's place takes the
// plain one, with the same light.
TEST (LightBuffer, PolylineOnAVeryWidePlaneLightsWhatItsSegmentsLight)
{
    const int width = 40000, height = 6;
    // The points sit at the far right, up to x = 39999.5, where column numbers are largest. Floats
    // there are still 1/256 apart, so fractions such as 0.25 and 0.5 stay exact.
    const std::vector<juce::Point<float>> points { { 39980.5f, 1.2f }, { 39990.25f, 3.7f }, { 39992.0f, 1.1f }, { 39999.5f, 2.0f } };
    LightBuffer joined, apart;
    joined.begin (1.0f, width, height);
    apart.begin (1.0f, width, height);
    joined.canvas().polyline (points.data(), (int) points.size(), 1.0f, 0.7f);
    for (size_t i = 1; i < points.size(); ++i)
        apart.canvas().line (points[i - 1].x, points[i - 1].y, points[i].x, points[i].y, 0.7f);
    EXPECT_EQ (joined.getPixels(), apart.getPixels());
    EXPECT_FALSE (litPixels (joined).empty());
}

// begin() returns the scale it really used, held between 1 and 3: asked for 4 it gives 3 and a 900
// x 600 buffer for 300 x 200, asked for 0.5 or NaN it gives 1. Callers must draw with the returned
// scale, as lines are given in the buffer's own pixels.
TEST (LightBuffer, SizeFollowsThePhysicalScaleWithinOneToThree)
{
    struct Case { float scale; int expectedWidth, expectedHeight; float expectedScale; };
    for (const auto& c : { Case { 1.0f, 300, 200, 1.0f }, Case { 2.0f, 600, 400, 2.0f }, Case { 4.0f, 900, 600, 3.0f },
                           Case { 0.5f, 300, 200, 1.0f }, Case { 1.75f, 525, 350, 1.75f }, Case { nan, 300, 200, 1.0f } })
    {
        LightBuffer light;
        EXPECT_EQ (light.begin (c.scale, 300, 200), c.expectedScale) << c.scale;
        EXPECT_EQ (light.getWidth(), c.expectedWidth) << c.scale;
        EXPECT_EQ (light.getHeight(), c.expectedHeight) << c.scale;
        // Room for the largest number of inks is kept even though this pass names none.
        EXPECT_EQ (light.getPixels().size(), (size_t) (LightBuffer::maxInks * c.expectedWidth * c.expectedHeight));
        EXPECT_EQ (light.getImage().getWidth(), c.expectedWidth);
    }
}

TEST (LightBuffer, GraphicsContextScaleSizesTheBuffer)
{
    juce::Image target (juce::Image::ARGB, 60, 40, true);
    juce::Graphics g (target);
    // begin() is given the size in the context's units, 30 x 20, and has to find the factor 2 in
    // the context's transform.
    g.addTransform (juce::AffineTransform::scale (2.0f));
    LightBuffer light;
    EXPECT_FLOAT_EQ (light.begin (g, 30, 20), 2.0f);
    EXPECT_EQ (light.getWidth(), 60);
    EXPECT_EQ (light.getHeight(), 40);
}

// With either side 0 there is no plane to write to, yet drawing and showing must still be possible
// without a check by the caller.
TEST (LightBuffer, ZeroSizeDrawsNothing)
{
    for (const auto& [w, h] : { std::pair { 0, 0 }, std::pair { 0, 50 }, std::pair { 50, 0 } })
    {
        LightBuffer light;
        light.begin (1.0f, w, h);
        EXPECT_TRUE (light.getPixels().empty());
        light.canvas().line (0.0f, 0.0f, 10.0f, 10.0f, 1.0f);
        EXPECT_TRUE (light.getPixels().empty());
        EXPECT_FALSE (light.getImage().isNull()) << "the image stays one pixel wide or high";

        juce::Image target (juce::Image::ARGB, 4, 4, true);
        juce::Graphics g (target);
        light.show (g, juce::Colours::white, false, w, h);
        // The target began transparent, so an alpha of 0 means that show() painted nothing there.
        EXPECT_EQ (target.getPixelAt (1, 1).getAlpha(), 0);
    }
}

// Each ink's light takes its colour, and the inks of a pixel add up.
TEST (LightBuffer, InksAddTheirColoursInOnePixel)
{
    LightBuffer light;
    light.begin (1.0f, 3, 3, { { 1.0f, 0.0f, 0.25f }, { 0.0f, 0.5f, 0.25f }, { 0.0f, 0.0f, 1.0f } });
    // A line of no length on a whole pixel lights just that pixel, so the strengths 0.4 and 1 are
    // the exact light of the first two inks at (1, 1). The third ink lights (0, 0) instead.
    light.canvas (0).line (1.0f, 1.0f, 1.0f, 1.0f, 0.4f);
    light.canvas (1).line (1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
    light.canvas (2).line (0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
    // Three inks were given, so 0 to 2 are valid, and the canvas of index 3 has a null plane.
    EXPECT_EQ (light.canvas (3).pixels, nullptr) << "a pass has at most the inks it began with";
    light.render (juce::Colours::black, false);

    const juce::Image::BitmapData bitmap (light.getImage(), juce::Image::BitmapData::readOnly);
    // Read as raw PixelARGB because the image holds premultiplied values; getPixelAt() would
    // return them divided by alpha.
    const auto* mixed = reinterpret_cast<const juce::PixelARGB*> (bitmap.getPixelPointer (1, 1));
    // Channels are cut down to whole numbers, not rounded. Red is 102, green 127.5 becomes 127,
    // and blue is 0.4 * 0.25 + 1 * 0.25 = 0.35, so 89.25 becomes 89. Alpha follows the brightest
    // channel, green, and is 127 too.
    EXPECT_EQ (mixed->getRed(), (juce::uint8) (255.0f * 0.4f));
    EXPECT_EQ (mixed->getGreen(), (juce::uint8) (255.0f * 0.5f));
    EXPECT_EQ (mixed->getBlue(), (juce::uint8) (255.0f * (0.4f * 0.25f + 0.25f)));
    EXPECT_EQ (mixed->getAlpha(), (juce::uint8) (255.0f * 0.5f));
    const auto* third = reinterpret_cast<const juce::PixelARGB*> (bitmap.getPixelPointer (0, 0));
    EXPECT_EQ (third->getBlue(), 255);
    EXPECT_EQ (third->getRed(), 0);
}

// Uninverted, the ink's light gives the colour and the tint plays no part. Inverted, the brightest
// channel becomes the opacity of the tint: light of 0.6 gives alpha 153, and the tint's red of 128
// becomes 153 * 128 / 255 = 76.8, stored as 76.
TEST (LightBuffer, ConvertsLightToPremultipliedPixels)
{
    struct Case { const char* name; float r, g, b; bool invert; juce::uint8 alpha, red, green, blue; };
    const juce::Colour tint (0xff804020);
    const Case cases[] {
        { "dark at 0.002", 0.002f, 0.001f, 0.0f, false, 0, 0, 0, 0 },
        { "just lit at 0.0021 is still alpha 0", 0.0021f, 0.0f, 0.0f, false, 0, 0, 0, 0 },
        { "sums saturate per channel", 3.0f, 0.5f, 0.0f, false, 255, 255, 127, 0 },
        { "alpha is the brightest channel", 0.2f, 0.6f, 0.4f, false, 153, 51, 153, 102 },
        { "inverted takes the colour at that opacity", 0.2f, 0.6f, 0.4f, true, 153, (juce::uint8) (255.0f * 0.6f * (128.0f / 255.0f)),
          (juce::uint8) (255.0f * 0.6f * (64.0f / 255.0f)), (juce::uint8) (255.0f * 0.6f * (32.0f / 255.0f)) },
    };

    for (const auto& c : cases)
    {
        LightBuffer light;
        light.begin (1.0f, 3, 3, { tavo::brum::render::Ink { c.r, c.g, c.b } });
        // A line of no length on a whole pixel lights that pixel with weight 1.
        light.canvas().line (1.0f, 1.0f, 1.0f, 1.0f, 1.0f);
        light.render (tint, c.invert);

        const juce::Image::BitmapData bitmap (light.getImage(), juce::Image::BitmapData::readOnly);
        const auto* pixel = reinterpret_cast<const juce::PixelARGB*> (bitmap.getPixelPointer (1, 1));
        EXPECT_EQ (pixel->getAlpha(), c.alpha) << c.name;
        EXPECT_EQ (pixel->getRed(), c.red) << c.name;
        EXPECT_EQ (pixel->getGreen(), c.green) << c.name;
        EXPECT_EQ (pixel->getBlue(), c.blue) << c.name;
        // A pixel without light stays fully transparent in both modes, so the inverted one does
        // not fill the picture with the tint.
        EXPECT_EQ (reinterpret_cast<const juce::PixelARGB*> (bitmap.getPixelPointer (0, 0))->getAlpha(), 0) << c.name;
    }
}

TEST (LightBuffer, ShownImageAddsLightOverThePicture)
{
    juce::Image target (juce::Image::ARGB, 8, 8, true);
    juce::Graphics g (target);
    g.fillAll (juce::Colours::black);
    LightBuffer light;
    light.begin (g, 8, 8, { tavo::brum::render::Ink { 1.0f, 0.0f, 0.0f } });
    light.canvas().line (0.0f, 3.0f, 7.0f, 3.0f, 1.0f);
    light.show (g, juce::Colours::black, false, 8, 8);

    // Full red light on black gives 255 on the line's row, while row 5 keeps the black painted
    // before.
    EXPECT_EQ (target.getPixelAt (4, 3).getRed(), 255);
    EXPECT_EQ (target.getPixelAt (4, 5).getRed(), 0);
}

// Below 100 % the buffer holds more pixels than the display shows: a thin
// line shown there must stay whole, not break into dashes where rows and
// columns fall between the display's pixels.
TEST (LightBuffer, LinesStayWholeWhenShownSmaller)
{
    for (const auto scale : { 0.7f, 0.85f })
    {
        const int w = 300, h = 100;
        juce::Image target (juce::Image::ARGB, juce::roundToInt (scale * w), juce::roundToInt (scale * h), true);
        juce::Graphics g (target);
        g.fillAll (juce::Colours::black);
        g.addTransform (juce::AffineTransform::scale (scale));
        LightBuffer light;
        // The display's scale is below 1 but the buffer stays at 1, so show() has to shrink 300
        // columns to 210 or 255. If this changed, the test would no longer cover shrinking.
        ASSERT_EQ (light.begin (g, w, h, { { 1.0f, 1.0f, 1.0f } }), 1.0f);
        // Gently sloping lines, as the ground's rows are: each crosses many rows.
        light.canvas().line (0.0f, 20.3f, (float) w, 38.9f, 1.0f);
        light.canvas().line (0.0f, 70.6f, (float) w, 51.2f, 0.6f);
        light.show (g, juce::Colours::black, false, w, h);

        for (const auto& [y0, y1, brightness] : { std::tuple { 20.3f, 38.9f, 1.0f }, std::tuple { 70.6f, 51.2f, 0.6f } })
        {
            int broken = 0;
            // The outermost columns are left out, since the line ends there.
            for (int x = 1; x < target.getWidth() - 1; ++x)
            {
                // The brightest pixel of the column near where the line crosses it.
                const auto y = scale * (y0 + (y1 - y0) * ((float) x / scale) / (float) w);
                int brightest = 0;
                // The six rows around the crossing allow for the blur of resampling. At x = 105
                // and scale 0.7 the first line is at 29.6 * 0.7 = 20.7, so rows 18 to 23 are
                // searched. The two lines come no closer than about 8 rows, so one cannot stand in
                // for the other.
                for (int row = (int) y - 2; row <= (int) y + 3; ++row)
                    brightest = std::max (brightest, (int) target.getPixelAt (x, row).getRed());
                // A column counts as broken below 30 % of the line's strength, which is 46 of 255
                // for the line of 0.6.
                broken += brightest < juce::roundToInt (0.3f * 255.0f * brightness) ? 1 : 0;
            }
            EXPECT_EQ (broken, 0) << "scale " << scale << ", the line from row " << y0;
        }
    }
}

// A pass makes its image only around the rows it lit: what an earlier pass
// lit elsewhere must never show through, at any scale and resampling.
TEST (LightBuffer, LightOfAnEarlierPassNeverShowsAgain)
{
    for (const auto scale : { 0.7f, 1.0f, 1.75f })
    {
        const int w = 120, h = 80;
        const auto pw = juce::roundToInt (scale * w), ph = juce::roundToInt (scale * h);
        // One buffer serves all the pairs of passes: what it keeps between them is what is tested.
        LightBuffer light;
        // The first two pairs jump far down and far up. In the last two, the earlier band of seven
        // rows, 41 to 47 or 33 to 39, ends right beside the later line on row 40, where resampling
        // could pick up old light.
        for (const auto& [first, second] : { std::pair { 70.0f, 5.0f }, std::pair { 5.0f, 70.0f }, std::pair { 44.0f, 40.0f }, std::pair { 36.0f, 40.0f } })
        {
            {
                // The earlier pass goes to a picture of its own, so any of its light found in the
                // later target can have come only through the buffer.
                juce::Image earlier (juce::Image::ARGB, pw, ph, true);
                juce::Graphics g (earlier);
                g.addTransform (juce::AffineTransform::scale (scale));
                const auto s = light.begin (g, w, h); // lines are drawn in the buffer's pixels
                for (float y = first - 3.0f; y <= first + 3.0f; y += 1.0f)
                    light.canvas().line (0.0f, s * y, s * (float) w, s * y, 1.0f);
                light.show (g, juce::Colours::black, false, w, h);
            }

            juce::Image target (juce::Image::ARGB, pw, ph, true);
            juce::Graphics g (target);
            g.fillAll (juce::Colours::black);
            g.addTransform (juce::AffineTransform::scale (scale));
            // No clearing call stands between the passes; begin() alone has to make the buffer
            // ready.
            const auto s = light.begin (g, w, h);
            light.canvas().line (0.0f, s * second, s * (float) w, s * second, 1.0f);
            light.show (g, juce::Colours::black, false, w, h);

            int stray = 0;
            for (int y = 0; y < ph; ++y)
                if (std::abs ((float) y - scale * second) > 1.5f) // the later line's own rows
                    for (int x = 0; x < pw; ++x)
                        stray += target.getPixelAt (x, y).getRed() > 0 ? 1 : 0;
            // The target was filled with black, so any red outside the later line's rows is old
            // light, however faint.
            EXPECT_EQ (stray, 0) << "scale " << scale << ", first lit at row " << first;
            int brightest = 0;
            for (int y = juce::roundToInt (scale * second) - 2; y <= juce::roundToInt (scale * second) + 2; ++y)
                brightest = std::max (brightest, (int) target.getPixelAt (pw / 2, y).getRed());
            // Without this check a second pass that showed nothing would pass as clean.
            EXPECT_GT (brightest, 100) << "the later pass's own line shows, scale " << scale;
        }
    }
}

// The first begin() may allocate and therefore runs before the counting scope opens. After that,
// passes of the same size and scale must reuse what they have, through begin(), drawing and
// render(); the second of the three passes takes the inverted way.
TEST (LightBuffer, PassOfUnchangedSizeAllocatesNothing)
{
    LightBuffer light;
    light.begin (1.75f, 576, 262);
    tavo::test::AllocationScope scope;
    for (int pass = 0; pass < 3; ++pass)
    {
        light.begin (1.75f, 576, 262);
        light.canvas().line (0.0f, 0.0f, 1000.0f, 400.0f, 0.5f);
        light.render (juce::Colours::white, pass == 1);
    }
    EXPECT_EQ (scope.count(), 0u);
}
} // namespace
