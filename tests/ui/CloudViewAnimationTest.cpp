/*
 * Steps a CloudView through a CloudViewRig and checks the picture state it leaves behind. A test
 * writes the rig's EngineView, calls advance with a time step in seconds, and reads strands,
 * ground rows, drops and lightning through CloudViewProbe or paints an image. The picture carries
 * state from step to step, so cases start from a new rig and the order of view changes and steps
 * matters. Later tests reduce the whole state to one hash, to pin exact results and to compare a
 * hidden picture with a visible one. The last part compares the eight-lane sine and cosine with
 * the standard library, bit for bit.
 */
#include "tests/support/AllocationCounter.h"
#include "tests/support/CloudViewRig.h"
#include "tests/support/CloudViews.h"
#include "ui/render/WideSinCos.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
using tavo::brum::EngineView;
using tavo::brum::ui::CloudView;
using tavo::test::CloudViewProbe;
using tavo::test::CloudViewRig;

// The comparison is exact, with no tolerance. For n = 1 the shifted term is 0, so m = 0x4BF19F61
// and r = 0xF19F61 ^ 0x4BF1 = 0xF1D490, which scales to about 0.94465.
TEST (CloudViewHash, MatchesTheFixedIntegerHash)
{
    struct Case { std::uint32_t n; float expected; };
    // Worked out independently: m = (n ^ n >> 13) * 0x4BF19F61, r = (m & 0xFFFFFF) ^ (m >> 16), r * 0x1.000002p-24.
    for (const auto& c : { Case { 0u, 0.0f }, Case { 1u, 0.9446498155593872f }, Case { 0xADC0B5A6u, 0.8328413963317871f },
                           Case { 0x59D5A55Cu, 0.5453316569328308f }, Case { 0xFFFFFFFFu, 0.9688259363174438f } })
        EXPECT_EQ (CloudView::hashUnit (c.n), c.expected) << std::hex << c.n;

    // Value noise meets the hash at lattice corners and stays in [0, 1) between them.
    EXPECT_EQ (CloudView::valueNoise (1.0f, 0.0f, 0.0f), CloudView::hashUnit (0x165667B1u));
    // Starts below zero so that negative coordinates are covered too, where rounding towards zero
    // instead of down would pick the wrong lattice cell. The step of 0.37 lands at varying places
    // between corners.
    for (float x = -3.0f; x < 3.0f; x += 0.37f)
    {
        const auto v = CloudView::octaveNoise (3, x, 0.5f * x, 1.3f);
        EXPECT_GE (v, 0.0f);
        EXPECT_LT (v, 1.0f);
    }
}

// Levels set how many strands there are, from 8 to 52 for each of 16 lines, while decay and wind
// set how many points a strand has. The middle case changes only decay and wind against the first:
// the strands stay at 128 and the points go from 15 to 25.
TEST (CloudViewStep, StrandsFollowLevelsDecayAndWind)
{
    struct Case { const char* name; float level, decay, wind; size_t strands; int points; };
    const Case cases[] {
        { "silence, short decay, no wind", 0.0f, 0.3f, 0.0f, 16 * 8, 15 },
        { "silence at the default decay, half wind", 0.0f, 2.8f, 0.5f, 16 * 8, 25 },
        { "every line full, longest decay, full wind", 1.0f, 60.0f, 1.0f, 16 * 52, 47 },
    };
    for (const auto& c : cases)
    {
        CloudViewRig rig;
        rig.cloud.view.lineLevels.fill (c.level);
        rig.cloud.view.decay = c.decay;
        rig.cloud.view.windDepth = c.wind;
        rig.cloud.advance (0.2f); // a long step follows a level in one go

        const auto& strands = CloudViewProbe::strands (rig.cloud);
        ASSERT_EQ (strands.size(), c.strands) << c.name;
        for (const auto& strand : strands)
            ASSERT_EQ (strand.count, c.points) << c.name;
        // Strands are ranges in one shared point array. Its size must equal the sum of their
        // counts, for example 832 * 47 = 39104 at full load, so no points of an earlier shape are
        // left over.
        EXPECT_EQ (CloudViewProbe::strandPoints (rig.cloud).size(), c.strands * (size_t) c.points) << c.name;

        // The ground grid keeps its 26 rows of 72 points whatever the levels, decay or wind.
        const auto& rows = CloudViewProbe::groundRows (rig.cloud);
        ASSERT_EQ (rows.size(), 26u) << c.name;
        for (const auto& row : rows)
            EXPECT_EQ (row.size(), 72u) << c.name;
    }
}

