#pragma once

#include "ui/render/FrameImage.h"

namespace tavo::test
{
// Opens a frame of 200 x 100 component units on `onto` (at its scale) and
// spreads a vertical gradient over it, as the cloud view's sky is spread.
inline void beginOverGradient (tavo::brum::render::FrameImage& frame, juce::Graphics& onto)
{
    frame.begin (onto, 200, 100);
    frame.fillRows ([] (juce::Graphics& g)
    {
        g.setGradientFill (juce::ColourGradient (juce::Colours::black, 0.0f, 0.0f, juce::Colours::lightblue, 0.0f, 100.0f, false));
        g.fillRect (0, 0, 200, 100);
    });
}
} // namespace tavo::test
