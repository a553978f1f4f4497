#include "editor/TavoBrumEditor.h"

#include "engine/FactoryPresets.h"

// "<" and ">": the factory preset that many places away, wrapping round.
void TavoBrumEditor::stepPreset (int delta)
{
    const int n = (int) tavo::brum::getFactoryPresets().size();
    proc.loadFactoryPreset (((proc.getCurrentProgram() + delta) % n + n) % n);
    say ("PRESET  |  " + proc.presetName.toUpperCase() + "  |  UNDO BRINGS BACK WHAT YOU HAD");
}

// The HISTORY panel opens beside the others and closes on its key, on Esc or
// on its own request, which comes after the click that asked for it.
void TavoBrumEditor::toggleHistory()
{
    if (historyPanel != nullptr)
    {
        historyPanel.reset();
        historyKey.setToggleState (false, juce::dontSendNotification);
        return;
    }

    historyPanel = std::make_unique<tavo::brum::ui::HistoryPanel> (proc.undoManager);
    historyPanel->onClose = [safe = juce::Component::SafePointer<TavoBrumEditor> (this)]
    {
        juce::MessageManager::callAsync ([safe]
        {
            if (safe != nullptr && safe->historyPanel != nullptr)
                safe->toggleHistory();
        });
    };
    historyPanel->say = [this] (const juce::String& text) { say (text); };
    content.addAndMakeVisible (*historyPanel);
    historyKey.setToggleState (true, juce::dontSendNotification);
    layoutContent();
}
