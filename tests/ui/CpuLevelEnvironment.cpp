#include "tests/support/CpuLevelProbe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <string>

// The window's pixel tests run once per CPU level (tests/CMakeLists.txt
// registers them with --cpu-level=<level>, which the test main hands on as
// TAVO_CPU_LEVEL): the named level is set before the first test, and on a
// processor that lacks it every test is skipped. TAVO_CPU_LEVEL_TOP=<level>
// takes the processor for one that reaches no higher, so that the skip can be
// tried on any machine (tests/cli/cpu_level_skips.sh).
namespace
{
using tavo::brum::render::Cpu;
using tavo::brum::render::CpuLevel;
using tavo::test::CpuLevelProbe;

// Skips every test as it starts. A skip in the environment itself would run
// no test and report them all passed, which CTest cannot tell from a run.
class SkipEveryTest : public testing::EmptyTestEventListener
{
public:
    explicit SkipEveryTest (std::string whyIn) : why (std::move (whyIn)) {}
    void OnTestStart (const testing::TestInfo&) override { GTEST_SKIP() << why; }

private:
    std::string why;
};

// The highest level this processor runs, or the one TAVO_CPU_LEVEL_TOP names.
Cpu machineLevel()
{
    const auto machine = CpuLevel::ofMachine();
    Cpu top {};
    const char* name = std::getenv ("TAVO_CPU_LEVEL_TOP");
    return name != nullptr && CpuLevelProbe::parse (name, top) && top < machine ? top : machine;
}

class LevelFromEnvironment : public testing::Environment
{
public:
    void SetUp() override
    {
        const char* name = std::getenv ("TAVO_CPU_LEVEL");
        if (name == nullptr || *name == '\0')
        {
            std::cout << "[ LEVEL    ] the window's kernels at " << nameOf (CpuLevel::current()) << ", the machine's\n";
            return;
        }
        Cpu level {};
        if (! CpuLevelProbe::parse (name, level))
            FAIL() << "TAVO_CPU_LEVEL names no level: " << name;
        if (level > machineLevel())
        {
            testing::UnitTest::GetInstance()->listeners().Append (
                new SkipEveryTest (std::string ("this processor cannot run the ") + name + " level"));
            return;
        }
        CpuLevelProbe::set (level);
        std::cout << "[ LEVEL    ] the window's kernels at " << nameOf (level) << "\n";
    }
};

[[maybe_unused]] const auto* const registered = testing::AddGlobalTestEnvironment (new LevelFromEnvironment);
} // namespace
