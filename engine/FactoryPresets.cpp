/*
 * Builds the factory presets as complete parameter vectors and hands out one shared, read-only
 * list of them. Each vector starts from the table defaults, then takes the space type, then six
 * core values, then a short list of single-row writes, and a later step overrides an earlier one.
 * The list helper carries the current menu section from one preset to the next, so a section has
 * to be set before the presets that belong under it. Three functions fill the list after the INIT
 * entry, and the order of their calls and lines fixes the position of each preset. The first
 * request runs the build; later requests return the same vector.
 */
#include "engine/FactoryPresets.h"

#include "common/Utf8.h"

#include <initializer_list>

namespace tavo::brum
{
namespace
{
// A preset under construction: the table defaults with the space type written in.
struct Builder
{
    juce::String name;
    juce::String category;
    // Zeroed by the braces and then overwritten row by row in the constructor, so a finished
    // preset holds a table default or a deliberate write in each row, not a leftover zero.
    ParamValues values {};

    // The name passes through utf8() and may hold accented letters, while the category goes
    // straight into juce::String, whose plain char constructor expects ASCII. Keep section names
    // ASCII, or convert them in the same way as the name.
    Builder (const char* presetName, const char* presetCategory, SpaceType type)
        : name (utf8 (presetName)), category (presetCategory)
    {
        // Rows that a preset doesn't mention keep the default read here. Changing a default in the
        // parameter table therefore also changes the sound of each factory preset that leaves that
        // row out.
        for (int i = 0; i < numParams; ++i)
            values[(size_t) i] = getParamSpec (i).def;
        // Has to follow the loop, which would otherwise put the default type back. The enum is
        // stored as its number in float form, so Shimmer becomes 4.0 and Cloud becomes 5.0.
        values[param::spaceType] = (float) static_cast<int> (type);
    }

    // The braces fill Preset by position. Name and category are both strings, so swapping those
    // two members in Preset would still compile and would exchange them in each entry.
    Preset preset() const { return { name, category, values }; }
};

// What every preset but INIT writes, in this column order.
struct Core
{
    // The preset lines fill these fields by position, and all six are floats. Reordering them
    // compiles without complaint and moves values to the wrong rows in all 114 presets that use
    // them. A line with fewer than six numbers gets 0 in the missing columns, not the table
    // default.
    float altitudeMs, body, decaySeconds, mix, early, cloud;
};

// A plain aggregate, so that a pair such as { cold, 9000 } can be written directly in a preset
// line. Braces also make the compiler reject a constant that doesn't fit the member's type, for
// example a fractional row index.
struct Write
{
    // A row of the parameter table, given by its param name. It is used as an array index without
    // a bounds check, so it must lie from 0 to numParams - 1.
    int index;
    // In the row's own scale: a frequency, a fraction, a switch or a choice number, all kept as
    // float. Nothing here clamps it, so the number written must already be one the row accepts.
    float value;
};

// Switches and choices share the float vector with the continuous values. The constants below are
// choice numbers, not musical amounts: up7 stores 1, up19 stores 3 and gateHalf stores 3. If the
// options of such a row are reordered in the table, these numbers have to move with them, or the
// presets will select other options.
constexpr float off = 0.0f, on = 1.0f;

// ALTITUDE SYNC
constexpr float syncEighth = 4.0f, syncQuarter = 5.0f, syncHalf = 6.0f;
// LIGHT PITCH
constexpr float up12 = 0.0f, up7 = 1.0f, up5 = 2.0f, up19 = 3.0f, up24 = 4.0f,
                down12 = 5.0f, down24 = 6.0f, upAndDown12 = 7.0f;
// DROP PITCH
constexpr float dropsAsTheyAre = 0.0f, dropsUp12 = 1.0f, dropsDown12 = 2.0f,
                dropsFifths = 3.0f, dropsScale = 4.0f, dropsScatter = 5.0f;
// GATE LENGTH
constexpr float gate16th = 0.0f, gate8th = 1.0f, gateQuarter = 2.0f, gateHalf = 3.0f;

// Short names that keep the preset lines narrow. They sit in the same unnamed namespace as the
// functions below, so they win over a param row of the same name that those functions bring in
// with their using directive. Pick a name for a new constant that no row has.
constexpr auto hall = SpaceType::Hall, room = SpaceType::Room, plate = SpaceType::Plate,
               spring = SpaceType::Spring, shimmer = SpaceType::Shimmer, cloud = SpaceType::Cloud;

// Appends presets to a vector owned by the caller and remembers the section between calls. The
// filling functions take it by reference so that they all write to the one list.
class ListMaker
{
public:
    // Only a reference is kept, so the target vector must outlive this object.
    explicit ListMaker (std::vector<Preset>& target) : list (target) {}

    // Applies to the add() calls that follow, up to the next section() call; presets already added
    // keep their category. The pointer is stored without copying the text, so pass a string
    // literal or something that lives equally long.
    void section (const char* category) { current = category; }

