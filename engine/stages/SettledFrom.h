#pragma once

// A piece of the block settings that costs powers or exponentials is worked
// out again only when what it comes from changes: while VAIVÉN crosses, a few
// values change at every block and the rest stay.

#include <array>
#include <cstring>

namespace tavo::brum
{
template <int count>
struct SettledFrom
{
    using Inputs = std::array<double, count>;

    // True when the piece must be worked out: `fresh`, or inputs other than
    // the last ones, bit for bit. Remembers the inputs.
    bool changes (const Inputs& now, bool fresh)
    {
        if (! fresh && std::memcmp (now.data(), inputs.data(), sizeof (Inputs)) == 0)
            return false;
        inputs = now;
        return true;
    }

private:
    Inputs inputs {};
};
} // namespace tavo::brum