// A step adds as many drops as the counter moved since the last step, at most the newest 32, into
// a pool of 64. A counter going from 100 to 3 counts as a jump forward, so both steps add 32.
// Across the integer wrap the difference is still 4, which gives 32 + 4 = 36.
TEST (CloudViewStep, DropsComeFromTheNewestSpawns)
{
    struct Case { const char* name; std::vector<int> counts; int expectedLive; };
    const Case cases[] {
        { "five new spawns", { 0, 5 }, 5 },
        { "only the newest 32 of 40", { 0, 40 }, 32 },
        { "a counter that went back", { 100, 3 }, 64 },
        { "a counter that wrapped", { INT_MAX - 1, INT_MIN + 2 }, 36 },
        { "pool full: the rest are dropped", { 100, 200, 210 }, 64 },
    };
    for (const auto& c : cases)
    {
        CloudViewRig rig;
        auto& view = rig.cloud.view;
        for (auto& spawn : view.spawns)
            spawn = { 0.25f, 2.0f };

        // The first count already makes drops when it isn't 0, since a new picture starts from a
        // count of 0: 100 alone brings 32. The time step is tiny so that none of them lands and
        // frees its slot before the count below.
        for (auto count : c.counts)
        {
            view.spawnCount = count;
            rig.cloud.advance (0.001f); // drops barely fall
        }

        int live = 0;
        for (const auto& drop : CloudViewProbe::drops (rig.cloud))
        {
            if (! drop.live)
                continue;
            ++live;
            // Every drop was read from the ring, never from outside it.
            EXPECT_EQ (drop.pan, 0.25f) << c.name;
            EXPECT_EQ (drop.rate, 2.0f) << c.name;
            EXPECT_GE (drop.speed, 0.9f) << c.name;
            EXPECT_LT (drop.speed, 1.5f) << c.name;
        }
        EXPECT_EQ (live, c.expectedLive) << c.name;
    }
}

// Freezing has two stages: the clock stops at once, while the shape settles over some steps. That
// is why the clock is compared from before the freeze, but the points only once the freeze amount
// has risen.
TEST (CloudViewStep, HieloFreezesThePicture)
{
    CloudViewRig rig;
    auto& view = rig.cloud.view;
    view.lineLevels.fill (0.3f);
    // Drive and output level are both raised, as in the lightning test, so a frozen picture has to
    // hold lightning back by itself.
    view.drive = 0.8f;
    view.outputLevel = 0.5f;
    view.spawnCount = 10;
    for (int i = 0; i < 10; ++i)
        rig.cloud.advance (0.033f);

    const auto clockBefore = CloudViewProbe::clock (rig.cloud);
    view.freeze = 1.0f;
    // HIELO takes hold of the picture within a few steps...
    for (int i = 0; i < 20; ++i)
        rig.cloud.advance (0.033f);
    // An assertion, since the stillness checks below mean nothing if the freeze has not taken
    // hold.
    ASSERT_GT (CloudViewProbe::freezeAmount (rig.cloud), 0.5f);
    EXPECT_EQ (CloudViewProbe::clock (rig.cloud), clockBefore) << "the clock stops";

    // ...then strands, rows, drops and lightning stand still.
    const auto points = CloudViewProbe::strandPoints (rig.cloud);
    // These are copies. References would follow the picture through the next steps and the
    // comparisons would hold whatever moved.
    const auto rows = CloudViewProbe::groundRows (rig.cloud);
    const auto drops = CloudViewProbe::drops (rig.cloud);
    // Six seconds in long steps, so even a slow drift would show in the exact comparisons.
    for (int i = 0; i < 30; ++i)
        rig.cloud.advance (0.2f);
    EXPECT_TRUE (points == CloudViewProbe::strandPoints (rig.cloud));
    EXPECT_TRUE (rows == CloudViewProbe::groundRows (rig.cloud));
    for (size_t i = 0; i < drops.size(); ++i)
        EXPECT_EQ (drops[i].fall, CloudViewProbe::drops (rig.cloud)[i].fall);
    EXPECT_EQ (CloudViewProbe::strike (rig.cloud), 0.0f) << "no lightning while frozen";

    view.freeze = 0.0f;
    for (int i = 0; i < 8; ++i) // past the picture's own thaw and any stutter
        rig.cloud.advance (0.2f);
    EXPECT_FALSE (points == CloudViewProbe::strandPoints (rig.cloud)) << "letting go moves it again";
}

