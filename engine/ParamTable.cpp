/*
 * Holds the fixed list of 52 parameters and answers lookups by row index or by id. Small builder
 * functions fill the rows, buildTable puts them in order, and getParamSpec keeps the finished
 * table in a function-local static. Ranges, defaults and the id lookup are derived from
 * getParamSpec in further statics on first call, so they follow a changed row and need no setup
 * call. The row position is the shared key: it has to agree with param::Index and with
 * ParamValues.
 */
#include "engine/ParamTable.h"

#include "common/Utf8.h"

#include <map>
#include <vector>

namespace tavo::brum
{
namespace
{
// A choice value is a position in its list, so inserting or reordering entries changes what a
// stored number means. Defaults are positions too: gateLength's 2 is "1/4" and vaivenTideRate's 4
// is "4 BARS".
const char* const spaceTypeTexts[] = { "HALL", "ROOM", "PLATE", "SPRING", "SHIMMER", "CLOUD" };
// FREE has to stay at position 0: rollRandom writes 0 for unsynced and draws 1 to 6 for a note
// length, with that 6 written out there.
const char* const preSyncTexts[] = { "FREE", "1/64", "1/32", "1/16", "1/8", "1/4", "1/2" };
const char* const lightPitchTexts[] = { "+12", "+7", "+5", "+19", "+24", "-12", "-24", "+12 / -12" };
const char* const rainPitchTexts[] = { "AS IT IS", "+12", "-12", "FIFTHS", "SCALE", "SCATTER" };
const char* const gateLengthTexts[] = { "1/16", "1/8", "1/4", "1/2", "1 BAR" };
const char* const routeTexts[] = { "2 SHORES", "3 SHORES", "4 SHORES", "5 SHORES", "6 SHORES", "7 SHORES", "8 SHORES" };
const char* const tideRateTexts[] = { "1/4", "1/2", "1 BAR", "2 BARS", "4 BARS", "8 BARS", "16 BARS", "32 BARS", "64 BARS" };
const char* const tideShapeTexts[] = { "SINE", "RAMP", "STEP", "HOLD" };
const char* const crossingTexts[] = { "CUT", "1/16", "1/4", "1/2", "1 BAR", "2 BARS", "4 BARS", "8 BARS", "16 BARS" };

template <size_t N>
juce::StringArray texts (const char* const (&items)[N])
{
    return juce::StringArray (items, static_cast<int> (N));
}

// centre is the plain value for the middle of the travel. Passing the minimum, as the 0 to 1 rows
// do, leaves the row linear; for "output" 0 is a real centre, since it lies between -24 and 12.
ParamSpec real (const char* id, const char* label, float min, float max, float def, const char* unit, float centre)
{
    ParamSpec row;
    row.id = id;
    row.name = utf8 (label);
    row.unit = utf8 (unit);
    row.kind = ParamKind::Real;
    row.min = min;
    row.max = max;
    row.def = def;
    row.centre = centre;
    return row;
}

ParamSpec toggle (const char* id, const char* label, bool def)
{
    ParamSpec row;
    row.id = id;
    row.name = utf8 (label);
    row.kind = ParamKind::Toggle;
    row.min = 0.0f;
    row.max = 1.0f;
    row.def = def ? 1.0f : 0.0f;
    return row;
}

ParamSpec choice (const char* id, const char* label, const juce::StringArray& choices, int def)
{
    ParamSpec row;
    row.id = id;
    row.name = utf8 (label);
    row.kind = ParamKind::Choice;
    row.choices = choices;
    row.min = 0.0f;
    // The last position, not the count: six texts give 0 to 5. The random roll adds 1 back to get
    // the number of options.
    row.max = static_cast<float> (choices.size() - 1);
    row.def = static_cast<float> (def);
    return row;
}

std::vector<ParamSpec> buildTable()
{
    // The two escaped bytes are É in UTF-8. The second escape ends at N only because N is no hex
    // digit; a letter from A to F there would be read as part of it.
    const juce::String vaiven = utf8 ("VAIV\xc3\x89N");
    // The vaivenPos row takes a raw pointer into this string, so it has to be a named local that
    // lives until the rows are built.
    const auto vaivenPosition = vaiven + " POSITION";

    std::vector<ParamSpec> rows (numParams);
    const ParamSpec made[] = {
        choice ("spaceType", "TYPE", texts (spaceTypeTexts), 0),
        real ("preDelay", "ALTITUDE", 0.0f, 1000.0f, 20.0f, "ms", 80.0f),
        choice ("preSync", "ALTITUDE SYNC", texts (preSyncTexts), 0),
        real ("size", "BODY", 0.0f, 1.0f, 0.5f, "", 0.0f),
        real ("decay", "DECAY", 0.2f, 60.0f, 2.8f, "s", 4.0f),
        real ("diffusion", "DENSITY", 0.0f, 1.0f, 0.75f, "", 0.0f),
        real ("cold", "COLD", 1000.0f, 20000.0f, 7500.0f, "Hz", 6000.0f),
        real ("ground", "GROUND", 0.25f, 2.0f, 1.1f, "x", 1.0f),
        toggle ("freeze", "HIELO", false),
        toggle ("windOn", "WIND", true),
        real ("windRate", "WIND RATE", 0.02f, 6.0f, 0.35f, "Hz", 0.6f),
        real ("windDepth", "WIND DEPTH", 0.0f, 1.0f, 0.2f, "", 0.0f),
        real ("drift", "DRIFT", 0.0f, 1.0f, 0.25f, "", 0.0f),
        toggle ("lightOn", "LIGHT", false),
        choice ("lightPitch", "LIGHT PITCH", texts (lightPitchTexts), 0),
        real ("lightAmount", "LIGHT AMOUNT", 0.0f, 1.0f, 0.4f, "", 0.0f),
        real ("lightTone", "LIGHT TONE", 0.0f, 1.0f, 0.6f, "", 0.0f),
        toggle ("rainOn", "RAIN", false),
        real ("rainDensity", "RAIN DENSITY", 0.0f, 1.0f, 0.4f, "", 0.0f),
        real ("rainSize", "DROP SIZE", 5.0f, 250.0f, 60.0f, "ms", 50.0f),
        choice ("rainPitch", "DROP PITCH", texts (rainPitchTexts), 0),
        real ("rainSpread", "RAIN SPREAD", 0.0f, 1.0f, 0.7f, "", 0.0f),
        toggle ("stormOn", "STORM", false),
        real ("drive", "DRIVE", 0.0f, 1.0f, 0.3f, "", 0.0f),
        real ("thunder", "THUNDER", 0.0f, 1.0f, 0.4f, "", 0.0f),
        toggle ("shapeOn", "SHAPE", false),
        real ("bloom", "BLOOM", 0.0f, 4.0f, 0.0f, "s", 0.8f),
        real ("duck", "DUCK", 0.0f, 1.0f, 0.0f, "", 0.0f),
        toggle ("gateOn", "GATE", false),
        choice ("gateLength", "GATE LENGTH", texts (gateLengthTexts), 2),
        real ("mix", "MIX", 0.0f, 1.0f, 0.3f, "", 0.0f),
        toggle ("dryOn", "DRY", true),
        real ("early", "EARLY", 0.0f, 1.0f, 0.5f, "", 0.0f),
        real ("cloudLevel", "CLOUD", 0.0f, 1.0f, 0.8f, "", 0.0f),
        real ("rainLevel", "RAIN LEVEL", 0.0f, 1.0f, 0.6f, "", 0.0f),
        real ("thunderLevel", "THUNDER LEVEL", 0.0f, 1.0f, 0.5f, "", 0.0f),
        real ("lowCut", "LOW CUT", 20.0f, 1000.0f, 80.0f, "Hz", 150.0f),
        real ("highCut", "HIGH CUT", 1000.0f, 20000.0f, 16000.0f, "Hz", 6000.0f),
        real ("width", "WIDTH", 0.0f, 2.0f, 1.0f, "", 0.0f),
        real ("output", "OUT", -24.0f, 12.0f, 0.0f, "dB", 0.0f),
        toggle ("vaivenOn", "VAIV\xc3\x89N", false),
        real ("vaivenPos", vaivenPosition.toRawUTF8(), 0.0f, 1.0f, 0.0f, "", 0.0f),
        choice ("vaivenRoute", "ROUTE", texts (routeTexts), 0),
        toggle ("vaivenTide", "TIDE", false),
        choice ("vaivenTideRate", "TIDE RATE", texts (tideRateTexts), 4),
        choice ("vaivenTideShape", "TIDE SHAPE", texts (tideShapeTexts), 0),
        choice ("vaivenCrossing", "CROSSING", texts (crossingTexts), 4),
        real ("tempo", "TEMPO", 40.0f, 240.0f, 96.0f, "BPM", 110.0f),
        toggle ("vaivenPad", "PAD", false),
        real ("vaivenPadX", "PAD X", 0.0f, 1.0f, 0.0f, "", 0.0f),
        real ("vaivenPadY", "PAD Y", 0.0f, 1.0f, 0.0f, "", 0.0f),
        toggle ("mixLock", "MIX LOCK", false),
    };
    // This checks the count, not the order. Two swapped rows still compile, and param::Index then
    // names the wrong ones; a new row needs the same place in that enum.
    static_assert (std::size (made) == numParams);
    for (int i = 0; i < numParams; ++i)
        rows[(size_t) i] = made[i];
    return rows;
}
} // namespace

const ParamSpec& getParamSpec (int index)
{
    // The language runs this initialiser once, even if several threads make the first call
    // together. The table is not changed afterwards, so returned references stay valid. A bad
    // index is not reported: -1 gives spaceType and 52 gives mixLock.
    static const std::vector<ParamSpec> table = buildTable();
    return table[(size_t) juce::jlimit (0, numParams - 1, index)];
}

juce::NormalisableRange<float> makeParamRange (const ParamSpec& spec)
{
    // An interval of 0 means no snapping, on toggle and choice rows too: proportion 0.5 on a 0 to
    // 5 row gives 2.5, so callers round.
    juce::NormalisableRange<float> plain (spec.min, spec.max, 0.0f, 1.0f, false);
    // The skew is the power that turns the centre's linear proportion into 0.5. For bloom, 0.8 in
    // 0 to 4 is 0.2, and log 0.5 / log 0.2 is about 0.43. The strict comparisons keep that
    // proportion off 0 and 1, where the logarithm would be infinite or the division by zero.
    if (spec.kind == ParamKind::Real && spec.min < spec.centre && spec.centre < spec.max)
        plain.skew = std::log (0.5f) / std::log ((spec.centre - spec.min) / (spec.max - spec.min));

    // A plain value the range gave out maps back to a proportion that gives
    // exactly it again. In float the plain inverse is a float step or two off
    // for some values on a skewed row; a host parameter set to a value it
    // reported (an undo putting a recorded value back) would then report a
    // neighbour, which the parameter tree records as a new change that drops
    // the redo.
    const auto from = [plain] (float, float, float proportion) { return plain.convertFrom0to1 (proportion); };
    const auto to = [plain] (float, float, float value)
    {
        const float proportion = plain.convertTo0to1 (value);
        if (plain.convertFrom0to1 (proportion) == value)
            return proportion;

        // The search widens by one float step on both sides per round, so the nearest match wins.
        // The nextafter targets keep both candidates within 0 to 1.
        float below = proportion, above = proportion;
        for (int step = 0; step < 4; ++step)
        {
            below = std::nextafter (below, 0.0f);
            above = std::nextafter (above, 1.0f);
            if (plain.convertFrom0to1 (above) == value)
                return above;
            if (plain.convertFrom0to1 (below) == value)
                return below;
        }
        // No proportion within four steps gives this value exactly, so the plain inverse stands
        // and may map back to a neighbour.
        return proportion;
    };

    // Both functions hold their own copy of plain, so they outlive this call, and they ignore the
    // limits passed to them.
    juce::NormalisableRange<float> range (spec.min, spec.max, from, to);
    range.skew = plain.skew; // for readers; the functions do the mapping
    return range;
}

const juce::NormalisableRange<float>& getParamRange (int index)
{
    static const auto ranges = []
    {
        std::array<juce::NormalisableRange<float>, numParams> all;
        for (int i = 0; i < numParams; ++i)
            all[(size_t) i] = makeParamRange (getParamSpec (i));
        return all;
    }();
    return ranges[(size_t) juce::jlimit (0, numParams - 1, index)];
}

const ParamValues& getDefaultValues()
{
    static const auto defaults = []
    {
        ParamValues v {};
        for (int i = 0; i < numParams; ++i)
            v[(size_t) i] = getParamSpec (i).def;
        return v;
    }();
    return defaults;
}

int findParamRow (const juce::String& id)
{
    static const auto rows = []
    {
        std::map<juce::String, int> byId;
        // emplace keeps the first entry, so a duplicated id would silently hide the later row.
        // Matching is case-sensitive: "mix" gives 30, "Mix" gives -1.
        for (int i = 0; i < numParams; ++i)
            byId.emplace (getParamSpec (i).id, i);
        return byId;
    }();
    const auto found = rows.find (id);
    return found == rows.end() ? -1 : found->second;
}
} // namespace tavo::brum
