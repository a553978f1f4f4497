#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace tavo::brum::ui
{
// A key that draws a 14 x 14 vector icon instead of its text: 0 dice (RANDOM),
// 1 undo, 2 redo, 3 clock (HISTORY), 4 knob at its start (RESET), 5 socket
// (MIDI), 7 pad with crosshair (WXYZ). Any other kind draws the lit wash alone.
// Its lit state is its toggle state, set by whoever opens what it stands for.
class IconKey : public juce::Button
{
public:
    IconKey (const juce::String& name, int kind);
    ~IconKey() override;

    void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    const int kind;

    // The icon of a kind in the current colour, in the 14 x 14 box at origin.
    static void drawIcon (juce::Graphics&, int kind, juce::Point<float> origin);

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (IconKey)
};
} // namespace tavo::brum::ui
