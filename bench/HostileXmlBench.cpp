#include "common/SafeXml.h"
#include "tests/support/HostileFiles.h"

#include <benchmark/benchmark.h>

namespace
{
using tavo::test::elementWithAttributes;

// The safe reader on the heaviest hostile shapes the tests feed it (SafeXml
// and SettingsFile hold what comes back, and only bound the time far above
// these figures, against a loop or a quadratic walk): 300,000 attributes on
// one element (0), 400,000 children (1), the most attributes allowed, 1,500
// times over (2), a settings file of 50,000 keys (3).
void readHostileXml (benchmark::State& state)
{
    const auto text = [&]
    {
        switch (state.range (0))
        {
            case 0: return elementWithAttributes (300000);
            case 1: return "<R>" + juce::String::repeatedString ("<VAIVEN/>", 400000) + "</R>";
            case 2: return "<R>" + juce::String::repeatedString (elementWithAttributes (tavo::maxXmlAttributes), 1500) + "</R>";
            default: return "<PROPERTIES>" + juce::String::repeatedString ("<VALUE name=\"k\" val=\"1\"/>", 50000) + "</PROPERTIES>";
        }
    }();

    for (auto _ : state)
        benchmark::DoNotOptimize (tavo::parseXmlSafely (text));
    static const char* const labels[] = { "300,000 attributes", "400,000 children", "attributes at the cap, 1,500 times",
                                          "50,000 settings keys" };
    state.SetLabel (labels[state.range (0)]);
}
} // namespace

BENCHMARK (readHostileXml)->DenseRange (0, 3)->Unit (benchmark::kMillisecond);
