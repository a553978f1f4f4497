/*
 * Moves the reverb picture on by one time step: glows, flashes, raindrops and geometry follow the
 * engine snapshot in view, and then the step decides whether the strands, ground rows and sparks
 * get a new shape. A new shape is first only recorded, as a full copy of its inputs in shapeFrom,
 * and built from that copy at once or later. The rebuild functions must therefore take what varies
 * between steps from ShapeInputs, never from view. They draw nothing from rng either, but hash
 * indices and the tick, so a late build equals an immediate one. Levels, flashes and geometry must
 * be updated before the inputs are copied.
 */
#include "ui/cloud/CloudView.h"
#include "ui/render/StrandWalk.h"
#include "ui/render/ValueNoise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace tavo::brum::ui
{
namespace
{
using render::octaveNoise4;
using render::P1;
using render::P2;
using render::P3;
using render::Walk;
using render::WalkLanes;
using render::walkStrands;
using render::strandWalk::TearOffsets;
using render::strandWalk::tearBand;
using render::strandWalk::tearBands;

// Logarithms of 20 and 60, which scale COLD's range of 1 to 20 kHz and a decay of 1 to 60 onto 0
// to 1.
constexpr float ln20 = 2.9957323f;
constexpr float ln60 = 4.0943446f;

// Hash keys are multiplied as unsigned numbers so that they wrap; in int the products would
// overflow, which is undefined. Negative row numbers become valid keys the same way.
constexpr std::uint32_t u32 (int v) noexcept { return static_cast<std::uint32_t> (v); }

float clamp01 (float v) noexcept { return juce::jlimit (0.0f, 1.0f, v); }

// v moves towards the target by min(rate dt, 1) of the distance.
void follow (float& v, float target, float rate, float dt) noexcept
{
    // The cap at 1 prevents overshoot after a long step: rate 12 with dt 0.1 would give 1.2 of the
    // distance, and lands on the target instead. At 60 steps a second, rate 3 covers 5 % of the
    // distance each step.
    v += std::min (rate * dt, 1.0f) * (target - v);
}

// Where each delay line's puff sits in the cloud, in units of the cloud's radii.
struct Puff
{
    float x, y, size;
};

constexpr Puff kPuffs[16] {
    { -0.78f, 0.25f, 0.55f }, { -0.55f, -0.10f, 0.75f }, { -0.30f, 0.30f, 0.70f }, { -0.18f, -0.35f, 0.85f },
    { 0.05f, 0.15f, 0.95f },  { 0.22f, -0.30f, 0.80f },  { 0.42f, 0.22f, 0.75f },  { 0.62f, -0.08f, 0.65f },
    { 0.82f, 0.28f, 0.5f },   { -0.66f, 0.45f, 0.45f },  { -0.05f, 0.50f, 0.60f }, { 0.35f, 0.48f, 0.55f },
    { -0.40f, -0.45f, 0.55f }, { 0.08f, -0.55f, 0.60f }, { 0.52f, -0.40f, 0.50f }, { 0.70f, 0.42f, 0.40f }
};

// std::round (m) clamped to a line index 0..15, without the library call:
// below 0 it is 0, else the truncation, one up from a fraction of a half
// (exact: m's fraction is representable below 2^23).
inline int nearestLine (float m) noexcept
{
    // Written as a negated comparison so that NaN also returns 0 before it can reach the integer
    // cast, where it would be undefined.
    if (! (m >= 0.0f))
        return 0;
    if (m >= 15.5f)
        return 15;
    const auto whole = static_cast<int> (m);
    return whole + (m - static_cast<float> (whole) >= 0.5f ? 1 : 0);
}

// These sizes are tied to the hills array of 26 * 72 in the class and to the literals 26 and 71
// (columns less one) in rebuildGround; all of them must change together.
constexpr int numGroundRows = 26;
constexpr int groundColumns = 72;
} // namespace

float CloudView::valueNoise (float x, float y, float z) noexcept
{
    return render::valueNoise (x, y, z);
}

float CloudView::octaveNoise (int octaves, float x, float y, float z) noexcept
{
    return render::octaveNoise (octaves, x, y, z);
}

void CloudView::advance (float dt, bool seen)
{
    step (dt);
    if (seen)
        makeKeptShapes();
}

void CloudView::step (float dt)
{
    ++tick;
    followLevels (dt);
    startFlashes (dt);
    placeDrops (dt);
    updateGeometry();

    // A frozen picture keeps its shape; a stutter keeps it a few steps.
    if (freezeAmount > 0.5f && shapesSized)
        return;
    // The countdown is tested before a new stutter may be drawn, so the step that draws one still
    // takes its own shape and the following 2 to 6 steps keep it.
    if (holdTicks > 0)
    {
        --holdTicks;
        return;
    }

    const auto energy = 0.6f * view.drive + 0.12f + 0.25f * view.windDepth + flash;
    // With drive and windDepth at 1 and no flash, energy is 0.6 + 0.12 + 0.25 = 0.97, a chance of
    // about 4.9 % per step.
    if (0.05f * energy > rng.nextFloat())
        holdTicks = 2 + rng.nextInt (5);

    // Filled by position, so the values must stay in the order in which ShapeInputs declares its
    // members; two swapped floats would compile without a word.
    shapeFrom = { tick, getWidth(), getHeight(), juce::jlimit (0.0f, 1.5f, energy),
                  view.windDepth, view.decay, view.drive, view.ground,
                  lineGlow, driftPhase, lightGlow, freezeAmount, thunderGlow, flash,
                  cloudCentre, cloudRadii, groundY };
    shapesKept = true;
    // Until a shape has been taken at a real size, the freeze test above does not hold the
    // picture, so a view that starts frozen still gets its ground rows.
    shapesSized = getWidth() > 0 && getHeight() > 0;
}

void CloudView::makeKeptShapes()
{
    // Clearing the flag while reading it builds each record once, however often this is called.
    // After several unseen steps only the newest record is left to build.
    if (! std::exchange (shapesKept, false))
        return;
    rebuildStrands (shapeFrom);
    rebuildGround (shapeFrom);
    placeSparks (shapeFrom);
}

void CloudView::followLevels (float dt)
{
    for (size_t i = 0; i < lineGlow.size(); ++i)
    {
        const auto target = std::min (1.0f, std::sqrt (6.0f * view.lineLevels[i]));
        // Glows rise fast and fade slowly: at 60 steps a second, 20 % of the distance per step
        // upwards and about 4 % downwards. The target is full from a line level of 1/6.
        follow (lineGlow[i], target, lineGlow[i] < target ? 12.0f : 2.5f, dt);
    }

    const auto frozen = view.freeze;
    clock += static_cast<double> ((1.0f - frozen) * dt);
    // A partial freeze slows the drift in proportion and a full one stops it at once, while
    // freezeAmount below only eases towards it and passes the 0.5 that holds the shapes after
    // roughly a quarter of a second.
    driftPhase += (1.0f + 0.8f * view.windDepth) * (1.0f - frozen) * dt;
    follow (freezeAmount, frozen, 3.0f, dt);
    follow (lightGlow, clamp01 (25.0f * view.lightLevel), 4.0f, dt);
    follow (thunderGlow, clamp01 (8.0f * view.thunderLevel), 6.0f, dt);
}

void CloudView::startFlashes (float dt)
{
    const auto moving = 1.0f - view.freeze > 0.5f;

    // A sudden rise of the input flashes the sky, now and then with a strike.
    const auto input = clamp01 (4.0f * view.inputLevel);
    // A rise is judged against the follower's value from the previous step: with inputFollow at
    // 0.1 the threshold is 0.25, so an input of 0.3 raises flash to at least 0.65.
    if (moving && input > 1.9f * inputFollow + 0.06f)
    {
        flash = std::max (flash, 0.5f * input + 0.5f);
        if (rng.nextFloat() < 0.25f)
            strike = 1.0f;
    }
    // Must come after the comparison above; updated earlier, the follower would already have
    // absorbed part of the jump.
    follow (inputFollow, input, 3.0f, dt);

    // Fading comes before the storm's lightning, so a new bolt enters this step's shapes at its
    // full value of 1. From there flash takes 0.4 s to reach zero, strike about 0.08 s.
    flash = std::max (0.0f, flash - 2.5f * dt);
    strike = std::max (0.0f, strike - 12.0f * dt);

    // THE STORM throws lightning, more often the louder the cloud.
    bool struck = false;
    if (moving && view.drive > 0.05f)
    {
        const auto r = rng.nextFloat();
        // Scaling by dt keeps the rate independent of the step length: at full drive and loudness
        // a 1/60 s step has a chance of about 6.7 %, or some four bolts a second.
        if (4.0f * view.drive * dt * clamp01 (10.0f * view.outputLevel) > r)
        {
            flash = 1.0f;
            strike = std::max (0.9f, strike);
            for (auto& line : strikeLines)
                line = rng.nextFloat();
            struck = true;
        }
    }
    // A bolt keeps its random values until flash falls below 0.3, which takes 0.28 s from 1. The
    // -1 that replaces them lies outside nextFloat's range of 0 to 1.
    if (! struck && flash < 0.3f)
        strikeLines.fill (-1.0f);
}

void CloudView::placeDrops (float dt)
{
    // The engine keeps its last 32 spawns in a ring; counts are compared as
    // unsigned so a wrapped or reset counter never indexes below the ring.
    auto seen = u32 (seenSpawns);
    const auto count = u32 (view.spawnCount);
    // Spawns older than the ring are gone: with 100 seen and a count of 140, reading starts at 108
    // and the first eight are skipped.
    if (count - seen > 32u)
        seen = count - 32u;

    for (auto k = seen; k != count; ++k)
    {
        const auto idle = std::find_if (drops.begin(), drops.end(), [] (const Raindrop& d) { return ! d.live; });
        if (idle == drops.end())
            continue; // all 64 falling: the spawn is dropped
        // Masking with 31 turns the running count into a ring slot and stays right when the count
        // wraps, as 32 divides 2^32.
        const auto& spawn = view.spawns[k & 31u];
        idle->pan = spawn.pan;
        idle->rate = spawn.rate;
        idle->fall = 0.0f;
        idle->speed = 0.9f + 0.6f * rng.nextFloat();
        idle->live = true;
    }
    // Advances past dropped spawns as well, so a spawn that found no idle drop is not tried again
    // later.
    seenSpawns = view.spawnCount;

    for (auto& drop : drops)
    {
        if (! drop.live)
            continue;
        // Drops born above already move in this step. Unfrozen, a fall lasts from 0.51 s at speed
        // 1.5 to 0.85 s at 0.9, and then the slot is free for another spawn.
        drop.fall += 1.3f * drop.speed * dt * (1.0f - view.freeze);
        if (drop.fall >= 1.0f)
            drop.live = false;
    }
}

void CloudView::updateGeometry()
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    groundY = static_cast<float> (juce::roundToInt (0.56f * h));

    const auto p = clamp01 (view.preDelay);
    // The square root makes short pre-delays visible: a value of 0.25 already lifts the centre
    // half of the way, from 30 % to 19 % of the height, and 1 lifts it to 8 %.
    cloudCentre = { 0.5f * w, h * (0.3f - 0.22f * std::sqrt (p)) };

    const auto s = 0.35f + 0.65f * clamp01 (view.size);
    cloudRadii = { 0.42f * w * s, 0.17f * h * (0.65f + 0.35f * s) };

    // At 7500 Hz the sun's centre sits 4 pixels above the horizon; COLD moves it by 0.9 R.
    const auto k = juce::jlimit (1.0f, 20.0f, view.cold / 1000.0f);
    // 0.67259115 is ln 7.5 / ln 20, which cancels the logarithm at 7500 Hz. Since y grows
    // downwards, a higher COLD raises the sun: at 20 kHz it stands about 0.29 R above that place,
    // at 1 kHz about 0.61 R below it.
    sunCentre = { 0.5f * w, groundY - 4.0f + 0.9f * sunRadius() * (0.67259115f - std::log (k) / ln20) };
}

