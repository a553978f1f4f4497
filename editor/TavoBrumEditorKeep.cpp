#include "editor/TavoBrumEditor.h"

#include "common/Utf8.h"

#include <cmath>

namespace
{
namespace param = tavo::brum::param;
using tavo::brum::numParams;
using tavo::brum::ParamValues;
using Vector = tavo::vaiven::Ferry::Vector;
using tavo::vaiven::CarryMode;

// The audio side's point, read as a single word; a value that is not a number
// counts as 0 before it reaches a floor or an index.
float shownCoordinate (const std::atomic<float>& shown)
{
    const float v = shown.load (std::memory_order_relaxed);
    return std::isfinite (v) ? juce::jlimit (0.0f, 1.0f, v) : 0.0f;
}

bool padFace (const TavoBrumProcessor& proc)
{
    return proc.rawValues[param::vaivenPad]->load() >= 0.5f;
}

Vector normalised (const TavoBrumProcessor& proc, const ParamValues& plain)
{
    Vector v {};
    for (size_t j = 0; j < (size_t) numParams; ++j)
        v[j] = proc.params[j]->convertTo0to1 (plain[j]);
    return v;
}

// The blend the audio plays at the shown position or point, in the normalised
// domain; a switched parameter takes the nearer station or the heaviest corner.
Vector heardBlend (const TavoBrumProcessor& proc, const Vector& live)
{
    std::array<Vector, tavo::vaiven::Ferry::numShores> stations;
    stations[0] = live;
    for (size_t k = 1; k < stations.size(); ++k)
        stations[k] = proc.shores[k].has_value() ? normalised (proc, proc.shores[k]->values) : live;

    const auto& modes = proc.ferry.modes;
    Vector out {};

    if (padFace (proc))
    {
        const float x = shownCoordinate (proc.ferry.shownPad.x);
        const float y = shownCoordinate (proc.ferry.shownPad.y);
        // W, X, Y, Z: the knobs and shores B, C, D.
        const std::array<float, 4> weight { (1.0f - x) * (1.0f - y), x * (1.0f - y), (1.0f - x) * y, x * y };
        size_t heaviest = 0;
        for (size_t c = 1; c < weight.size(); ++c)
            if (weight[c] > weight[heaviest])
                heaviest = c;

        for (size_t j = 0; j < (size_t) numParams; ++j)
        {
            switch ((CarryMode) modes[j])
            {
                case CarryMode::Blended:
                    // The rounded weights can sum to a hair over 1.
                    out[j] = juce::jlimit (0.0f, 1.0f,
                                          weight[1] * stations[1][j] + weight[0] * stations[0][j]
                                              + weight[2] * stations[2][j] + weight[3] * stations[3][j]);
                    break;
                case CarryMode::Switched: out[j] = stations[heaviest][j]; break;
                case CarryMode::Kept:
                default: out[j] = live[j]; break;
            }
        }
        return out;
    }

    const int k = juce::jlimit (0, 6, (int) proc.rawValues[param::vaivenRoute]->load());
    const float u = (float) (k + 1) * shownCoordinate (proc.ferry.shownPosition);
    const int s = juce::jlimit (0, k, (int) std::floor (u));
    const float f = juce::jlimit (0.0f, 1.0f, u - (float) s);
    const auto& a = stations[(size_t) s];
    const auto& b = stations[(size_t) s + 1];

    for (size_t j = 0; j < (size_t) numParams; ++j)
    {
        switch ((CarryMode) modes[j])
        {
            case CarryMode::Blended: out[j] = a[j] + (b[j] - a[j]) * f; break;
            case CarryMode::Switched: out[j] = f < 0.5f ? a[j] : b[j]; break;
            case CarryMode::Kept:
            default: out[j] = live[j]; break;
        }
    }
    return out;
}
} // namespace

// KEEP: the VAIVÉN blend being heard becomes the knobs, as one undo step.
void TavoBrumEditor::keepBlend()
{
    if (proc.rawValues[param::vaivenOn]->load() < 0.5f)
    {
        say (tavo::utf8 ("VAIVÉN IS OFF  |  NOTHING TO KEEP"));
        return;
    }

    ParamValues knobs {};
    for (size_t j = 0; j < (size_t) numParams; ++j)
        knobs[j] = proc.rawValues[j]->load();
    const auto live = normalised (proc, knobs);
    const auto out = heardBlend (proc, live);

    ParamValues values {};
    for (size_t j = 0; j < (size_t) numParams; ++j)
        values[j] = proc.params[j]->convertFrom0to1 (out[j]);

    // The knobs are the blend now, so the ferry rests at A (the puck at
    // corner W): left where it was it would blend them with the shores again.
    const tavo::vaiven::Ferry::Landing from { shownCoordinate (proc.ferry.shownPosition),
                                              { shownCoordinate (proc.ferry.shownPad.x),
                                                shownCoordinate (proc.ferry.shownPad.y) } };
    auto to = from;
    to.restartTide = true;
    if (padFace (proc))
    {
        values[param::vaivenPadX] = 0.0f;
        values[param::vaivenPadY] = 0.0f;
        to.pad = {};
    }
    else
    {
        values[param::vaivenPos] = 0.0f;
        to.position = 0.0f;
    }

    bool changes = false;
    for (size_t j = 0; j < (size_t) numParams; ++j)
        changes = changes || std::abs (values[j] - knobs[j]) > 1.0e-6f;

    // A named step with nothing under it would wait and label the next change.
    if (changes)
    {
        proc.setValues (values, tavo::brum::ui::HistoryPanel::name (tavo::utf8 ("VAIVÉN  KEEP")));
        proc.landFerryInStep (from, to);
    }
    proc.endRandomSession();
    say (tavo::utf8 ("VAIVÉN  |  KEPT  |  THE KNOBS ARE THE BLEND NOW (UNDO TAKES IT BACK)"));
}
