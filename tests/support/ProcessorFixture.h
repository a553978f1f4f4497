#pragma once

#include "processor/TavoBrumProcessor.h"

#include <gtest/gtest.h>

#include <memory>

namespace tavo::test
{
// A processor built as the standalone application builds it (wrapper type
// Standalone, so TEMPO sets the pace), with stereo buses.
std::unique_ptr<TavoBrumProcessor> makeStandaloneProcessor();

// Sets a parameter as a hand on a control does: inside a change gesture, on
// the message thread. The undo history records such changes and the
// program's own; a bare write is motion (automation, a controller).
inline void setByHand (juce::AudioProcessorParameter& parameter, float normalised)
{
    parameter.beginChangeGesture();
    parameter.setValueNotifyingHost (normalised);
    parameter.endChangeGesture();
}

// A standalone processor prepared as the application's audio player prepares
// it, with a buffer of one block. HOME is a temporary folder under ctest.
class ProcessorFixture : public ::testing::Test
{
protected:
    static constexpr double sampleRate = 48000.0;
    static constexpr int blockSize = 512;

    void SetUp() override;
    void TearDown() override;

    // One block of the buffer through the processor, with the given MIDI.
    void runBlock (juce::MidiBuffer& midi);
    void runBlock();

    // Sets parameter `index` of the table to a plain value, as the host would.
    void setPlain (int index, float plainValue);
    // The same, as a hand on the control makes it (see setByHand).
    void setPlainByHand (int index, float plainValue)
    {
        auto& parameter = *processor->params[(size_t) index];
        setByHand (parameter, parameter.convertTo0to1 (plainValue));
    }

    std::unique_ptr<TavoBrumProcessor> processor;
    juce::AudioBuffer<float> buffer { 2, blockSize };
};
} // namespace tavo::test