TEST (CloudViewStep, StormThrowsLightningThatFades)
{
    CloudViewRig rig;
    auto& view = rig.cloud.view;
    view.drive = 1.0f;
    view.outputLevel = 1.0f;

    bool struck = false;
    // Stops at the first strike, so the flash is still at its full 1 when it is checked. At odds
    // of 0.8, thirty misses in a row have a chance of about 1e-21.
    for (int i = 0; i < 30 && ! struck; ++i)
    {
        rig.cloud.advance (0.2f); // a strike each step with odds 0.8
        struck = CloudViewProbe::strikeLines (rig.cloud)[0] >= 0.0f;
    }
    ASSERT_TRUE (struck);
    EXPECT_EQ (CloudViewProbe::flash (rig.cloud), 1.0f);
    for (auto v : CloudViewProbe::strikeLines (rig.cloud))
    {
        EXPECT_GE (v, 0.0f);
        EXPECT_LT (v, 1.0f);
    }

    // Without drive no new strike can bring the flash back up. It then loses 0.5 with each 0.2 s
    // step, and the lines are set to -1, the mark for no strike, once it reaches 0.
    view.drive = 0.0f;
    rig.cloud.advance (0.2f); // flash 0.5: the lines stay
    EXPECT_GE (CloudViewProbe::strikeLines (rig.cloud)[0], 0.0f);
    rig.cloud.advance (0.2f); // flash 0: they go
    for (auto v : CloudViewProbe::strikeLines (rig.cloud))
        EXPECT_EQ (v, -1.0f);
}

// A short scripted show: rising lines, a storm, rain and an input hit.
EngineView scriptedView (int step)
{
    EngineView view;
    for (size_t i = 0; i < view.lineLevels.size(); ++i)
        view.lineLevels[i] = 0.02f * (float) ((step + (int) i) % 9);
    view.inputLevel = step % 7 == 0 ? 0.4f : 0.02f;
    view.outputLevel = 0.3f;
    view.drive = step > 5 ? 0.7f : 0.0f;
    view.windDepth = 0.4f;
    view.lightLevel = 0.02f;
    view.thunderLevel = 0.05f;
    view.size = 0.6f;
    view.decay = 7.0f;
    view.spawnCount = 3 * step;
    // Neighbouring slots get different pans and rates, so a drop read from the wrong slot would
    // change the result.
    for (size_t i = 0; i < view.spawns.size(); ++i)
        view.spawns[i] = { -1.0f + 0.06f * (float) i, 0.5f + 0.1f * (float) i };
    return view;
}

