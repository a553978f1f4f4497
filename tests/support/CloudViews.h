#pragma once

#include "engine/EngineView.h"

namespace tavo::test
{
// The engine's view with every line and module busy: STORM, WIND, LIGHT,
// THUNDER and RAIN lit, a transient on the input every ninth frame. The
// reference pictures and the bench's full load are painted from it.
inline tavo::brum::EngineView loudCloudView (int frame)
{
    tavo::brum::EngineView view;
    view.size = 0.8f;
    view.decay = 60.0f;
    view.lineLevels.fill (1.0f);
    view.inputLevel = frame % 9 == 0 ? 0.5f : 0.05f;
    view.outputLevel = 1.0f;
    view.lightLevel = 0.05f;
    view.thunderLevel = 0.2f;
    view.drive = 1.0f;
    view.windDepth = 1.0f;
    view.spawnCount = 4 * frame;
    for (size_t i = 0; i < view.spawns.size(); ++i)
        view.spawns[i] = { -1.0f + 0.06f * (float) i, 0.5f + 0.08f * (float) i };
    return view;
}
} // namespace tavo::test
