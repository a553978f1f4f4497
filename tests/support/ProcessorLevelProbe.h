#pragma once

#include "ui/render/ProcessorLevel.h"

#include <string_view>

namespace tavo::test
{
// Sets the level the window's kernels run at, for a test that compares the
// builds or runs the pixel tests once per level the machine has.
struct ProcessorLevelProbe
{
    using Level = brum::ui::render::Level;

    static void set (Level level) noexcept { brum::ui::render::ProcessorLevel::set (level); }

    // The level named as nameOf names it; false when no level has that name.
    static bool parse (const char* name, Level& level) noexcept;

    // Every level up to the machine's, lowest first.
    template <typename Each>
    static void forEachLevel (Each&& each)
    {
        const auto top = brum::ui::render::ProcessorLevel::ofMachine();
        for (int l = 0; l <= static_cast<int> (top); ++l)
            each (static_cast<Level> (l));
    }

    // A level set for one scope, the one before it back after.
    class Scoped
    {
    public:
        explicit Scoped (Level level) noexcept : before (brum::ui::render::ProcessorLevel::current()) { set (level); }
        ~Scoped() { set (before); }
        Scoped (const Scoped&) = delete;
        Scoped& operator= (const Scoped&) = delete;

    private:
        Level before;
    };
};

inline bool ProcessorLevelProbe::parse (const char* name, Level& level) noexcept
{
    for (int l = 0; l <= static_cast<int> (Level::avx2fma); ++l)
        if (std::string_view (name) == brum::ui::render::nameOf (static_cast<Level> (l)))
        {
            level = static_cast<Level> (l);
            return true;
        }
    return false;
}
} // namespace tavo::test