// Two pictures stepped in turn must not influence each other or draw on a shared or time-seeded
// random source. One extra draw in either would split their states.
TEST (CloudViewStep, SameViewsGiveTheSamePicture)
{
    for (const auto scale : { 1.0f, 1.75f })
    {
        CloudViewRig first, second;
        for (int step = 0; step < 24; ++step)
        {
            first.cloud.view = second.cloud.view = scriptedView (step);
            first.cloud.advance (0.033f);
            second.cloud.advance (0.033f);
        }
        const auto a = first.paint (scale);
        const auto b = second.paint (scale);
        const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
        // Both images must have the same byte size before memcmp reads them with one length.
        ASSERT_EQ (da.height * da.lineStride, db.height * db.lineStride);
        EXPECT_EQ (std::memcmp (da.data, db.data, (size_t) (da.height * da.lineStride)), 0) << "scale " << scale;
        EXPECT_TRUE (CloudViewProbe::strandPoints (first.cloud) == CloudViewProbe::strandPoints (second.cloud));
    }
}

TEST (CloudViewStep, FullLoadStepAllocatesNothingOnceGrown)
{
    CloudViewRig rig;
    auto& view = rig.cloud.view;
    view.lineLevels.fill (1.0f);
    view.decay = 60.0f;
    view.windDepth = 1.0f;
    view.drive = 1.0f;
    view.outputLevel = 1.0f;
    // The first full-load step grows the buffers and stays outside the counting scope. The view
    // then keeps its levels, so later steps have to reuse that memory.
    rig.cloud.advance (0.2f);

    tavo::test::AllocationScope scope;
    for (int i = 0; i < 20; ++i)
    {
        // The counter must keep moving, or the steps would never go through the spawning of drops.
        view.spawnCount += 5;
        rig.cloud.advance (0.2f);
    }
    EXPECT_EQ (scope.count(), 0u);
}
} // namespace

namespace
{
// FNV-1a over the bits of everything a step leaves for the painter.
struct Fingerprint
{
    // The 64-bit FNV offset basis. Each byte is xored in before the multiplication, which makes
    // the hash depend on the order of the bytes as well as their values.
    std::uint64_t value = 0xCBF29CE484222325ull;

    void add (const void* data, size_t size)
    {
        for (size_t i = 0; i < size; ++i)
            value = (value ^ static_cast<const unsigned char*> (data)[i]) * 0x100000001B3ull;
    }
    // Hashes the bits and not the value, so 0.0 and -0.0 differ and a change in the last place
    // shows.
    void add (float v) { add (&v, sizeof v); }
    void add (juce::Point<float> p) { add (p.x); add (p.y); }
};

// The order of fields and their widths are part of the hash. Adding, removing or reordering
// anything here changes all the expected values below, even if the picture stays the same.
std::uint64_t stepFingerprint (const CloudView& cloud)
{
    Fingerprint f;
    for (const auto& p : CloudViewProbe::strandPoints (cloud))
        f.add (p);
    // Goes field by field because a whole struct could carry padding bytes with arbitrary content
    // into the hash.
    for (const auto& s : CloudViewProbe::strands (cloud))
    {
        f.add (&s.first, sizeof s.first);
        f.add (&s.count, sizeof s.count);
        f.add (s.brightness);
        f.add (&s.torn, sizeof s.torn);
    }
    for (const auto& row : CloudViewProbe::groundRows (cloud))
        for (const auto& p : row)
            f.add (p);
    for (const auto& s : CloudViewProbe::sparks (cloud))
    {
        f.add (s.x); f.add (s.y); f.add (s.length); f.add (s.thickness);
    }
    // Pool slots are hashed whether live or not, so values left in a finished drop count too.
    for (const auto& d : CloudViewProbe::drops (cloud))
    {
        f.add (d.fall); f.add (d.pan); f.add (d.speed);
    }
    f.add (CloudViewProbe::glowCentre (cloud));
    f.add (CloudViewProbe::sunCentre (cloud));
    return f.value;
}
} // namespace