// Returns the sideways shift in pixels of one horizontal band, often zero. Whether a band tears is
// hashed from tick / 2 and so holds for two ticks, while the amount changes on every tick.
// Agitation 0 tears 4 % of bands by up to 6 pixels, agitation 1 tears 39 % by up to 56. Strands
// and ground both ask here, so they shift together within a band.
float CloudView::tearOffset (int band, const ShapeInputs& in) noexcept
{
    const auto key = u32 (band) * P1;
    if (hashUnit (key + u32 (in.tick / 2) * P2 + 0xA9728941u) <= 0.35f * in.agitation + 0.04f)
        return (50.0f * in.agitation + 6.0f) * 2.0f * (hashUnit (key + u32 (in.tick) * P2 + 0x91C35F65u) - 0.5f);
    return 0.0f;
}

void CloudView::rebuildStrands (const ShapeInputs& in)
{
    const auto w = static_cast<float> (in.width);
    const auto h = static_cast<float> (in.height);
    // Without a size the walk's noise and bands would divide by zero.
    const bool sized = w > 0.0f && h > 0.0f;

    const auto wind = in.windDepth;
    // The floor of 0.3 keeps the logarithm finite, and a decay of 1 or less counts as 0. A decay
    // of 7.75 gives about half, hence a baseLength of 11 without wind and 26 points per strand.
    const auto decayShare = clamp01 (std::log (std::max (in.decay, 0.3f)) / ln60);
    const auto baseLength = static_cast<int> (22.0f * decayShare + 10.0f * wind);
    const auto pointsPerStrand = baseLength + 15;

    TearOffsets tears {};
    if (sized)
        for (int band = 0; band < tearBands; ++band)
            tears[static_cast<size_t> (band)] = tearOffset (band, in);

    Walk walk;
    walk.points = pointsPerStrand;
    walk.noiseSpan = 0.22f * w;
    walk.turn = 1.0f - 0.6f * wind;
    walk.stepLength = 3.0f * wind + 4.0f;
    walk.lightPull = 0.55f * in.lightGlow;
    walk.jittering = in.drive > 0.05f;
    walk.jitter = 1.6f * in.drive;
    walk.icy = in.freezeAmount > 0.01f;
    walk.freeze = in.freezeAmount;
    walk.height = h;
    walk.tears = &tears;
    // A strand of baseLength + 15 points has one step fewer than points; starting half that length
    // back centres a straight one on its puff. With baseLength 11 and step length 4 this is -50
    // pixels.
    const auto startOffset = -walk.stepLength * static_cast<float> (baseLength + 14) / 2.0f;

    // Every puff's strands in one go: the points are sized once per step.
    const auto strandsOf = [] (float glow) { return static_cast<int> (44.0f * glow) + 8; };
    // The total is summed beforehand because the lanes below hold raw pointers into strandPoints,
    // which a later resize could leave dangling. A line has 8 strands when dark and 52 at full
    // glow.
    size_t totalStrands = 0;
    if (sized)
        for (const auto glow : in.lineGlow)
            totalStrands += static_cast<size_t> (strandsOf (glow));
    strands.clear();
    strandPoints.resize (totalStrands * static_cast<size_t> (pointsPerStrand));

    double weight = 0.0, weightedX = 0.0, weightedY = 0.0;
    const auto tickKey = u32 (in.tick);
    size_t nextPoint = 0;

    for (int i = 0; i < 16; ++i)
    {
        const auto glow = in.lineGlow[static_cast<size_t> (i)];
        const auto& puff = kPuffs[i];
        const juce::Point<float> p0 { in.cloudCentre.x + puff.x * in.cloudRadii.x, in.cloudCentre.y + puff.y * in.cloudRadii.y };

        // Summed before the size check, so that glowCentre follows the lines even when no strands
        // are built.
        weight += glow;
        weightedX += static_cast<double> (glow) * p0.x;
        weightedY += static_cast<double> (glow) * p0.y;
        if (! sized)
            continue;

        const auto lineKey = u32 (i) * P1;
        // The hashed part gives each line a fixed tilt of up to 0.7 radians, which full wind
        // flattens to zero; the sine adds a slow sway of 0.15 that stops with the drift.
        const auto angle = 1.4f * (hashUnit (lineKey + 0xADC0B5A6u) - 0.5f) * (1.0f - wind)
                         + 0.15f * std::sin (0.1f * in.driftPhase + static_cast<float> (i));
        const juce::Point<float> along { std::cos (angle), std::sin (angle) };
        const juce::Point<float> across { -along.y, along.x };
        const auto spread = (0.7f * glow + 0.5f) * in.cloudRadii.y * (0.45f * puff.size + 0.1f);
        const auto bright = 0.55f * glow + 0.3f;
        const auto dim = 0.32f * glow + 0.1f;
        const auto numStrands = strandsOf (glow);
        walk.noiseZ = 0.08f * in.driftPhase + 0.37f * static_cast<float> (i);

        // Sixteen strands at a time, in two groups of eight lanes.
        for (int j0 = 0; j0 < numStrands; j0 += 2 * WalkLanes::count)
        {
            std::array<WalkLanes, 2> groups;
            const auto count = numStrands - j0 > WalkLanes::count ? 2 : 1;
            for (int g = 0; g < count; ++g)
            {
                auto& lanes = groups[static_cast<size_t> (g)];
                const auto first = j0 + g * WalkLanes::count;
                lanes.used = std::min (WalkLanes::count, numStrands - first);
                for (int lane = 0; lane < WalkLanes::count; ++lane)
                {
                    const auto at = static_cast<size_t> (lane);
                    // Spare lanes copy the start values of lane 0, which is in use and already
                    // filled, and have no output. With 30 strands the second batch holds 14: eight
                    // lanes, then six used and two spare.
                    if (lane >= lanes.used)
                    {
                        lanes.x[at] = lanes.x[0];
                        lanes.y[at] = lanes.y[0];
                        lanes.heading[at] = lanes.heading[0];
                        lanes.rising[at] = lanes.rising[0];
                        lanes.tearIndex[at] = -1;
                        lanes.snapped[at] = 0;
                        lanes.jitterKey[at] = lanes.jitterKey[0];
                        lanes.tear[at] = 0.0f;
                        lanes.out[at] = nullptr;
                        continue;
                    }
                    const auto j = first + lane;
                    // The key depends only on line and strand, so a strand keeps its place from
                    // step to step. The constants added to it give independent values for each
                    // property, and only keys mixed with the tick change over time.
                    const auto n = lineKey + u32 (j) * P2;
                    const auto alongStart = startOffset + (hashUnit (n + 0x17AF29DCu) - 0.5f) * in.cloudRadii.x * 0.5f * puff.size;
                    // The sum of two hashes less 1 lies between -1 and 1 and favours 0, so strands
                    // crowd the middle of the puff.
                    const auto acrossStart = spread * (hashUnit (n + 0x0BD794EEu) + hashUnit (n + 0x91C35F65u) - 1.0f);
                    const auto start = p0 + along * alongStart + across * acrossStart;
                    lanes.x[at] = start.x;
                    lanes.y[at] = start.y;
                    lanes.heading[at] = angle + 0.35f * (hashUnit (n + 0x9D9AF453u) - 0.5f);
                    lanes.rising[at] = in.lightGlow > 0.05f && hashUnit (n + 0x2386BECAu) < 0.3f * in.lightGlow ? -1 : 0;
                    // For two ticks at a time about half of the strands get a tear point. The
                    // others get baseLength + 15, one past the last point's index, which no point
                    // can match.
                    lanes.tearIndex[at] = hashUnit (n + u32 (in.tick / 2) * P3 + 0xB54A1E2Fu) < 0.5f
                                        ? static_cast<int> (hashUnit (n + 0x2F5E53B8u) * static_cast<float> (baseLength + 14))
                                        : baseLength + 15;
                    lanes.snapped[at] = hashUnit (n + u32 (in.tick / 3) * P3) < 0.18f * in.agitation ? -1 : 0;
                    // The factor 97 exceeds the largest strand index, 51, so no two strands of the
                    // picture share a number before hashing.
                    lanes.jitterKey[at] = u32 (j + 97 * i) * P1 + tickKey * P3;
                    lanes.tear[at] = 0.0f;
                    // nextPoint still marks the start of the whole batch here, as it advances only
                    // after the walk; the offset therefore counts strands from j0.
                    lanes.out[at] = strandPoints.data() + nextPoint + static_cast<size_t> (first - j0 + lane) * static_cast<size_t> (pointsPerStrand);
                }
            }

            walkStrands (groups.data(), count, walk);

            for (int g = 0; g < count; ++g)
                for (int lane = 0; lane < groups[static_cast<size_t> (g)].used; ++lane)
                {
                    const auto j = j0 + g * WalkLanes::count + lane;
                    // Every ninth strand is bright: of 30, numbers 0, 9, 18 and 27. The tear is
                    // read after walkStrands, having been set to zero before it.
                    strands.push_back ({ static_cast<int> (nextPoint), pointsPerStrand, j % 9 == 0 ? bright : dim,
                                         std::abs (groups[static_cast<size_t> (g)].tear[static_cast<size_t> (lane)]) > 4.0f });
                    nextPoint += static_cast<size_t> (pointsPerStrand);
                }
        }
    }

    // With nearly no glow the weighted mean would divide by almost nothing, so the cloud's centre
    // stands in.
    glowCentre = weight > 0.01 ? juce::Point<float> { static_cast<float> (weightedX / weight), static_cast<float> (weightedY / weight) }
                               : in.cloudCentre;
}

