/*
 * Gives the pad tests a real engine on a small processor, driven by a manual clock instead of a
 * timer, and a listener that records what the host would see. A test sets pad properties or moves
 * axes, calls tick() to let the engine act, then reads the parameter values and the counts.
 */
#pragma once

#include "pad/Engine.h"
#include "tests/support/ManualClock.h"
#include "tests/support/ParamTreeProcessor.h"
#include "tests/support/PadEngineProbe.h"

#include <gtest/gtest.h>

#include <map>

using tavo::test::PadEngineProbe;

namespace tavo::test
{
// Counts, per processor parameter index, the values written and the change
// gestures begun and ended.
class ParameterWatch : private juce::AudioProcessorParameter::Listener
{
public:
    explicit ParameterWatch (juce::AudioProcessor& processor) : parameters (processor.getParameters())
    {
        for (auto* p : parameters)
            p->addListener (this);
    }
    // The parameters must still exist here, so declare a watch after the rig or processor it
    // listens to.
    ~ParameterWatch() override
    {
        for (auto* p : parameters)
            p->removeListener (this);
    }

    struct Counts { int writes = 0, begun = 0, ended = 0; };
    // Looks up without inserting, so an index that was never touched answers zeros and leaves the
    // map alone.
    Counts of (int index) const { auto it = counts.find (index); return it == counts.end() ? Counts {} : it->second; }
    int openGestures() const
    {
        int open = 0;
        for (const auto& [index, c] : counts)
            open += c.begun - c.ended;
        return open;
    }
    // Use this between gestures: the end of one begun before the clearing counts as -1 in
    // openGestures().
    void clear() { counts.clear(); }

private:
    void parameterValueChanged (int index, float) override { ++counts[index].writes; }
    void parameterGestureChanged (int index, bool starting) override
    {
        ++(starting ? counts[index].begun : counts[index].ended);
    }

    juce::Array<juce::AudioProcessorParameter*> parameters;
    std::map<int, Counts> counts;
};

// A template that sets up a fresh pad in these tests.
inline pad::Template firstTemplate()
{
    pad::Template t;
    t.name = "FIRST";
    // Parameter identifiers for the axes in the order X, Y, Z, W.
    t.t = { "size", "decay", "cold", "mix" };
    return t;
}

// The processor's parameter tree with a pad engine on it, ticked by hand.
struct PadRig
{
    explicit PadRig (std::vector<pad::Template> templates = { firstTemplate() },
                     juce::File templatesFile = {})
    {
        pad::Engine::Setup setup;
        setup.targets = processor.padTargets();
        setup.templates = std::move (templates);
        setup.templatesFile = templatesFile;
        setup.allowRandom = true;
        engine = std::make_unique<pad::Engine> (processor.apvts, std::move (setup));
        engine->stopTimer();   // ticked by hand, at clock times
    }

    juce::RangedAudioParameter& param (int index) { return *processor.params[(size_t) index]; }
    juce::RangedAudioParameter& axis (int axisIndex) { return *engine->axes[(size_t) axisIndex]; }
    float value (int index) { return param (index).getValue(); }

    // The clock advances first, so the engine sees the time after the step. The default of 16 ms
    // is about one frame at 60 Hz.
    void tick (double afterMs = 16.0) { PadEngineProbe::tick (*engine, clock.advance (afterMs)); }
    void moveAxis (int axisIndex, float normalised) { axis (axisIndex).setValueNotifyingHost (normalised); }
    // Written without the undo manager, so preparing a test adds no undo step.
    void setPad (const juce::String& key, const juce::var& v) { engine->padTree().setProperty (key, v, nullptr); }

    // Declared before the engine, which works on this processor's tree and so has to be destroyed
    // first.
    ParamTreeProcessor processor;
    ManualClock clock;
    std::unique_ptr<pad::Engine> engine;
};
} // namespace tavo::test
