#include "pad/Engine.h"

#include "common/Finite.h"
#include "pad/PadKeys.h"

#include <cmath>

namespace tavo::pad
{
void Engine::setDrive (bool on)
{
    if (isDriveOn() == on)
        return;

    if (on)
    {
        anchor = { axisNow (0), axisNow (1) };
        phase = 0.0;
        driftStep = -1;
    }
    else
    {
        endTouch();
    }
    set (padKeys().drive.toString(), on);
}

void Engine::driveStep (double dt)
{
    const auto beats = driveBeats (driveRate());

    double turns;
    if (isPlaying.load())
    {
        const auto position = ppqPosition.load();
        turns = tavo::usablePosition (position / beats);
    }
    else
    {
        auto tempo = bpm.load();
        if (! (tempo > 1.0) || ! std::isfinite (tempo))
            tempo = 120.0;
        phase = tavo::usablePosition (phase + dt * tempo / 60.0 / beats);
        turns = phase;
    }

    const auto shape = juce::jlimit (0, 5, driveShape());
    const auto size = driveSize();

    juce::Point<float> point;
    if (shape == driftShape)
    {
        // A new leg every quarter turn, to a random spot within size / 2 of the anchor.
        const auto quarters = std::floor (4.0 * turns);
        const auto q = (int) (quarters - 1073741824.0 * std::floor (quarters / 1073741824.0));
        if (q != driftStep)
        {
            driftFrom = driftStep < 0 ? anchor : driftTo;
            for (size_t axis = 0; axis < 2; ++axis)
            {
                const auto r = random.nextFloat();
                driftTo[axis] = juce::jlimit (0.0f, 1.0f, anchor[axis] + size * 0.5f * (2.0f * r - 1.0f));
            }
            driftStep = q;
        }
        const auto f = 4.0 * turns - quarters;
        const auto e = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * f);
        point = { (float) (driftFrom[0] + e * (driftTo[0] - driftFrom[0])),
                  (float) (driftFrom[1] + e * (driftTo[1] - driftFrom[1])) };
    }
    else
    {
        point = drivePoint (shape, turns, size, anchor[0], anchor[1]);
    }

    const GestureLedger::Motion motion (gestures);
    writeAxis (0, juce::jlimit (0.0f, 1.0f, point.x));
    writeAxis (1, juce::jlimit (0.0f, 1.0f, point.y));
}
} // namespace tavo::pad
