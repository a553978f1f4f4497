#include "tests/support/ProcessorLevelProbe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

// The window's pixel tests run once per processor level (tests/CMakeLists.txt
// registers them with --render-level=<level>, which the test main hands on as
// TAVO_RENDER_LEVEL): the named level is set before the first test, and a
// level this processor cannot run skips them all.
namespace
{
using tavo::brum::ui::render::Level;
using tavo::brum::ui::render::ProcessorLevel;
using tavo::test::ProcessorLevelProbe;

class LevelFromEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        const char* name = std::getenv ("TAVO_RENDER_LEVEL");
        if (name == nullptr || *name == '\0')
        {
            std::cout << "[ LEVEL    ] the window's kernels at " << nameOf (ProcessorLevel::current()) << ", the machine's\n";
            return;
        }
        Level level {};
        if (! ProcessorLevelProbe::parse (name, level))
            FAIL() << "TAVO_RENDER_LEVEL names no level: " << name;
        if (level > ProcessorLevel::ofMachine())
            GTEST_SKIP() << "this processor cannot run the " << name << " level";
        ProcessorLevelProbe::set (level);
        std::cout << "[ LEVEL    ] the window's kernels at " << nameOf (level) << "\n";
    }
};

[[maybe_unused]] const auto* const registered = testing::AddGlobalTestEnvironment (new LevelFromEnvironment);
} // namespace
