/*
 * Keeps a count of open gestures per parameter, so that nested begins and ends reach the host as
 * one pair.
 */
#include "pad/GestureLedger.h"

namespace tavo::pad
{
void GestureLedger::begin (juce::AudioProcessorParameter& parameter)
{
    // Two nested pairs run the depth 0, 1, 2, 1, 0.
    if (depthOf (parameter)++ == 0)
        parameter.beginChangeGesture();
}

void GestureLedger::end (juce::AudioProcessorParameter& parameter)
{
    auto& depth = depthOf (parameter);
    if (depth == 0)
        return;
    if (--depth == 0)
        parameter.endChangeGesture();
}

int GestureLedger::depth (const juce::AudioProcessorParameter& parameter) const
{
    const auto index = (size_t) juce::jmax (0, parameter.getParameterIndex());
    return index < depths.size() ? depths[index] : 0;
}

int& GestureLedger::depthOf (const juce::AudioProcessorParameter& parameter)
{
    // The clamp keeps a negative index from wrapping to a huge size_t.
    const auto index = (size_t) juce::jmax (0, parameter.getParameterIndex());
    if (index >= depths.size())
        depths.resize (index + 1, 0);
    return depths[index];
}
} // namespace tavo::pad
