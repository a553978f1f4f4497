#include <juce_events/juce_events.h>
#include <gtest/gtest.h>

// The processor suite needs a message manager: one for the whole run.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