// The step's result, bit for bit, after a long run of each kind of view: the
// golden pictures are painted from stepped states, so a faster step must land
// every point where the old one did. Runs past several whole steps of the
// ground's drift, through HIELO taking hold and letting go.
TEST (CloudViewStep, KeepsItsResultBitForBit)
{
    using MakeView = EngineView (*) (int step);
    struct Case { const char* name; int width, height; MakeView make; std::uint64_t expected; };
    const Case cases[] {
        { "silence", 576, 262, [] (int)
          {
              EngineView view;
              view.size = 0.5f;
              view.decay = 2.8f;
              return view;
          }, 0x1fe709d4c4c9261dull },
        { "scripted show", 576, 262, scriptedView, 0x756397d85d09b02aull },
        { "full load", 576, 262, [] (int step)
          {
              // Every line full, STORM, WIND, LIGHT and THUNDER lit, a hit every ninth step.
              EngineView view;
              view.lineLevels.fill (1.0f);
              view.decay = 60.0f;
              view.size = 0.8f;
              view.inputLevel = step % 9 == 0 ? 0.5f : 0.05f;
              view.outputLevel = 1.0f;
              view.lightLevel = 0.05f;
              view.thunderLevel = 0.2f;
              view.drive = 1.0f;
              view.windDepth = 1.0f;
              view.spawnCount = 4 * step;
              return view;
          }, 0xc035be30f101ded2ull },
        { "HIELO comes and goes", 576, 262, [] (int step)
          {
              auto view = scriptedView (step);
              // Full freeze for steps 40 to 89, a partial 0.4 for 90 to 99, then none, so the hash
              // also covers the way back through a half-held state.
              view.freeze = step >= 40 && step < 90 ? 1.0f : (step >= 90 && step < 100 ? 0.4f : 0.0f);
              return view;
          }, 0x6529b37fa476b556ull },
        { "scripted show, small", 300, 140, scriptedView, 0x2e4fd8b9806dca07ull },
    };
    for (const auto& c : cases)
    {
        CloudViewRig rig (c.width, c.height);
        for (int step = 0; step < 160; ++step)
        {
            rig.cloud.view = c.make (step);
            // Every eleventh step is longer, so the result covers uneven frame times. The 160
            // steps add up to 15 * 0.05 + 145 * 0.033, about 5.5 seconds.
            rig.cloud.advance (step % 11 == 0 ? 0.05f : 0.033f);
        }
        // The failure message prints the new hash, ready to be taken over when a change of the
        // picture is intended.
        EXPECT_EQ (stepFingerprint (rig.cloud), c.expected) << c.name << std::hex << " 0x" << stepFingerprint (rig.cloud);
    }
}

