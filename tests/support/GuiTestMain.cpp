#include "tests/support/XErrors.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

// Processors, pad engines and windows need a message manager: one for the
// whole test run.
int main (int argc, char** argv)
{
    tavo::test::ignoreXErrors();
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    testing::InitGoogleTest (&argc, argv);
    // --cpu-level=<level>: the CPU level the window's kernels run at, read by
    // the window's suite as TAVO_CPU_LEVEL (tests/CMakeLists.txt).
    constexpr const char* levelFlag = "--cpu-level=";
    for (int i = 1; i < argc; ++i)
        if (std::strncmp (argv[i], levelFlag, std::strlen (levelFlag)) == 0)
            setenv ("TAVO_CPU_LEVEL", argv[i] + std::strlen (levelFlag), 1);
    return RUN_ALL_TESTS();
}
