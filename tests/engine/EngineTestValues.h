#pragma once

#include "engine/ParamTable.h"

namespace tavo::test
{
// Every module on, so that a render exercises every stage.
inline brum::ParamValues everyModuleOn (int spaceType = 0)
{
    using namespace brum::param;
    auto v = brum::getDefaultValues();
    v[brum::param::spaceType] = static_cast<float> (spaceType);
    v[windOn] = 1.0f;
    v[windDepth] = 0.6f;
    v[lightOn] = 1.0f;
    v[lightPitch] = 7.0f; // both shifters
    v[lightAmount] = 0.6f;
    v[rainOn] = 1.0f;
    v[rainDensity] = 1.0f;
    v[rainPitch] = 5.0f;
    v[stormOn] = 1.0f;
    v[drive] = 0.7f;
    v[thunder] = 0.8f;
    v[shapeOn] = 1.0f;
    v[bloom] = 0.5f;
    v[duck] = 0.5f;
    v[gateOn] = 1.0f;
    v[gateLength] = 4.0f;
    v[mix] = 0.6f;
    return v;
}
} // namespace tavo::test