namespace
{
// The scripted show with a full freeze from step 40 to 89. Both cases that use it show the picture
// again inside that span, at 60 and at 50.
EngineView hieloView (int step)
{
    auto view = scriptedView (step);
    view.freeze = step >= 40 && step < 90 ? 1.0f : 0.0f;
    return view;
}

// A picture stepped while nobody sees it shows again exactly as one seen all
// along, its shapes made by the first paint or by the first seen step, also
// where HIELO or a stutter holds the shape the unseen steps left behind.
TEST (CloudViewStep, AnUnseenPictureShowsAgainAsIfSeen)
{
    using MakeView = EngineView (*) (int step);
    // The picture is unseen from step hideAt up to but not including showAt.
    struct Case { const char* name; MakeView make; int hideAt, showAt; };
    // Depends on the step number alone, so rigs that run their steps in separate calls still get
    // the same times.
    const auto dt = [] (int step) { return step % 7 == 0 ? 0.05f : 0.033f; };
    // Runs steps from up to but not including to. The second argument of advance says whether the
    // picture is seen. With -1 for both limits, step >= showAt holds for every step, so such a run
    // is seen throughout.
    const auto run = [&] (CloudViewRig& rig, MakeView make, int from, int to, int hideAt, int showAt)
    {
        for (int step = from; step < to; ++step)
        {
            rig.cloud.view = make (step);
            rig.cloud.advance (dt (step), step < hideAt || step >= showAt);
        }
    };

    // The loud view stutters: shown again where a seen picture holds its shape.
    int stutter = -1;
    {
        CloudViewRig probe;
        for (int step = 0; step < 200 && stutter < 0; ++step)
        {
            probe.cloud.view = tavo::test::loudCloudView (step);
            probe.cloud.advance (dt (step));
            // The first 21 steps are passed over so that the picture, hidden from step 5, has a
            // good stretch unseen. The step found here becomes showAt: it is the first one seen
            // again, and the one that leaves the shape on hold.
            if (step > 20 && CloudViewProbe::holdTicks (probe.cloud) > 0)
                stutter = step;
        }
    }
    ASSERT_GT (stutter, 0) << "the loud view never stutters";

    const Case cases[] {
        { "a scripted show", scriptedView, 10, 60 },
        { "HIELO took hold unseen", hieloView, 30, 60 },
        { "unseen from the first step, shown frozen", hieloView, 0, 50 },
        { "a stutter holds the shape", tavo::test::loudCloudView, 5, stutter },
    };
    for (const auto& c : cases)
    {
        // One rig is seen all along. The other two share the same hidden stretch and differ in
        // what comes next: a paint with no further step, or a seen step with no paint before it.
        CloudViewRig seen, paintedFirst, steppedFirst;
        run (seen, c.make, 0, c.showAt, -1, -1);
        run (paintedFirst, c.make, 0, c.showAt, c.hideAt, c.showAt);
        run (steppedFirst, c.make, 0, c.showAt, c.hideAt, c.showAt);

        const auto a = seen.paint(), b = paintedFirst.paint();
        const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
        ASSERT_EQ (da.height * da.lineStride, db.height * db.lineStride) << c.name;
        EXPECT_EQ (std::memcmp (da.data, db.data, (size_t) (da.height * da.lineStride)), 0) << c.name << ": painted first";

        // The rig that was seen has now been painted and the other has not, so equal hashes also
        // show that painting doesn't alter the stepped state.
        run (seen, c.make, c.showAt, c.showAt + 1, -1, -1);
        run (steppedFirst, c.make, c.showAt, c.showAt + 1, -1, -1);
        EXPECT_EQ (stepFingerprint (steppedFirst.cloud), stepFingerprint (seen.cloud)) << c.name << ": stepped first";

        // The seen rig starts one step later because it took step showAt just above. Both end
        // after step showAt + 39.
        run (seen, c.make, c.showAt + 1, c.showAt + 40, -1, -1);
        run (paintedFirst, c.make, c.showAt, c.showAt + 40, -1, -1);
        EXPECT_EQ (stepFingerprint (paintedFirst.cloud), stepFingerprint (seen.cloud)) << c.name << ": later";
    }
}
} // namespace

