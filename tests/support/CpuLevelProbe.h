#pragma once

#include "ui/render/CpuLevel.h"

#include <string_view>

namespace tavo::test
{
// Sets the CPU level the window's kernels run at, for a test that compares
// the builds or runs the pixel tests once per level the machine has.
struct CpuLevelProbe
{
    using Cpu = brum::render::Cpu;

    static void set (Cpu level) noexcept { brum::render::CpuLevel::set (level); }

    // The level named as nameOf names it; false when no level has that name.
    static bool parse (const char* name, Cpu& level) noexcept;

    // Every level up to the machine's, lowest first.
    template <typename Each>
    static void forEachLevel (Each&& each)
    {
        const auto top = brum::render::CpuLevel::ofMachine();
        for (int l = 0; l <= static_cast<int> (top); ++l)
            each (static_cast<Cpu> (l));
    }

    // A level set for one scope, the one before it back after.
    class Scoped
    {
    public:
        explicit Scoped (Cpu level) noexcept : before (brum::render::CpuLevel::current()) { set (level); }
        ~Scoped() { set (before); }
        Scoped (const Scoped&) = delete;
        Scoped& operator= (const Scoped&) = delete;

    private:
        Cpu before;
    };
};

inline bool CpuLevelProbe::parse (const char* name, Cpu& level) noexcept
{
    for (int l = 0; l <= static_cast<int> (Cpu::avx2fma); ++l)
        if (std::string_view (name) == brum::render::nameOf (static_cast<Cpu> (l)))
        {
            level = static_cast<Cpu> (l);
            return true;
        }
    return false;
}
} // namespace tavo::test
