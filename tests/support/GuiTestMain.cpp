#include "tests/support/XErrors.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

// Processors, pad engines and windows need a message manager: one for the
// whole test run.
int main (int argc, char** argv)
{
    tavo::test::ignoreXErrors();
    juce::ScopedJuceInitialiser_GUI juceRuntime;
    testing::InitGoogleTest (&argc, argv);
    return RUN_ALL_TESTS();
}