#if TAVO_WIDE_SINCOS
namespace
{
// Totals over one range: lanes compared, lanes that differ, and lanes from 120 up that were not
// flagged for the library. Only the first mismatch is kept as text, since a broken kernel could
// fail on millions of values.
struct SinCosSweep
{
    std::uint64_t compared = 0, wrong = 0, farMissed = 0;
    std::string firstWrong;
};

// Compares the eight-lane sine and cosine of xs (the first `filled`) with std::sin and std::cos.
__attribute__ ((target ("avx2,fma"))) void checkSinCos (const float* xs, int filled, SinCosSweep& result)
{
    // The aligned stores below fault on an address that isn't a multiple of 32. The input is read
    // with an unaligned load, so xs needs no alignment.
    alignas (32) float sines[8], cosines[8];
    __m256 s, c;
    const auto far = tavo::brum::render::sinCos8 (_mm256_loadu_ps (xs), s, c);
    _mm256_store_ps (sines, s);
    _mm256_store_ps (cosines, c);
    // Lanes past filled hold values of an earlier batch and are left out.
    for (int lane = 0; lane < filled; ++lane)
    {
        const auto x = xs[lane];
        const bool flagged = ((far >> lane) & 1) != 0;
        // Written as a negated comparison so that NaN, for which every comparison is false, takes
        // this branch together with infinity and large values.
        if (! (std::abs (x) < 120.0f))
        {
            result.farMissed += flagged ? 0 : 1; // the library reduces these another way: left to it
            continue;
        }
        ++result.compared;
        const auto expectedSine = std::sin (x), expectedCosine = std::cos (x);
        // A flag below 120 counts as wrong even if the bits match, as it would send a value to the
        // library without need. Comparing bytes also tells -0.0 from 0.0.
        if (flagged || std::memcmp (&expectedSine, &sines[lane], sizeof x) != 0
            || std::memcmp (&expectedCosine, &cosines[lane], sizeof x) != 0)
        {
            if (result.wrong++ == 0)
                result.firstWrong = juce::String::formatted ("x = %a: sin %a, not %a; cos %a, not %a", (double) x, (double) sines[lane],
                                                             (double) expectedSine, (double) cosines[lane], (double) expectedCosine)
                                        .toStdString();
        }
    }
}

// Every stride-th float with bits from..to, both signs.
void sweepSinCos (std::uint32_t from, std::uint32_t to, std::uint32_t stride, SinCosSweep& result)
{
    float xs[8] {};
    int filled = 0;
    // The counter has 64 bits so that adding the stride near the top of the 32-bit range can't
    // wrap round and loop forever.
    for (std::uint64_t bits = from; bits <= to; bits += stride)
        for (const auto sign : { 0u, 0x80000000u })
        {
            const auto b = static_cast<std::uint32_t> (bits) | sign;
            std::memcpy (&xs[filled], &b, sizeof b);
            if (++filled == 8)
            {
                checkSinCos (xs, filled, result);
                filled = 0;
            }
        }
    // Checks the last partial batch. With filled at 0 it compares nothing.
    checkSinCos (xs, filled, result);
}
} // namespace

// The strands' headings take their sine and cosine eight at a time where that
// gives the library's own bits: every float the headings can reach, through
// all four quadrants, and a sample of the rest below 120; zeros, the tiny
// ones the library returns as they are, and the edges of both ranges.
TEST (WideSinCos, GivesTheLibrarysBitsForEveryHeading)
{
    // Must come before any sweep: on a processor without these instructions the kernel would stop
    // the run with an illegal instruction.
    if (! tavo::brum::render::sinCos8Exact())
        GTEST_SKIP() << "no AVX2 and FMA here: the library is called";

    struct Range { const char* name; float from, to; std::uint32_t stride; };
    // Bit patterns of positive floats rise with their values, so counting through the bits visits
    // neighbouring floats. From 0.5 to 12 that is 0x3F000000 to 0x41400000, about 37.7 million
    // patterns, each tried with both signs. The last range begins at infinity and goes on through
    // NaN patterns.
    const Range ranges[] {
        { "every float from 1/2 to 12", 0.5f, 12.0f, 1 },
        { "a sample below 1/2, denormals and zero included", 0.0f, 0.5f, 251 },
        { "a sample from 12 to 120", 12.0f, 120.0f, 97 },
        { "around the tiny ones' edge, 2^-12", 0x1.fff0p-13f, 0x1.0010p-12f, 1 },
        { "the last floats below 120 and the first above", 119.999f, 120.001f, 1 },
        { "infinity and NaN", std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(), 4099 },
    };
    for (const auto& range : ranges)
    {
        std::uint32_t from, to;
        std::memcpy (&from, &range.from, sizeof from);
        std::memcpy (&to, &range.to, sizeof to);
        SinCosSweep result;
        sweepSinCos (from, to, range.stride, result);
        EXPECT_EQ (result.wrong, 0u) << range.name << ", first " << result.firstWrong;
        EXPECT_EQ (result.farMissed, 0u) << range.name << ": a lane from 120 up was not left to the library";
        // Guards against a sweep that passes by comparing nothing. The range from infinity up has
        // no value below 120, so it is rightly left out.
        if (range.from < 100.0f)
        {
            EXPECT_GT (result.compared, 0u) << range.name;
        }
    }
}
#endif
