#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace tavo::test
{
struct HistoryPanelProbe;
}

namespace tavo::brum::ui
{
// The HISTORY panel: lists the undo steps of the processor's undo manager and
// jumps to any of them.
//
// Every undo step of the program is named by the panel's static scheme: a
// label for people, the unit separator (U+001F) and the wall-clock time in
// milliseconds, so two steps with one label stay distinct. The two statics are
// compiled on their own (no window code) so the processor can use them; the
// panel's window side is compiled with the other views.
class HistoryPanel : public juce::Component,
                     public juce::ListBoxModel,
                     public juce::Timer
{
public:
    // Shows the steps of this undo manager, which must outlive the panel.
    explicit HistoryPanel (juce::UndoManager&);
    ~HistoryPanel() override;

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    // Rows: the redoable steps (furthest first), the undoable ones (newest
    // first; the first of them is where the sound is now), then "OPENED".
    int getNumRows() override;
    void paintListBoxItem (int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemClicked (int row, const juce::MouseEvent&) override;

    void timerCallback() override;

    // Reads the step names again; touches the list only when they changed.
    void reload();

    // The separator between a step's label and its time stamp.
    static constexpr juce::juce_wchar separator = 0x1f;

    // label + U+001F + juce::Time::currentTimeMillis() in decimal.
    // The label is taken as it is.
    static juce::String name (const juce::String& label);

    // The text before the first U+001F (the whole text when there is none),
    // or "CHANGE" when that text is empty.
    static juce::String labelOf (const juce::String& stepName);

    // Asked to close the panel (CLOSE, Esc); set by the host.
    std::function<void()> onClose;
    // Posts a status-line text; set by the host.
    std::function<void (const juce::String&)> say;

private:
    friend struct tavo::test::HistoryPanelProbe;

    juce::UndoManager& undoManager;
    juce::ListBox list;
    juce::TextButton closeKey;
    juce::StringArray undoNames; // newest first
    juce::StringArray redoNames; // the next redo first

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HistoryPanel)
};
} // namespace tavo::brum::ui
