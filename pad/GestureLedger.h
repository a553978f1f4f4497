#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace tavo::pad
{
// One change gesture per parameter at a time, whoever writes it. The pad
// holds a gesture on its targets for as long as a touch lasts, while a preset
// load or a blend writes the same parameters inside gestures of their own: a
// begin inside an open gesture is only counted, and only the end that closes
// the last one reaches the host. An end with nothing open is dropped.
// Message thread only.
class GestureLedger
{
public:
    void begin (juce::AudioProcessorParameter& parameter);
    void end (juce::AudioProcessorParameter& parameter);

    // The gestures open on the parameter, counted.
    int depth (const juce::AudioProcessorParameter& parameter) const;

    // Raised around writes that no hand makes (DRIVE, a learned controller's
    // action): the undo history lets them pass without a trace, even inside
    // a gesture that a touch holds open.
    class Motion
    {
    public:
        explicit Motion (GestureLedger& ledger) : owner (ledger) { ++owner.motionDepth; }
        ~Motion() { --owner.motionDepth; }

    private:
        GestureLedger& owner;
        JUCE_DECLARE_NON_COPYABLE (Motion)
    };

    bool inMotion() const { return motionDepth > 0; }

private:
    int& depthOf (const juce::AudioProcessorParameter& parameter);

    std::vector<int> depths; // by the parameter's index in its processor
    int motionDepth = 0;
};
} // namespace tavo::pad
