#pragma once

#include <array>

namespace tavo::brum
{
// One block's snapshot of the engine for the user interface. A default-made
// view describes a cloud in which nothing has been heard yet (BODY and DECAY 0);
// the engine's own view starts at the parameter defaults instead.
struct EngineView
{
    struct Drop
    {
        float pan = 0.0f;      // -1 left .. +1 right
        float progress = 0.0f; // age / length of a playing drop, 0 when idle
        float rate = 1.0f;     // playback ratio
        bool active = false;
    };

    struct Spawn
    {
        float pan = 0.0f;
        float rate = 1.0f;
    };

    std::array<float, 16> lineLevels {};
    std::array<Drop, 24> drops {};
    std::array<Spawn, 32> spawns {};
    int spawnCount = 0; // the newest spawn sits in slot (spawnCount - 1) mod 32
    float inputLevel = 0.0f;
    float outputLevel = 0.0f;
    float size = 0.0f;
    float decay = 0.0f;
    float freeze = 0.0f;
    float lightLevel = 0.0f;
    float thunderLevel = 0.0f;
    float drive = 0.0f;
    float gate = 1.0f;
    float swell = 1.0f;
    float duck = 1.0f;
    float windDepth = 0.0f;
    float preDelay = 0.02f; // seconds, as used
    float ground = 1.1f;
    float cold = 7500.0f;
    int spaceType = 0;
    bool playing = false;
    double bpm = 120.0;
};
} // namespace tavo::brum
