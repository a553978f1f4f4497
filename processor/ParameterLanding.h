#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace tavo::brum
{
// The parameter tree stores a parameter's plain value; writing it back goes
// through the normalised form, and on a skewed range that round trip can end
// one float step away. The tree's next flush then finds the two differing and
// records a new undo action, which drops the redo. Whenever the tree hands a
// value back (undo, redo, a restored state), the parameter is set so that it
// reads back exactly that value, or, where no normalised value reaches it,
// the tree takes the parameter's value without recording it.
class ParameterLanding : private juce::AudioProcessorValueTreeState::Listener
{
public:
    // `history` is the undo manager whose undo and redo hand values back.
    ParameterLanding (juce::AudioProcessorValueTreeState& tree, juce::UndoManager& history);
    ~ParameterLanding() override;

    // Sets `parameter` so that its plain value, as the tree reads it, is
    // exactly `plain`; false (and nothing set) when no normalised value does.
    static bool landExactly (juce::RangedAudioParameter& parameter, float plain);

    // Lands the parameter of `id` on the tree's value, or writes its value into the tree.
    void settle (const juce::String& id);

private:
    void parameterChanged (const juce::String& id, float newValue) override;

    juce::AudioProcessorValueTreeState& apvts;
    juce::UndoManager& history;

    JUCE_DECLARE_NON_COPYABLE (ParameterLanding)
};
} // namespace tavo::brum
