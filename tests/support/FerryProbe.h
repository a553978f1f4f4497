#pragma once

#include "processor/Ferry.h"

#include <utility>

namespace tavo::test
{
// Reaches the private state of tavo::vaiven::Ferry for tests; each accessor keeps the
// constness of the object it is given.
struct FerryProbe
{
    template <typename T> static auto& engineCorner (T& owner) { return owner.engineCorner; }
    template <typename T> static auto& lock (T& owner) { return owner.lock; }
    template <typename T> static auto& pad (T& owner) { return owner.pad; }
    template <typename T> static auto& position (T& owner) { return owner.position; }
};
} // namespace tavo::test
