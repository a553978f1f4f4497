/*
 * Builds standalone processors and drives one through a test's life. SetUp prepares the processor,
 * the run methods pass the shared buffer through it in place, and TearDown releases it.
 */
#include "tests/support/ProcessorFixture.h"

namespace tavo::test
{
std::unique_ptr<TavoBrumProcessor> makeStandaloneProcessor()
{
    // The type is read while the constructor runs, so it is set just before and put back after, or
    // later processors would also count as standalone.
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    auto processor = std::make_unique<TavoBrumProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

void ProcessorFixture::SetUp()
{
    processor = makeStandaloneProcessor();
    processor->setPlayConfigDetails (2, 2, sampleRate, blockSize);
    processor->prepareToPlay (sampleRate, blockSize);
    buffer.clear();
}

void ProcessorFixture::TearDown()
{
    // TearDown also runs after a SetUp that failed, when there may be no processor.
    if (processor != nullptr)
        processor->releaseResources();
    processor.reset();
}

void ProcessorFixture::runBlock (juce::MidiBuffer& midi)
{
    processor->processBlock (buffer, midi);
}

void ProcessorFixture::runBlock()
{
    juce::MidiBuffer midi;
    runBlock (midi);
}

void ProcessorFixture::setPlain (int index, float plainValue)
{
    auto* parameter = processor->params[(size_t) index];
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plainValue));
}
} // namespace tavo::test
