/*
 * Forwards test calls to the private state and methods of TavoBrumEditor, which has to grant this
 * struct friendship for the accessors to compile. Nothing is stored here: a function takes the
 * editor and hands out a reference, pointer or value from it, or runs one of its methods. The
 * module menu functions first fill two lists with collectModule and then pass them on to the
 * builder or the answerer, so a test can hand an item id straight to the answering code.
 * References and pointers into the editor are valid only while that editor lives.
 */
#pragma once

#include "editor/TavoBrumEditor.h"

#include <map>
#include <string>

namespace tavo::test
{
// Reaches the editor's private members for the tests.
struct TavoBrumEditorProbe
{
    using E = TavoBrumEditor;

    static E::Content& content (E& e) { return e.content; }
    static juce::Component& control (E& e, int index) { return e.controlOf (index); }
    static tavo::brum::LookAndFeel& lookAndFeel (E& e) { return e.lookAndFeel; }
    // A mutable reference, as for statusTime and hint: a test can write the text and its time
    // directly, then call clearStaleStatus to see what becomes of them.
    static juce::String& status (E& e) { return e.status; }
    static juce::uint32& statusTime (E& e) { return e.statusTime; }
    static juce::String& hint (E& e) { return e.hint; }
    static bool padLayout (E& e) { return e.padLayout; }
    static int gestureId (E& e) { return e.gestureId; }
    static tavo::brum::EngineView& view (E& e) { return e.view; }
    static const std::array<juce::Rectangle<int>, 8>& moduleAreas (E& e) { return e.moduleAreas; }
    // The return types of these accessors are deduced, so the editor can change its container
    // types without an edit here.
    static const auto& captions (E& e) { return e.captions; }
    static const auto& heardKnobs (E& e) { return e.heardKnobs; }
    static const auto& heardToggles (E& e) { return e.heardToggles; }
    static const auto& heardChoices (E& e) { return e.heardChoices; }
    // Dereferences the editor's pointer, so the settings must exist before a test asks for them.
    static juce::PropertiesFile& settings (E& e) { return *e.settings; }
    static E::ThanksPage& thanksPage (E& e) { return e.thanksPage; }
    // A borrowed pointer, null while the editor holds no panel. The editor keeps ownership, so
    // don't delete it, and fetch it again after anything that may close or rebuild the panel. The
    // same goes for the two docks below.
    static tavo::brum::ui::HistoryPanel* historyPanel (E& e) { return e.historyPanel.get(); }
    static E::RandomDock* randomDock (E& e) { return e.randomDock.get(); }
    static E::RandomDock* resetPanel (E& e) { return e.resetPanel.get(); }
    static auto& openMidiMenu (E& e) { return e.openMidiMenu; }
    static auto& openMidiMenuFor (E& e) { return e.openMidiMenuFor; }
    static void collectModule (E& e, const E::ModuleZone& zone, std::vector<int>& targets, std::vector<int>& onKeys)
    {
        e.collectModule (zone, targets, onKeys);
    }
    // Builds the menu from freshly collected lists, so it reflects the editor's state at this call
    // and not that of an earlier menu.
    static juce::PopupMenu buildModuleMenu (E& e, const E::ModuleZone& zone)
    {
        std::vector<int> targets, onKeys;
        e.collectModule (zone, targets, onKeys);
        return e.buildModuleMenu (zone, targets, onKeys);
    }
    // Collects the lists again instead of taking those of buildModuleMenu. A test that changes the
    // editor between building and answering therefore answers with the lists of the later state.
    static void answerModuleMenu (E& e, const E::ModuleZone& zone, int id)
    {
        std::vector<int> targets, onKeys;
        e.collectModule (zone, targets, onKeys);
        e.answerModuleMenu (zone.title, targets, onKeys, id);
    }
    static juce::PopupMenu buildMidiLinks (E& e) { return e.buildMidiLinks(); }
    static void answerMidiLinks (E& e, int id) { e.answerMidiLinks (id); }
    // Unlike answerModuleMenu, this fixes the lists now and leaves the answer for later. They are
    // locals that end with this call, so the returned function needs its own copies to be called
    // afterwards.
    static std::function<void (int)> moduleMenuAnswerer (E& e, const E::ModuleZone& zone)
    {
        std::vector<int> targets, onKeys;
        e.collectModule (zone, targets, onKeys);
        return e.moduleMenuAnswerer (zone.title, targets, onKeys);
    }
    static std::function<void (int)> midiLinksAnswerer (E& e) { return e.midiLinksAnswerer(); }
    // Gives the owning pointer itself, so a test can check it for null and also reset or replace
    // the panel.
    static std::unique_ptr<E::PadPanel>& padPanel (E& e) { return e.padPanel; }
    static void clearStaleStatus (E& e) { e.clearStaleStatus(); }
    static juce::String cloudCaption (E& e) { return e.cloudView.caption(); }
    static juce::TooltipWindow& tooltipWindow (E& e) { return e.tooltipWindow; }