    // Applies the layers in a fixed order: defaults and type through Builder, then the core
    // columns, then the extra writes. The extra list may be left out, which gives a preset made of
    // defaults, type and core alone.
    void add (const char* name, SpaceType type, Core core, std::initializer_list<Write> rest = {})
    {
        Builder b (name, current, type);
        // Column names and row names differ: altitudeMs goes to preDelay, body to size,
        // decaySeconds to decay and cloud to cloudLevel. These six assignments are where the
        // columns of the preset lines are tied to table rows.
        b.values[param::preDelay] = core.altitudeMs;
        b.values[param::size] = core.body;
        b.values[param::decay] = core.decaySeconds;
        b.values[param::mix] = core.mix;
        b.values[param::early] = core.early;
        // This is a level, not the space type. The constant named cloud in a preset line travels
        // in the type argument, and the two are independent: a plate also has a value in this
        // column.
        b.values[param::cloudLevel] = core.cloud;
        // Runs last, so a row named here beats the default and the core column. Order within the
        // list matters only if a row is named twice, in which case the last value stays.
        for (const auto& w : rest)
            b.values[(size_t) w.index] = w.value;
        // Copies the finished vector into the list at the next free position. The Builder is local
        // to this call, so nothing carries over to the next preset except the section.
        list.push_back (b.preset());
    }

private:
    std::vector<Preset>& list;
    // Outlives a single filling function, since the same object is passed to all three. Each of
    // them therefore opens with its own section() call, so that its first presets don't land in
    // the previous function's last section.
    const char* current = "";
};

// The first wet sound should come within 100 ms of ALTITUDE, with no gap between
// the early sound and the tail. A CLOUD space has no early reflections, so its
// first sound is its shortest line: BODY stays at about 0.68 or under. Other
// spaces keep some EARLY, and a BODY that lets the lines take over before the
// last reflection (about 0.75 or under for a hall).
// Core columns:                              ALTITUDE ms, BODY, DECAY s, MIX, EARLY, CLOUD
void addRealSpaces (ListMaker& p)
{
    using namespace param;
    // Small real spaces: short decays, strong early reflections, little motion.
    p.section ("ROOM");
    // Traced through add(): the type row gets 1 for Room, preDelay 4, size 0.32, decay 0.7, mix
    // 0.22, early 0.7 and cloudLevel 0.8. Then cold becomes 9000 and ground 1. All remaining rows
    // keep their table defaults.
    p.add ("Kitchen At Night", room,             { 4, 0.32, 0.7, 0.22, 0.7, 0.8 },  { { cold, 9000 }, { ground, 1 } });
    p.add ("Adobe Wall", room,                   { 6, 0.38, 0.9, 0.24, 0.6, 0.8 },  { { diffusion, 0.85 }, { cold, 5500 }, { ground, 1.2 }, { windDepth, 0.1 }, { lowCut, 150 } });
    p.add ("Wood Cabin", room,                   { 5, 0.35, 1.0, 0.25, 0.65, 0.8 }, { { cold, 6500 }, { ground, 1.15 }, { lowCut, 100 } });
    // A switch that is left out takes its table default, which need not be off. Presets that must
    // stand still, like this one, write windOn as off themselves.
    p.add ("Tiled Bathroom", room,               { 2, 0.22, 0.9, 0.3, 0.85, 0.8 },  { { diffusion, 0.6 }, { cold, 14000 }, { ground, 0.8 }, { windOn, off }, { highCut, 18000 } });
    p.add ("Garage With The Door Down", room,    { 8, 0.45, 1.6, 0.28, 0.7, 0.8 },  { { diffusion, 0.7 }, { cold, 7000 }, { ground, 1.4 }, { lowCut, 150 } });
    p.add ("Drum Booth", room,                   { 1, 0.18, 0.4, 0.2, 1, 0.8 },     { { cold, 11000 }, { ground, 0.8 }, { windOn, off } });
    p.add ("Stairwell", room,                    { 10, 0.5, 2.2, 0.3, 0.8, 0.8 },   { { diffusion, 0.55 }, { cold, 9500 }, { ground, 0.9 }, { width, 0.8 }, { lowCut, 150 } });
    p.add ("Living Room Carpet", room,           { 3, 0.3, 0.5, 0.18, 0.55, 0.8 },  { { cold, 4500 }, { ground, 0.9 }, { windOn, off }, { highCut, 9000 } });
    p.add ("Small Chapel", room,                 { 15, 0.55, 2.4, 0.3, 0.6, 0.8 },  { { cold, 6500 }, { ground, 1.2 }, { windRate, 0.2 }, { windDepth, 0.15 } });
    p.add ("Concrete Basement", room,            { 6, 0.42, 1.8, 0.27, 0.75, 0.8 }, { { diffusion, 0.65 }, { cold, 8000 }, { ground, 1.5 }, { lowCut, 140 } });

    // Large real spaces: longer pre-delays, a few seconds of tail, darker tops.
    p.section ("HALL");
    p.add ("Old Theatre", hall,                  { 25, 0.68, 2.2, 0.28, 0.55, 0.8 }, { { cold, 6000 }, { ground, 1.15 }, { highCut, 12000 }, { lowCut, 120 } });
    // Turns wind on explicitly, so its rate, depth and drift don't depend on the default of the
    // switch. Small Chapel above writes a rate and a depth but leaves the switch to the table.
    p.add ("Cathedral Stone", hall,              { 45, 0.82, 6.5, 0.35, 0.5, 0.8 },  { { cold, 5000 }, { ground, 1.3 }, { windOn, on }, { windRate, 0.15 }, { windDepth, 0.2 }, { drift, 0.3 } });
    p.add ("Mission Church", hall,               { 30, 0.72, 4.0, 0.32, 0.55, 0.8 }, { { cold, 5500 }, { ground, 1.25 }, { windRate, 0.2 }, { windDepth, 0.15 }, { lowCut, 120 } });
    p.add ("Concert Hall Row Twelve", hall,      { 22, 0.7, 2.4, 0.26, 0.6, 0.8 },   { { diffusion, 0.8 }, { cold, 7000 }, { ground, 1.1 } });
    p.add ("Train Station", hall,                { 50, 0.75, 4.5, 0.35, 0.7, 0.8 },  { { diffusion, 0.6 }, { cold, 8500 }, { ground, 1 }, { lowCut, 160 } });
    p.add ("Empty Gym", hall,                    { 35, 0.75, 3.2, 0.3, 0.8, 0.8 },   { { diffusion, 0.5 }, { cold, 10000 }, { ground, 0.9 } });
    p.add ("Silver Hall", hall,                  { 20, 0.65, 2.6, 0.3, 0.5, 0.8 },   { { diffusion, 0.8 }, { cold, 13000 }, { ground, 0.9 }, { lowCut, 120 }, { highCut, 19000 }, { width, 1.15 } });
    p.add ("Dark Hall", hall,                    { 30, 0.7, 3.5, 0.32, 0.45, 0.8 },  { { cold, 2500 }, { ground, 1.4 }, { highCut, 7000 } });
    p.add ("Museum At Closing", hall,            { 40, 0.74, 3.8, 0.3, 0.4, 0.8 },   { { cold, 5000 }, { ground, 1.1 }, { windRate, 0.15 }, { windDepth, 0.1 }, { drift, 0.2 } });
    // Tempo-synced presets write 0 in the ALTITUDE column and name a note length through preSync
    // instead, here choice 5 for a quarter note. A quarter lasts 500 ms at 120 BPM, so no single
    // millisecond value would suit all tempos.
    p.add ("Quarter Note Hall", hall,            { 0, 0.6, 2.6, 0.3, 0.6, 0.8 },     { { preSync, syncQuarter }, { cold, 7000 }, { ground, 1.1 } });

    // Plates: dense and smooth, hardly any early reflections, lows cut to sit in a mix.
    p.section ("PLATE");
    p.add ("Steel Sheet", plate,                 { 10, 0.4, 2.0, 0.27, 0.1, 0.8 },  { { diffusion, 0.9 }, { cold, 12000 }, { ground, 0.8 }, { lowCut, 150 } });
    p.add ("Vocal Plate", plate,                 { 40, 0.45, 1.7, 0.25, 0.2, 0.8 }, { { diffusion, 0.85 }, { cold, 10000 }, { ground, 0.7 }, { lowCut, 180 }, { highCut, 14000 } });
    p.add ("Snare Plate", plate,                 { 5, 0.35, 1.2, 0.3, 0.1, 0.8 },   { { diffusion, 0.95 }, { cold, 11000 }, { ground, 0.7 }, { windOn, off }, { lowCut, 200 } });
    p.add ("Brass Plate", plate,                 { 15, 0.45, 2.2, 0.27, 0.15, 0.8 }, { { diffusion, 0.85 }, { cold, 7000 }, { ground, 0.9 }, { lowCut, 140 }, { highCut, 11000 } });
    p.add ("Long Plate", plate,                  { 20, 0.55, 5.5, 0.3, 0.1, 0.8 },  { { diffusion, 0.9 }, { cold, 9000 }, { ground, 0.85 }, { lowCut, 150 } });
    p.add ("Tin Roof", plate,                    { 8, 0.3, 1.5, 0.28, 0.2, 0.8 },   { { diffusion, 0.5 }, { cold, 15000 }, { ground, 0.6 }, { lowCut, 250 }, { width, 1.2 } });
    p.add ("Warm Plate", plate,                  { 18, 0.5, 2.5, 0.28, 0.1, 0.8 },  { { diffusion, 0.85 }, { cold, 5000 }, { ground, 1.1 }, { highCut, 9000 } });
    p.add ("Moving Plate", plate,                { 15, 0.5, 3.0, 0.3, 0.1, 0.8 },   { { diffusion, 0.85 }, { cold, 9000 }, { ground, 0.9 }, { windRate, 0.8 }, { windDepth, 0.45 }, { drift, 0.35 }, { width, 1.15 }, { lowCut, 150 } });
    p.add ("Eighth Plate", plate,                { 0, 0.45, 2.0, 0.22, 0.1, 0.8 },  { { preSync, syncEighth }, { diffusion, 0.9 }, { cold, 10000 }, { ground, 0.8 }, { lowCut, 160 } });
    // The tone lies between lowCut 400 and highCut 8000, a ratio of 20 or about 4.3 octaves. When
    // editing such a pair, keep lowCut well below highCut, or the two cuts leave hardly anything
    // between them.
    p.add ("Mailbox", plate,                     { 2, 0.12, 0.8, 0.3, 0.3, 0.8 },   { { diffusion, 0.4 }, { cold, 9000 }, { ground, 0.5 }, { windOn, off }, { lowCut, 400 }, { highCut, 8000 }, { width, 0.6 } });

    // Springs: band-limited like a real tank, a little drive where the name asks for grit.
    p.section ("SPRING");
    p.add ("Amp Spring", spring,                 { 5, 0.45, 2.2, 0.28, 0.4, 0.8 },  { { cold, 6000 }, { ground, 0.9 }, { lowCut, 150 }, { highCut, 7000 } });
    // STORM is on for its drive alone. THUNDER is written as 0 because leaving the row out would
    // bring in the table default, not silence. Rusty Coil does the same.
    p.add ("Dub Tank", spring,                   { 8, 0.5, 3.5, 0.38, 0.5, 0.8 },   { { cold, 4200 }, { ground, 1 }, { stormOn, on }, { drive, 0.25 }, { thunder, 0 }, { thunderLevel, 0.5 }, { lowCut, 120 }, { highCut, 6000 } });
    p.add ("Loose Coil", spring,                 { 6, 0.5, 2.8, 0.32, 0.45, 0.8 },  { { cold, 5500 }, { ground, 1 }, { windRate, 1.2 }, { windDepth, 0.5 }, { drift, 0.5 }, { lowCut, 130 }, { highCut, 7500 } });
    p.add ("Kicked Spring", spring,              { 3, 0.5, 2.5, 0.35, 0.6, 0.8 },   { { cold, 7000 }, { ground, 1 }, { stormOn, on }, { drive, 0.6 }, { thunder, 0.3 }, { thunderLevel, 0.45 }, { lowCut, 100 }, { highCut, 8000 } });
    p.add ("Short Spring", spring,               { 4, 0.35, 1.0, 0.25, 0.5, 0.8 },  { { cold, 6500 }, { ground, 0.8 }, { lowCut, 180 }, { highCut, 7000 } });
    p.add ("Surf Shack", spring,                 { 8, 0.55, 3.0, 0.4, 0.5, 0.8 },   { { diffusion, 0.6 }, { cold, 8000 }, { ground, 0.9 }, { lowCut, 200 }, { highCut, 8000 } });
    p.add ("Rusty Coil", spring,                 { 10, 0.48, 2.4, 0.3, 0.4, 0.8 },  { { cold, 3500 }, { ground, 1 }, { stormOn, on }, { drive, 0.35 }, { thunder, 0 }, { lowCut, 160 }, { highCut, 5000 }, { width, 0.7 } });
    p.add ("Spring In A Cathedral", spring,      { 35, 0.7, 7.0, 0.38, 0.5, 0.8 }, { { cold, 5500 }, { ground, 1.2 }, { windRate, 0.2 }, { windDepth, 0.25 }, { drift, 0.3 }, { lowCut, 180 }, { highCut, 9000 } });
    // Shows that modules can be mixed freely with a section: this spring also switches rain on.
    // Its rain pitch is not written and comes from the table.
    p.add ("Drip Drip", spring,                  { 12, 0.4, 1.8, 0.35, 0.3, 0.8 },  { { diffusion, 0.35 }, { cold, 9000 }, { ground, 0.8 }, { rainOn, on }, { rainDensity, 0.3 }, { rainSize, 15 }, { rainSpread, 0.6 }, { rainLevel, 0.2 }, { lowCut, 220 } });
    p.add ("Wide Coil", spring,                  { 8, 0.5, 2.6, 0.3, 0.45, 0.8 },   { { cold, 6500 }, { ground, 1 }, { windDepth, 0.3 }, { lowCut, 140 }, { highCut, 8000 }, { width, 1.15 } });
}

// The section is a menu heading and doesn't choose the space type. LIGHT, CLOUD and ICE all hold
// presets of several types, so the guidance on BODY and EARLY has to be applied by the type
// argument and not by the heading.
void addShimmersCloudsAndIce (ListMaker& p)
{
    using namespace param;
    // The long washes keep MIX between a fifth and a third: the tail of each hit of a
    // drum loop still sounds at the next, and at half MIX it lifts a loop that peaks
    // at -1 dBFS over full scale.

    // Shimmers: LIGHT on, the interval in the name; long, open tails for it to climb through.
    p.section ("LIGHT");
    p.add ("First Light", shimmer,               { 30, 0.7, 6, 0.3, 0.3, 0.8 },   { { cold, 8000 }, { ground, 1 }, { lightOn, on }, { lightPitch, up12 }, { lightAmount, 0.35 }, { lightTone, 0.65 }, { lowCut, 200 } });
    p.add ("Aurora", cloud,                      { 60, 0.85, 12, 0.45, 0, 0.8 },    { { windOn, on }, { windRate, 0.12 }, { windDepth, 0.35 }, { drift, 0.5 }, { lightOn, on }, { lightPitch, up12 }, { lightAmount, 0.6 }, { lightTone, 0.5 } });
    // A fifth is 7 semitones, stored as choice 1 through up7. Writing the bare number 7 would
    // select the last option, the one called upAndDown12.
    p.add ("Fifth Of Gold", hall,                { 35, 0.74, 7, 0.32, 0.35, 0.8 },   { { cold, 7000 }, { ground, 1.1 }, { lightOn, on }, { lightPitch, up7 }, { lightAmount, 0.45 }, { lightTone, 0.55 }, { lowCut, 150 } });
    // A peak at -1 dBFS is about 0.89 of full scale, which leaves roughly 0.11 for the wet sound
    // to add. With a 10 second tail the hits of a loop pile up, hence a MIX of only 0.22.
    p.add ("Glass Organ", shimmer,               { 25, 0.68, 10, 0.22, 0.3, 0.8 },  { { diffusion, 1 }, { cold, 11000 }, { ground, 0.9 }, { windDepth, 0.1 }, { lightOn, on }, { lightPitch, up12 }, { lightAmount, 0.5 }, { lightTone, 0.8 }, { lowCut, 250 } });
    p.add ("Two Octaves Up", hall,               { 30, 0.75, 8, 0.32, 0.35, 0.8 },   { { cold, 8000 }, { ground, 1 }, { lightOn, on }, { lightPitch, up24 }, { lightAmount, 0.45 }, { lightTone, 0.6 }, { lowCut, 150 } });
    p.add ("Under The Ice", cloud,               { 50, 0.66, 14, 0.25, 0, 0.8 },    { { cold, 3000 }, { ground, 1.3 }, { windRate, 0.08 }, { windDepth, 0.25 }, { drift, 0.4 }, { lightOn, on }, { lightPitch, down12 }, { lightAmount, 0.45 }, { lightTone, 0.3 }, { highCut, 8000 } });
    p.add ("Church Bells Underground", hall,     { 40, 0.75, 9, 0.3, 0.4, 0.8 },    { { cold, 4000 }, { ground, 1.4 }, { lightOn, on }, { lightPitch, down24 }, { lightAmount, 0.4 }, { lightTone, 0.35 }, { highCut, 9000 }, { lowCut, 130 } });
    p.add ("Up And Down", shimmer,               { 40, 0.8, 9, 0.42, 0.3, 0.8 },    { { lightOn, on }, { lightPitch, upAndDown12 }, { lightAmount, 0.5 }, { lightTone, 0.55 } });
    p.add ("Fourth Above", plate,                { 20, 0.55, 5, 0.35, 0.1, 0.8 },   { { diffusion, 0.9 }, { cold, 9000 }, { ground, 0.9 }, { lightOn, on }, { lightPitch, up5 }, { lightAmount, 0.32 }, { lightTone, 0.6 }, { lowCut, 180 } });
    p.add ("Snow Blind", shimmer,                { 45, 0.72, 15, 0.22, 0.3, 0.8 }, { { cold, 13000 }, { ground, 0.8 }, { lightOn, on }, { lightPitch, up19 }, { lightAmount, 0.55 }, { lightTone, 0.85 }, { lowCut, 250 }, { width, 1.15 } });
    p.add ("Candle In A Window", room,           { 8, 0.4, 2.0, 0.28, 0.55, 0.8 },  { { cold, 6000 }, { ground, 1.1 }, { lightOn, on }, { lightPitch, up12 }, { lightAmount, 0.25 }, { lightTone, 0.4 }, { lowCut, 250 } });

    // Clouds: long decays, slow wind and plenty of drift; the size is in the decay and
    // the spread of the lines, the BODY no larger than the first sound allows.
    p.section ("CLOUD");
    p.add ("Monsoon Front", cloud,               { 80, 0.67, 18, 0.5, 0, 0.8 },      { { cold, 4500 }, { ground, 1.3 }, { windRate, 0.3 }, { windDepth, 0.4 }, { drift, 0.6 }, { lowCut, 150 } });
    // BODY 0.68 is at the upper edge of what a CLOUD space allows for an early first sound. EARLY
    // is 0, as in all presets of that type here, so no reflection would cover a later start.
    p.add ("Fjord At Night", cloud,              { 120, 0.68, 20, 0.26, 0, 0.8 },   { { diffusion, 1 }, { cold, 3500 }, { ground, 1.4 }, { windRate, 0.06 }, { windDepth, 0.2 }, { drift, 0.35 }, { highCut, 9000 }, { lowCut, 120 } });
    p.add ("The Whole Sky", cloud,               { 300, 1, 40, 0.55, 0, 0.8 },      { { cold, 5000 }, { ground, 1.2 }, { windOn, on }, { windRate, 0.04 }, { windDepth, 0.3 }, { drift, 0.8 } });
    p.add ("Vapour", cloud,                      { 60, 0.62, 10, 0.45, 0, 0.8 },    { { diffusion, 0.6 }, { cold, 10000 }, { ground, 0.7 }, { windRate, 0.2 }, { windDepth, 0.3 }, { drift, 0.5 }, { lowCut, 250 }, { width, 1.15 } });
    p.add ("Fog Bank", cloud,                    { 100, 0.67, 16, 0.52, 0, 0.8 },   { { diffusion, 1 }, { cold, 3000 }, { ground, 1.2 }, { windRate, 0.1 }, { windDepth, 0.25 }, { drift, 0.6 }, { highCut, 7000 }, { lowCut, 150 } });
    p.add ("Seasick", cloud,                     { 40, 0.64, 9, 0.4, 0, 0.8 },      { { cold, 6000 }, { ground, 1 }, { windRate, 1.6 }, { windDepth, 0.8 }, { drift, 0.9 } });
    // A hall in the CLOUD section, so it keeps some EARLY at 0.3 and holds BODY to the hall limit
    // of 0.75. Its 60 second decay is the longest in the list, and MIX stays at 0.25 to make room
    // for it.
    p.add ("Sixty Seconds", hall,                { 50, 0.75, 60, 0.25, 0.3, 0.8 },     { { cold, 5000 }, { ground, 1 }, { windRate, 0.07 }, { windDepth, 0.2 }, { drift, 0.3 }, { highCut, 12000 }, { lowCut, 120 } });
    p.add ("Cumulus", cloud,                     { 0, 0.67, 15, 0.38, 0, 0.8 },      { { preSync, syncHalf }, { cold, 6500 }, { ground, 1.1 }, { windRate, 0.15 }, { windDepth, 0.25 }, { drift, 0.45 }, { lowCut, 150 } });
    p.add ("High Desert Dusk", cloud,            { 150, 0.66, 12, 0.45, 0, 0.8 },   { { diffusion, 0.7 }, { cold, 5500 }, { ground, 0.9 }, { windRate, 0.1 }, { windDepth, 0.2 }, { drift, 0.4 }, { lowCut, 160 }, { width, 1.15 } });
    p.add ("Breath On Glass", cloud,             { 20, 0.6, 4.5, 0.4, 0, 0.8 },     { { cold, 8000 }, { ground, 0.8 }, { windRate, 0.5 }, { windDepth, 0.3 }, { drift, 0.4 }, { lowCut, 200 }, { highCut, 12000 } });
    p.add ("Cocoon", cloud,                      { 10, 0.64, 7, 0.34, 0, 0.8 },      { { diffusion, 0.95 }, { cold, 4000 }, { ground, 1.3 }, { windRate, 0.2 }, { windDepth, 0.15 }, { drift, 0.3 }, { highCut, 8000 }, { width, 1.1 }, { lowCut, 150 } });

    // Ice: very long, still tails; bright where the name is glassy, dark where it is deep.
    p.section ("ICE");
    p.add ("Hielo", cloud,                       { 60, 0.85, 30, 0.5, 0, 0.8 },     { { cold, 6000 }, { ground, 1 }, { windOn, on }, { windRate, 0.05 }, { windDepth, 0.15 }, { drift, 0.4 } });
    p.add ("Glacier", hall,                      { 90, 0.74, 25, 0.48, 0.3, 0.8 },  { { cold, 9000 }, { ground, 0.9 }, { windRate, 0.03 }, { windDepth, 0.15 }, { drift, 0.25 }, { lowCut, 150 } });
    // Of the wind rows only the rate is written. Whether wind runs at all, and how deep, follows
    // the table defaults, so a change there reaches this preset.
    p.add ("Frost Pad", plate,                   { 30, 0.6, 12, 0.45, 0.05, 0.8 },  { { diffusion, 0.95 }, { cold, 12000 }, { ground, 0.7 }, { windRate, 0.25 }, { lightOn, on }, { lightPitch, up12 }, { lightAmount, 0.3 }, { lightTone, 0.75 }, { lowCut, 220 } });
    p.add ("Frozen Lake", cloud,                 { 70, 0.67, 28, 0.34, 0, 0.8 },     { { diffusion, 1 }, { cold, 10000 }, { ground, 0.8 }, { windRate, 0.04 }, { windDepth, 0.1 }, { drift, 0.2 }, { lowCut, 150 } });
    p.add ("Ice Choir", shimmer,                 { 45, 0.72, 20, 0.5, 0.3, 0.8 },   { { cold, 9500 }, { ground, 0.85 }, { windRate, 0.1 }, { lightOn, on }, { lightPitch, up7 }, { lightAmount, 0.4 }, { lightTone, 0.7 }, { lowCut, 200 } });
    p.add ("Permafrost", hall,                   { 60, 0.72, 22, 0.22, 0.3, 0.8 }, { { cold, 3500 }, { ground, 1.6 }, { windRate, 0.05 }, { windDepth, 0.1 }, { drift, 0.2 }, { highCut, 8000 }, { lowCut, 150 } });
    p.add ("Icicle", plate,                      { 12, 0.3, 3.5, 0.35, 0.1, 0.8 },  { { diffusion, 0.7 }, { cold, 15000 }, { ground, 0.6 }, { lightOn, on }, { lightPitch, up24 }, { lightAmount, 0.25 }, { lightTone, 0.9 }, { lowCut, 300 } });
    p.add ("Snow Over Snow", cloud,              { 80, 0.67, 24, 0.28, 0, 0.8 },     { { diffusion, 0.5 }, { cold, 4500 }, { ground, 1 }, { windRate, 0.06 }, { windDepth, 0.2 }, { drift, 0.5 }, { highCut, 9000 } });
    p.add ("Black Ice", room,                    { 4, 0.3, 1.4, 0.3, 0.8, 0.8 },    { { diffusion, 0.55 }, { cold, 3500 }, { ground, 0.9 }, { windOn, off }, { highCut, 7000 }, { lowCut, 150 } });
    p.add ("Thaw", cloud,                        { 50, 0.64, 10, 0.45, 0, 0.8 },     { { cold, 6500 }, { ground, 1.2 }, { windRate, 0.25 }, { windDepth, 0.4 }, { drift, 0.7 }, { rainOn, on }, { rainDensity, 0.25 }, { rainSize, 40 }, { rainLevel, 0.35 }, { lowCut, 150 } });
}

// RAIN, STORM and SHAPED presets write the switch of their own module as on, since setting a
// module's amounts doesn't touch its switch. A new preset in these sections needs that write too.
void addModulesAndSends (ListMaker& p)
{
    using namespace param;
    // Rain: drops on, their pitch mode from the name. The drops fall back into the
    // cloud, so big dense drops on a long tail keep it ringing: size and density
    // are kept where the tail still dies away.
    p.section ("RAIN");
    p.add ("First Drops", hall,                  { 30, 0.7, 4, 0.35, 0.4, 0.8 },    { { rainOn, on }, { rainDensity, 0.2 }, { rainSize, 50 }, { rainPitch, dropsAsTheyAre }, { rainLevel, 0.5 }, { lowCut, 150 } });
    p.add ("July Downpour", cloud,               { 40, 0.66, 10, 0.42, 0, 0.8 },     { { cold, 6000 }, { ground, 1.1 }, { rainOn, on }, { rainDensity, 0.85 }, { rainSize, 30 }, { rainPitch, dropsScatter }, { rainSpread, 1 }, { rainLevel, 0.7 }, { lowCut, 180 } });
    p.add ("Glass Rain", plate,                  { 15, 0.5, 4, 0.34, 0.1, 0.8 },    { { diffusion, 0.9 }, { cold, 12000 }, { rainOn, on }, { rainDensity, 0.45 }, { rainSize, 20 }, { rainPitch, dropsUp12 }, { rainSpread, 0.8 }, { lowCut, 250 } });
    p.add ("Raindrops In Fifths", hall,          { 30, 0.72, 6, 0.4, 0.3, 0.8 },    { { rainOn, on }, { rainDensity, 0.4 }, { rainSize, 80 }, { rainPitch, dropsFifths }, { rainSpread, 0.75 }, { lowCut, 200 } });
    p.add ("Pentatonic Puddles", cloud,          { 40, 0.64, 9, 0.37, 0, 0.8 },      { { rainOn, on }, { rainDensity, 0.45 }, { rainSize, 70 }, { rainPitch, dropsScale }, { rainSpread, 0.85 }, { rainLevel, 0.65 }, { lowCut, 150 } });
    p.add ("Heavy Drops", hall,                  { 25, 0.7, 5, 0.4, 0.4, 0.8 },     { { ground, 1 }, { rainOn, on }, { rainDensity, 0.35 }, { rainSize, 120 }, { rainPitch, dropsDown12 }, { rainSpread, 0.6 }, { rainLevel, 0.7 }, { lowCut, 200 } });
    p.add ("Static On The Roof", room,           { 5, 0.35, 1.6, 0.32, 0.6, 0.8 },  { { cold, 10000 }, { rainOn, on }, { rainDensity, 0.9 }, { rainSize, 8 }, { rainPitch, dropsAsTheyAre }, { rainSpread, 1 }, { rainLevel, 0.15 }, { lowCut, 300 } });
    p.add ("Gutter Song", spring,                { 10, 0.5, 2.8, 0.36, 0.45, 0.8 }, { { cold, 6000 }, { rainOn, on }, { rainDensity, 0.35 }, { rainSize, 90 }, { rainPitch, dropsScale }, { rainSpread, 0.5 }, { rainLevel, 0.55 }, { lowCut, 150 }, { highCut, 8000 } });
    p.add ("Drizzle Under Light", shimmer,       { 40, 0.8, 9, 0.45, 0.2, 0.8 },    { { lightOn, on }, { lightPitch, up12 }, { lightAmount, 0.3 }, { lightTone, 0.6 }, { rainOn, on }, { rainDensity, 0.35 }, { rainSize, 50 }, { rainPitch, dropsUp12 }, { rainSpread, 0.9 }, { rainLevel, 0.5 } });
    // The largest drop size in the list, 240, goes with a modest density of 0.35, while Static On
    // The Roof pairs density 0.9 with size 8. Raising one of the two on a 12 second tail calls for
    // lowering the other.
    p.add ("Long Grains", cloud,                 { 60, 0.66, 12, 0.44, 0, 0.8 },     { { rainOn, on }, { rainDensity, 0.35 }, { rainSize, 240 }, { rainPitch, dropsAsTheyAre }, { rainSpread, 0.9 }, { rainLevel, 0.7 }, { lowCut, 150 } });
    // The one preset whose CLOUD column isn't 0.8: it drops to 0.25 while rainLevel rises to 1,
    // which turns the balance towards the drops.
    p.add ("Only The Drops", cloud,              { 50, 0.64, 8, 0.55, 0, 0.25 },     { { rainOn, on }, { rainDensity, 0.6 }, { rainSize, 60 }, { rainPitch, dropsScatter }, { rainSpread, 1 }, { rainLevel, 1 } });

    // Storm: STORM on; DRIVE for grit, THUNDER for weight below.
    p.section ("STORM");
    p.add ("Dust Storm", cloud,                  { 30, 0.62, 6, 0.45, 0, 0.8 },     { { cold, 4000 }, { ground, 1.1 }, { windRate, 1 }, { windDepth, 0.6 }, { drift, 0.7 }, { stormOn, on }, { drive, 0.55 }, { thunder, 0.2 }, { thunderLevel, 0.4 }, { lowCut, 180 }, { highCut, 9000 } });
    p.add ("Thunderhead", hall,                  { 45, 0.65, 8, 0.3, 0.35, 0.8 },  { { ground, 1.4 }, { stormOn, on }, { drive, 0.2 }, { thunder, 0.85 }, { thunderLevel, 0.4 } });
    p.add ("Distant Thunder", cloud,             { 250, 0.9, 14, 0.24, 0, 0.8 },    { { cold, 3000 }, { ground, 1.3 }, { stormOn, on }, { drive, 0.1 }, { thunder, 0.7 }, { thunderLevel, 0.35 }, { highCut, 6000 } });
    p.add ("Blown Speaker Hall", hall,           { 20, 0.65, 4, 0.38, 0.25, 0.8 },    { { cold, 5000 }, { stormOn, on }, { drive, 0.9 }, { thunder, 0.3 }, { thunderLevel, 0.4 }, { lowCut, 200 }, { highCut, 7000 } });
    p.add ("Lightning Field", plate,             { 10, 0.5, 4.5, 0.4, 0.1, 0.8 },   { { diffusion, 0.85 }, { cold, 13000 }, { ground, 0.8 }, { lightOn, on }, { lightPitch, up19 }, { lightAmount, 0.3 }, { lightTone, 0.8 }, { stormOn, on }, { drive, 0.6 }, { thunder, 0.4 } });
    p.add ("Haboob", cloud,                      { 40, 0.8, 8, 0.48, 0, 0.8 },      { { cold, 3500 }, { ground, 1.3 }, { windOn, on }, { windRate, 0.6 }, { windDepth, 0.5 }, { drift, 0.6 }, { stormOn, on }, { drive, 0.75 }, { thunder, 0.6 }, { thunderLevel, 0.6 } });
    p.add ("Grit Room", room,                    { 4, 0.35, 1.3, 0.3, 0.7, 0.8 },   { { cold, 7000 }, { windOn, off }, { stormOn, on }, { drive, 0.7 }, { thunder, 0.1 }, { thunderLevel, 0.3 }, { lowCut, 150 } });
    // The longest list of writes: 16 rows on top of the type and the six core columns, 23 in all.
    // The rain and thunder levels are out of module order, which is harmless because no row
    // appears twice.
    p.add ("Storm On The Plain", hall,           { 60, 0.66, 10, 0.45, 0.4, 0.8 },  { { cold, 5000 }, { ground, 1.2 }, { windRate, 0.4 }, { windDepth, 0.35 }, { drift, 0.5 }, { rainOn, on }, { rainDensity, 0.5 }, { rainSize, 40 }, { rainSpread, 1 }, { stormOn, on }, { drive, 0.4 }, { thunder, 0.6 }, { rainLevel, 0.4 }, { thunderLevel, 0.6 }, { width, 1.15 }, { lowCut, 180 } });
    // DRIVE is written as 0 and THUNDER as 1, so the weight below comes without added grit.
    // Dropping the drive entry would bring back the table default.
    p.add ("Rumble Under", hall,                 { 30, 0.7, 5, 0.38, 0.4, 0.8 },    { { stormOn, on }, { drive, 0 }, { thunder, 1 }, { thunderLevel, 0.8 } });
    p.add ("Burnt Spring", spring,               { 6, 0.5, 3, 0.35, 0.45, 0.8 },    { { cold, 4500 }, { stormOn, on }, { drive, 0.8 }, { thunder, 0.15 }, { thunderLevel, 0.35 }, { lowCut, 160 }, { highCut, 6000 } });

    // Shaped: SHAPE on; BLOOM swells, DUCK clears the way, GATE cuts in time.
    p.section ("SHAPED");
    p.add ("Blooming", hall,                     { 40, 0.7, 6, 0.4, 0.3, 0.8 },     { { shapeOn, on }, { bloom, 2 } });
    p.add ("Slow Sunrise", shimmer,              { 60, 0.72, 12, 0.45, 0.3, 0.8 },  { { cold, 9000 }, { lightOn, on }, { lightPitch, up12 }, { lightAmount, 0.45 }, { lightTone, 0.7 }, { shapeOn, on }, { bloom, 4 } });
    p.add ("Out Of The Way", hall,               { 30, 0.72, 3.5, 0.35, 0.4, 0.8 }, { { shapeOn, on }, { duck, 0.8 } });
    p.add ("Vocal Space", plate,                 { 35, 0.5, 2.2, 0.3, 0.15, 0.8 },  { { diffusion, 0.85 }, { cold, 10000 }, { ground, 0.8 }, { shapeOn, on }, { duck, 0.6 }, { lowCut, 180 }, { highCut, 13000 } });
    p.add ("Breathing Cloud", cloud,             { 40, 0.8, 9, 0.5, 0, 0.8 },       { { shapeOn, on }, { bloom, 0.8 }, { duck, 0.85 } });
    // Gated presets write three rows together: shapeOn, gateOn and a gateLength choice, here 1 for
    // an eighth. The section doesn't set any of them, so copy all three when adding another.
    p.add ("Gated Eighties", room,               { 3, 0.6, 3, 0.45, 0.9, 0.8 },     { { diffusion, 0.9 }, { shapeOn, on }, { gateOn, on }, { gateLength, gate8th } });
    p.add ("Quarter Gate", hall,                 { 10, 0.7, 5, 0.42, 0.6, 0.8 },    { { diffusion, 0.9 }, { shapeOn, on }, { gateOn, on }, { gateLength, gateQuarter }, { lowCut, 150 } });
    p.add ("Half Bar Wall", plate,               { 8, 0.6, 6, 0.42, 0.3, 0.8 },     { { diffusion, 0.95 }, { cold, 10000 }, { shapeOn, on }, { gateOn, on }, { gateLength, gateHalf }, { lowCut, 200 } });
    p.add ("Shut Door", room,                    { 2, 0.5, 2.5, 0.42, 0.9, 0.8 },   { { shapeOn, on }, { gateOn, on }, { gateLength, gate16th } });
    p.add ("Gated Storm", hall,                  { 5, 0.7, 4, 0.45, 0.7, 0.8 },     { { stormOn, on }, { drive, 0.6 }, { thunder, 0.5 }, { shapeOn, on }, { gateOn, on }, { gateLength, gate8th }, { thunderLevel, 0.6 } });
    p.add ("Swell And Duck", cloud,              { 50, 0.66, 12, 0.5, 0, 0.8 },     { { shapeOn, on }, { bloom, 1.5 }, { duck, 0.7 } });

    // Send: wet only for an aux return, lows and highs trimmed so the return stays clean.
    p.section ("SEND");
    // Each preset in this section writes MIX as 1 and dryOn as off. Dry sound in an aux return
    // would add a second copy of the source beside the original channel, so a new entry needs
    // both.
    p.add ("Return Hall", hall,                  { 25, 0.65, 2.8, 1, 0.6, 0.8 },    { { dryOn, off }, { lowCut, 150 }, { highCut, 12000 } });
    p.add ("Return Room", room,                  { 5, 0.35, 1.0, 1, 0.7, 0.8 },     { { dryOn, off }, { cold, 8500 }, { ground, 1 }, { lowCut, 150 }, { highCut, 12000 } });
    p.add ("Return Plate", plate,                { 20, 0.45, 2.0, 1, 0.1, 0.8 },    { { dryOn, off }, { diffusion, 0.9 }, { cold, 10000 }, { ground, 0.8 }, { lowCut, 200 }, { highCut, 13000 } });
    p.add ("Return Spring", spring,              { 8, 0.45, 2.4, 1, 0.45, 0.8 },    { { dryOn, off }, { cold, 6000 }, { lowCut, 200 }, { highCut, 7000 } });
    p.add ("Return Shimmer", shimmer,            { 40, 0.72, 8, 1, 0.3, 0.8 },       { { dryOn, off }, { lightOn, on }, { lightPitch, up12 }, { lightAmount, 0.45 }, { lightTone, 0.65 }, { lowCut, 250 } });
    p.add ("Return Cloud", cloud,                { 60, 0.66, 12, 1, 0, 0.8 },       { { dryOn, off }, { windRate, 0.12 }, { windDepth, 0.3 }, { drift, 0.5 }, { lowCut, 200 }, { highCut, 12000 } });
    p.add ("Return Rain", cloud,                 { 40, 0.62, 6, 1, 0, 0.8 },        { { dryOn, off }, { rainOn, on }, { rainDensity, 0.45 }, { rainSize, 60 }, { rainPitch, dropsAsTheyAre }, { rainSpread, 0.9 }, { rainLevel, 0.7 }, { lowCut, 200 } });
    // Combines the send pattern with tempo sync: 0 in the ALTITUDE column and an eighth note,
    // choice 4, in preSync.
    p.add ("Return Dub", spring,                 { 0, 0.55, 4.5, 1, 0.5, 0.8 },     { { dryOn, off }, { preSync, syncEighth }, { stormOn, on }, { drive, 0.3 }, { thunder, 0.2 }, { thunderLevel, 0.5 }, { lowCut, 250 }, { highCut, 5000 } });
    p.add ("Return Ducked", hall,                { 25, 0.7, 3.5, 1, 0.5, 0.8 },     { { dryOn, off }, { shapeOn, on }, { duck, 0.75 }, { lowCut, 150 }, { highCut, 12000 } });
    p.add ("Return Sky", cloud,                  { 200, 0.68, 30, 1, 0, 0.8 },         { { dryOn, off }, { cold, 5500 }, { ground, 1.1 }, { windRate, 0.05 }, { windDepth, 0.3 }, { drift, 0.7 }, { lowCut, 250 }, { highCut, 11000 } });
}

// Runs once, from the static in getFactoryPresets(). The sequence below is the program order, so
// inserting or moving an entry shifts the index of the entries after it; appending at the end
// leaves existing indexes alone.
std::vector<Preset> build()
{
    std::vector<Preset> list;
    // One INIT entry plus 40, 32 and 42 presets from the three functions. The figure only sets
    // capacity: with more presets the vector would still grow, at the cost of moving its contents.
    list.reserve (115);
    ListMaker p (list);

    // Made with Builder directly, because add() would write the six core columns. INIT is thus the
    // pure table defaults with the Hall type, and it takes index 0.
    list.push_back (Builder ("INIT", "INIT", hall).preset());
    // Indexes 1 to 40, ten presets each for ROOM, HALL, PLATE and SPRING.
    addRealSpaces (p);
    // Indexes 41 to 72: LIGHT has 11 presets, CLOUD 11 and ICE 10.
    addShimmersCloudsAndIce (p);
    // Indexes 73 to 114: RAIN has 11 presets, STORM 10, SHAPED 11 and SEND 10.
    addModulesAndSends (p);
    return list;
}
} // namespace

// Returns a reference to the shared list, not a copy. It stays valid until static objects are
// destroyed at program exit, and since the list is const, a caller who wants to edit a preset must
// copy it first.
const std::vector<Preset>& getFactoryPresets()
{
    // C++ initialises a local static once even if several threads arrive together; the others wait
    // for the build. That first call allocates the vector and its strings, so it is best made
    // before any real-time audio work depends on it.
    static const std::vector<Preset> list = build();
    return list;
}
} // namespace tavo::brum
