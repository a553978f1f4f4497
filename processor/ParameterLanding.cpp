#include "processor/ParameterLanding.h"

#include <cmath>

namespace tavo::brum
{
namespace
{
const juce::Identifier idKey { "id" };
const juce::Identifier valueKey { "value" };

// Normalised values tried on each side of the plain value's own: enough for
// every row of the table, where a float step of the plain value can span
// several steps of the normalised one.
constexpr int searchSteps = 24;

// The plain value the tree reads after the parameter is set to `normalised`:
// the parameter keeps the plain form of what it is given, and the tree reads
// the plain form of what the parameter then reports.
float plainAfter (const juce::RangedAudioParameter& p, float normalised)
{
    return p.convertFrom0to1 (p.convertTo0to1 (p.convertFrom0to1 (normalised)));
}
} // namespace

ParameterLanding::ParameterLanding (juce::AudioProcessorValueTreeState& tree, juce::UndoManager& undoManager)
    : apvts (tree), history (undoManager)
{
    for (auto* p : apvts.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            apvts.addParameterListener (ranged->getParameterID(), this);
}

ParameterLanding::~ParameterLanding()
{
    for (auto* p : apvts.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p))
            apvts.removeParameterListener (ranged->getParameterID(), this);
}

bool ParameterLanding::landExactly (juce::RangedAudioParameter& parameter, float plain)
{
    if (! std::isfinite (plain))
        return false;

    const float start = parameter.convertTo0to1 (plain);
    float below = start, above = start;
    for (int step = 0; step <= searchSteps; ++step)
    {
        for (const float candidate : { above, below })
        {
            if (plainAfter (parameter, candidate) == plain)
            {
                parameter.setValueNotifyingHost (candidate);
                return true;
            }
        }
        below = std::nextafter (below, -1.0f);
        above = std::nextafter (above, 2.0f);
    }
    return false;
}

void ParameterLanding::settle (const juce::String& id)
{
    auto* parameter = apvts.getParameter (id);
    auto* raw = apvts.getRawParameterValue (id);
    auto node = apvts.state.getChildWithProperty (idKey, id);
    if (parameter == nullptr || raw == nullptr || ! node.hasProperty (valueKey))
        return;

    float wanted = node[valueKey];
    if (! std::isfinite (wanted))
    {
        // A host's NaN that a step recorded as its start: written back, it
        // would never equal itself, and the tree would set the parameter and
        // hand it back here without end. The row's default stands in, as it
        // does in a saved state.
        wanted = parameter->convertFrom0to1 (parameter->getDefaultValue());
        node.setProperty (valueKey, wanted, nullptr);
    }
    if (raw->load() == wanted || landExactly (*parameter, wanted))
        return;
    node.setProperty (valueKey, raw->load(), nullptr);
}

void ParameterLanding::parameterChanged (const juce::String& id, float)
{
    // Only the tree's own hand-back matters here: undo and redo run on the
    // message thread, and so does this test. Any other thread (the audio
    // thread's MIDI, a host's automation) returns at once.
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;
    if (! history.isPerformingUndoRedo())
        return;
    settle (id);
}
} // namespace tavo::brum