    // Every child of Content the editor holds as a member, by member name.
    static std::map<std::string, juce::Component*> members (E& e)
    {
        // Kept by hand: a component added to the editor is unknown to the tests until it gets an
        // entry here. The map sorts by name, so iterating it follows neither this order nor the
        // layout, and a repeated name would silently keep just its first entry.
        return {
            { "thanksSpot", &e.thanksSpot }, { "prevKey", &e.prevKey }, { "nextKey", &e.nextKey },
            { "presetKey", &e.presetKey }, { "saveKey", &e.saveKey }, { "midiKey", &e.midiKey },
            { "skinKey", &e.skinKey }, { "randomKey", &e.randomKey }, { "undoKey", &e.undoKey },
            { "redoKey", &e.redoKey }, { "historyKey", &e.historyKey }, { "resetKey", &e.resetKey },
            { "padKey", &e.padKey }, { "cloudView", &e.cloudView }, { "keepKey", &e.keepKey },
            { "vaivenStrip", &e.vaivenStrip },
            { "spaceTypeBox", &e.spaceTypeBox }, { "preSyncBox", &e.preSyncBox },
            { "preDelayKnob", &e.preDelayKnob }, { "sizeKnob", &e.sizeKnob }, { "decayKnob", &e.decayKnob },
            { "diffusionKnob", &e.diffusionKnob }, { "coldKnob", &e.coldKnob }, { "groundKnob", &e.groundKnob },
            { "freezeSwitch", &e.freezeSwitch }, { "windOnSwitch", &e.windOnSwitch },
            { "windRateKnob", &e.windRateKnob }, { "windDepthKnob", &e.windDepthKnob }, { "driftKnob", &e.driftKnob },
            { "lightOnSwitch", &e.lightOnSwitch }, { "lightPitchBox", &e.lightPitchBox },
            { "lightAmountKnob", &e.lightAmountKnob }, { "lightToneKnob", &e.lightToneKnob },
            { "rainOnSwitch", &e.rainOnSwitch }, { "rainPitchBox", &e.rainPitchBox },
            { "rainDensityKnob", &e.rainDensityKnob }, { "rainSizeKnob", &e.rainSizeKnob },
            { "rainSpreadKnob", &e.rainSpreadKnob }, { "stormOnSwitch", &e.stormOnSwitch },
            { "driveKnob", &e.driveKnob }, { "thunderKnob", &e.thunderKnob }, { "shapeOnSwitch", &e.shapeOnSwitch },
            { "bloomKnob", &e.bloomKnob }, { "duckKnob", &e.duckKnob }, { "gateOnSwitch", &e.gateOnSwitch },
            { "gateLengthBox", &e.gateLengthBox }, { "tempoKnob", &e.tempoKnob }, { "mixKnob", &e.mixKnob },
            { "dryOnSwitch", &e.dryOnSwitch }, { "mixLockSwitch", &e.mixLockSwitch }, { "earlyFader", &e.earlyFader },
            { "cloudLevelFader", &e.cloudLevelFader }, { "rainLevelFader", &e.rainLevelFader },
            { "thunderLevelFader", &e.thunderLevelFader }, { "lowCutKnob", &e.lowCutKnob },
            { "highCutKnob", &e.highCutKnob }, { "widthKnob", &e.widthKnob }, { "outputKnob", &e.outputKnob },
            { "vaivenOnSwitch", &e.vaivenOnSwitch }, { "vaivenRouteBox", &e.vaivenRouteBox },
            { "vaivenCrossingBox", &e.vaivenCrossingBox }, { "vaivenTideSwitch", &e.vaivenTideSwitch },
            { "vaivenTideRateBox", &e.vaivenTideRateBox }, { "vaivenTideShapeBox", &e.vaivenTideShapeBox },
            { "vaivenPadSwitch", &e.vaivenPadSwitch }, { "vaivenPadXKnob", &e.vaivenPadXKnob },
            { "vaivenPadYKnob", &e.vaivenPadYKnob }, { "vaivenPosKnob", &e.vaivenPosKnob },
        };
    }
};
} // namespace tavo::test
