#pragma once

#include "pad/Engine.h"

#include <utility>

namespace tavo::test
{
// Reaches the private state of tavo::pad::Engine for tests; each accessor keeps the
// constness of the object it is given.
struct PadEngineProbe
{
    template <typename T> static auto& axisMoved (T& owner) { return owner.axisMoved; }
    template <typename T> static auto& axisValue (T& owner) { return owner.axisValue; }
    template <typename T> static auto& gestureOpen (T& owner) { return owner.gestureOpen; }
    template <typename T> static auto& phase (T& owner) { return owner.phase; }
    template <typename T> static auto& rehome (T& owner) { return owner.rehome; }
    template <typename T> static auto& touched (T& owner) { return owner.touched; }
    template <typename T> static auto& writingAxes (T& owner) { return owner.writingAxes; }
    template <typename T, typename... Args> static decltype (auto) tick (T& owner, Args&&... args)
    {
        return owner.tick (std::forward<Args> (args)...);
    }
};
} // namespace tavo::test