void CloudView::rebuildGround (const ShapeInputs& in)
{
    const auto w = static_cast<float> (in.width);
    const auto h = static_cast<float> (in.height);
    if (! (w > 0.0f && h > 0.0f))
    {
        groundRows.clear();
        return;
    }

    groundRows.resize (numGroundRows);
    for (auto& row : groundRows)
        row.resize (groundColumns);

    // A ground value of 1.1 gives a factor of 1; the limits 0.25 and 2 give about 0.35 and 1.52.
    const auto groundFactor = std::pow (juce::jlimit (0.25f, 2.0f, in.ground) / 1.1f, 0.7f);
    // The fraction u slides the rows and the whole part renumbers them. As d passes from 4.99 to
    // 5, row r has nearly reached the place of row r + 1, which then takes over its hills and hash
    // key because both depend on r - fd. Changing only one of these would make the ground jump at
    // each whole step.
    const auto d = 0.6f * in.driftPhase;
    const auto fd = std::floor (d);
    const auto u = d - fd;
    const auto wholeDrift = static_cast<int> (fd);
    const auto stormy = in.drive > 0.3f;

    // The hills move only with the whole steps of the drift: worked out again only then.
    // Four columns of a row take their noise in one go, each exactly as alone.
    if (! hillsValid || hillsDrift != fd)
    {
        static_assert (groundColumns % 4 == 0);
        for (int r = 0; r < numGroundRows; ++r)
        {
            const auto y = 0.3f * (static_cast<float> (r) - fd);
            for (int c0 = 0; c0 < groundColumns; c0 += 4)
            {
                std::array<float, 4> xs {}, ys {}, noise {};
                for (int lane = 0; lane < 4; ++lane)
                {
                    xs[static_cast<size_t> (lane)] = 4.0f * (static_cast<float> (c0 + lane) / 71.0f);
                    ys[static_cast<size_t> (lane)] = y;
                }
                octaveNoise4 (3, xs.data(), ys.data(), 3.1f, noise.data());
                for (int lane = 0; lane < 4; ++lane)
                    hills[static_cast<size_t> (r * groundColumns + c0 + lane)] = std::pow (noise[static_cast<size_t> (lane)], 1.6f);
            }
        }
        hillsDrift = fd;
        hillsValid = true;
    }

    for (int r = 0; r < numGroundRows; ++r)
    {
        // Rows crowd near the horizon and slide down as the phase grows.
        const auto t = (u + static_cast<float> (r)) / 26.0f;
        // The square gathers rows at the horizon: t = 0.5 lies only a quarter of the way down. The
        // nearest row's base line can run up to 30 pixels below the picture.
        const auto baseY = in.groundY + (h - in.groundY + 30.0f) * t * t;
        const auto amplitude = (105.0f * t + 10.0f)
                             * (1.0f + 0.5f * in.thunderGlow * hashUnit (u32 (r) * P1 + u32 (in.tick) * P2 + 0xCCF9480Bu))
                             * groundFactor;
        // The band is chosen from the row's base line, so the whole row shifts as one, whatever
        // its hills do.
        const auto tear = tearOffset (tearBand (baseY, h), in);
        const auto rowKey = u32 (r - wholeDrift) * P2;
        auto& row = groundRows[static_cast<size_t> (r)];

        for (int c = 0; c < groundColumns; ++c)
        {
            const auto v = static_cast<float> (c) / 71.0f;
            const auto x = (v - 0.5f) * w * (1.6f * t + 0.9f) + w / 2.0f;
            const auto e = std::min (std::abs (2.0f * x / w - 1.0f), 1.0f);
            const auto hill = hills[static_cast<size_t> (r * groundColumns + c)];

            // The left half shows lines 0..7 from the middle outwards, the right half 8..15.
            const auto m = 8.0f * e + (x < w / 2.0f ? 0.0f : 8.0f) - 0.5f;
            const auto li = nearestLine (m);
            // e is clamped to exactly 1 at the sides, where the power is 1.
            const auto rise = (1.5f * (e == 1.0f ? 1.0f : std::pow (e, 1.8f)) + 0.06f) * hill;

            // A dark line adds a bump of exactly zero to a rise that is never
            // negative: the sum is the rise, so its exponential is skipped.
            const auto glow = in.lineGlow[static_cast<size_t> (li)];
            auto y = baseY - amplitude * rise;
            if (glow != 0.0f)
            {
                // The bump falls off with the distance to the line's own place: full on it, about
                // 29 % half a line away.
                const auto bump = 0.5f * glow * std::exp (-5.0f * (m - static_cast<float> (li)) * (m - static_cast<float> (li)));
                y = baseY - amplitude * ((0.6f * hashUnit (u32 (li) * P1 + rowKey + 0x72C36D0Fu) + 0.4f) * (0.8f * e + 0.2f) * bump + rise);
            }

            // Spikes choose new columns every two ticks, at most 3 % of the points at full drive,
            // but the height belongs to row and column: one that returns there has the same share
            // of the amplitude, up to 40 %.
            const auto spikeKey = u32 (c) * P2 + u32 (r) * P1;
            if (stormy && hashUnit (spikeKey + u32 (in.tick / 2) * P3) < 0.03f * in.drive)
                y -= 0.4f * amplitude * hashUnit (spikeKey + 0xE4A871E7u);

            row[static_cast<size_t> (c)] = { x + tear, y };
        }
    }
}

void CloudView::placeSparks (const ShapeInputs& in)
{
    const auto w = static_cast<float> (in.width);
    const auto h = static_cast<float> (in.height);
    // Agitation 1 gives four sparks, and a strong flash adds two. At the limit of 1.5 the sum
    // would be 9 or 11, so it is cut to the array's eight. Places past the count are reset to
    // zeros, which clears the sparks of the previous shape.
    const auto count = std::min (8, static_cast<int> (4.0f * in.agitation * in.agitation + (in.flash > 0.6f ? 2.0f : 0.0f)));
    const auto z = u32 (in.tick) * P2;

    for (int s = 0; s < 8; ++s)
    {
        const auto key = z + u32 (s) * P1;
        sparks[static_cast<size_t> (s)] = s < count ? Spark { w * hashUnit (key + 0x8243663Au),
                                                              h * hashUnit (key + 0x082F30B1u),
                                                              70.0f * hashUnit (key + 0x8E1AFB28u) + 12.0f,
                                                              18.0f * hashUnit (key + 0x1406C59Fu) + 4.0f }
                                                    : Spark {};
    }
}
} // namespace tavo::brum::ui
