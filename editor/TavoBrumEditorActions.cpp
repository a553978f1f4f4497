#include "editor/TavoBrumEditor.h"

#include "engine/FactoryPresets.h"

// "<" and ">": the factory preset that many places away, wrapping round.
void TavoBrumEditor::stepPreset (int delta)
{
    const int n = (int) tavo::brum::getFactoryPresets().size();
    proc.loadFactoryPreset (((proc.getCurrentProgram() + delta) % n + n) % n);
    say ("PRESET  |  " + proc.presetName.toUpperCase() + "  |  UNDO BRINGS BACK WHAT YOU HAD");
}

// Not built yet: the preset, MIDI, skin and size menus, SAVE, KEEP, the
// RANDOM, RESET and HISTORY panels, the pad window, the MIDI-learn menu of a
// control and the module menus. Their keys and clicks are wired; they do
// nothing until those pieces land.
void TavoBrumEditor::showPresetMenu() {}
void TavoBrumEditor::savePreset() {}
void TavoBrumEditor::showMidiLinks() {}
void TavoBrumEditor::showViewMenu() {}
void TavoBrumEditor::toggleRandomDock() {}
void TavoBrumEditor::toggleResetPanel() {}
void TavoBrumEditor::toggleHistory() {}
void TavoBrumEditor::togglePad() {}
void TavoBrumEditor::keepBlend() {}
void TavoBrumEditor::showMidiMenu (int, juce::Component&) {}
void TavoBrumEditor::showModuleMenu (int) {}
