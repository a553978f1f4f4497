#pragma once

#include "common/window/KeyNames.h"
#include "editor/WindowSight.h"
#include "engine/EngineView.h"
#include "engine/ParamTable.h"
#include "pad/window/Panel.h"
#include "processor/TavoBrumProcessor.h"
#include "ui/cloud/CloudView.h"
#include "ui/dock/RandomDock.h"
#include "ui/look/Legible.h"
#include "ui/look/LookAndFeel.h"
#include "ui/look/Palette.h"
#include "ui/stepnames/HistoryPanel.h"
#include "ui/thanks/NameSpot.h"
#include "ui/thanks/Page.h"
#include "ui/vaiven/VaivenStrip.h"
#include "ui/widgets/BubbleClearOfTip.h"
#include "ui/widgets/FocusAfterModal.h"
#include "ui/widgets/GestureHost.h"
#include "ui/widgets/IconKey.h"
#include "ui/widgets/Learnable.h"
#include "ui/widgets/SkinButton.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <functional>
#include <optional>
#include <memory>
#include <utility>
#include <variant>
#include <vector>

namespace tavo::test
{
struct TavoBrumEditorProbe;
}

// The plug-in's window: every control laid out on a fixed 1000 x 744 canvas
// that is scaled as a whole. Its operations are split by concern over
// TavoBrumEditor<Concern>.cpp files: construction and settings (here),
// Roster, Controls, Layout, Paint, Status, Gestures and Timer.
class TavoBrumEditor : public juce::AudioProcessorEditor,
                       public juce::Timer,
                       public tavo::brum::ui::GestureHost
{
public:
    // openPorts opens the standalone shell's audio and MIDI device settings;
    // the application hands it over, a plug-in host and the tests have none.
    explicit TavoBrumEditor (TavoBrumProcessor& owner, std::function<void()> openPorts = {});
    ~TavoBrumEditor() override;

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void gestureStarting (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;
    bool keyPressed (const juce::KeyPress& key) override;
    void resized() override;
    void timerCallback() override;

    // The design canvas; always 1000 x 744, shown through a scale transform.
    class Content : public juce::Component
    {
    public:
        explicit Content (TavoBrumEditor& owner) : editor (owner) {}
        ~Content() override;
        void paint (juce::Graphics& g) override;
        void resized() override;

        TavoBrumEditor& editor;
    };

    static constexpr int kDesignWidth = 1000;
    static constexpr int kDesignHeight = 744;
    static constexpr float kMinScale = 0.7f;
    static constexpr float kMaxScale = 1.75f;
    static constexpr int kTickMs = 33;

    // Places every child of Content on the canvas (TavoBrumEditorLayout.cpp).
    void layoutContent();
    // Shows one line of text in the status strip.
    void say (const juce::String& text);
    // A report from the processor or the shell. One that comes while the
    // line still shows the window's report on its own settings file, before
    // the first tick, is added to it instead of hiding it, so both settings
    // files refused at start are both told; fields already there are not
    // repeated.
    void sayFromOutside (const juce::String& text);
    // Names the current gesture's undo step after what changed since it began.
    void nameGesture();

    // Keys' actions; the panels and menus they open belong to later work.
    void stepPreset (int delta);
    void showPresetMenu();
    void savePreset();
    void showMidiLinks();
    void showViewMenu();
    void toggleRandomDock();
    void toggleResetPanel();
    void toggleHistory();
    void togglePad();
    void keepBlend();

    // The RANDOM panel's handlers (TavoBrumEditorRandom.cpp): amounts are fractions.
    void randomRoll (const juce::StringArray& parts, float amount);
    void randomAmountStart();
    void randomAmountLive (float amount);
    void randomAmountEnd (float amount);
    void randomOriginal();
    // The RESET panel's action (TavoBrumEditorPanels.cpp); the amount is unused.
    void resetParts (const juce::StringArray& parts, float amount);

    // The preset menu (TavoBrumEditorPresets.cpp): built over the user files
    // found when it opens; id 1000 + k always means entry k of that list.
    static juce::Array<juce::File> findUserPresets();
    juce::PopupMenu buildPresetMenu (const juce::Array<juce::File>& userFiles) const;
    void answerPresetMenu (int id, const juce::Array<juce::File>& userFiles);
    void loadUserPreset (const juce::File& file);
    // SAVE: the file the dialog suggests, and what happens with the chosen
    // one, or with the words typed in the dialog's folder: a file that exists
    // is replaced only when the window's question is answered REPLACE.
    juce::File suggestedPresetFile() const;
    void finishSave (const juce::File& chosen);
    void finishSave (const juce::File& folder, const juce::String& typed);
    void writePresetFile (const juce::File& file, const juce::String& name);

    // The skin and size menu (TavoBrumEditorView.cpp).
    static constexpr std::array<float, 7> kSizeSteps { 0.7f, 0.85f, 1.0f, 1.15f, 1.3f, 1.5f, 1.75f };
    juce::PopupMenu buildViewMenu() const;
    void answerViewMenu (int id);
    void applySkin (tavo::brum::Skin skin);
    // Once the standalone shell's window holds the editor: a size or a place
    // stored on another screen is fitted to this one, as the SIZE menu fits a
    // choice, and said; the stored "scale" is left as it was.
    void fitToScreen();

    // Where a window of a chosen scale goes on its display's user area: where
    // it is when it fits there, else moved until it fits; when even that
    // cannot hold it, the largest scale that fits (never below kMinScale),
    // placed the same way. `window` is the whole window on the screen and
    // `frame` what it adds around the editor.
    struct WindowFit
    {
        float scale;
        juce::Rectangle<int> window;
    };
    static WindowFit fitWindow (float scale, juce::Rectangle<int> window, juce::BorderSize<int> frame,
                                juce::Rectangle<int> userArea);

    // The stored window scale, read from the settings: clamped to the
    // allowed range, and 1 when it is not a number.
    static float storedScale (double stored);
    // The settings file's options ("~/.config/Quillmoor/TAVO BRUM.settings").
    static juce::PropertiesFile::Options settingsOptions();
    // The settings file, checked before it is read.
    std::unique_ptr<juce::PropertiesFile> openSettings();

    // The window components the editor hosts, by the names it uses.
    using CloudView = tavo::brum::ui::CloudView;
    using RandomDock = tavo::brum::ui::RandomDock;
    // The pad window, whose press moves the dot at once: the step opens first.
    struct PadPanel : tavo::pad::Panel
    {
        using tavo::pad::Panel::Panel;
        void mouseDown (const juce::MouseEvent& e) override;
        void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    };
    using VaivenStrip = tavo::brum::ui::VaivenStrip;
    using NameSpot = tavo::thanks::NameSpot;
    using ThanksPage = tavo::thanks::Page;

private:
    friend struct tavo::test::TavoBrumEditorProbe;

    using Slider = tavo::brum::ui::Learnable<juce::Slider>;
    using Switch = tavo::brum::ui::Learnable<juce::TextButton>;
    using Key = tavo::brum::ui::Learnable<tavo::brum::ui::IconKey>;
    using Box = tavo::brum::ui::Learnable<juce::ComboBox>;

    // Control factories (TavoBrumEditorControls.cpp).
    void choice (Box& box, int index, const juce::String& tooltip);
    void knob (Slider& slider, int index, const juce::String& caption, const juce::String& tooltip,
               const juce::String& side);
    void toggle (Switch& button, int index, const juce::String& tooltip, const juce::String& style);
    void fader (Slider& slider, int index, const juce::String& caption, const juce::String& tooltip);

    // One parameter control as the roster lists it (TavoBrumEditorRoster.cpp).
    enum class Factory { Choice, Knob, Toggle, Fader };
    using Member = std::variant<Box TavoBrumEditor::*, Slider TavoBrumEditor::*,
                                Switch TavoBrumEditor::*>;
    struct RosterRow
    {
        int index;
        Member member;
        Factory factory;
        const char* text;     // caption of a knob or fader, text of a switch (UTF-8)
        const char* property; // "side" of a knob, "style" of a switch
        const char* tooltip;  // UTF-8
    };
    static const std::vector<RosterRow>& roster();
    void buildKeys();
    void buildControls();
    // The control of parameter `index` (0 .. 51).
    juce::Component& controlOf (int index);

    // The status line's clearing rule, run last on every tick.
    void clearStaleStatus();
    // The timer's parts: the hint line's text and the heard ghosts.
    juce::String hintText() const;
    void showHeard();
    // Whether any of the window can be seen: the editor showing, its window
    // neither minimised nor unmapped. The tick paints nothing otherwise.
    bool canBeSeen();
    // Stops or starts the tooltip window's listening to the whole desktop.
    void listenForTips (bool seen);
    // Whether anything the VAIVÉN strip draws from moved since the last look.
    bool stripInputsMoved();

    // Gestures: the label of a step from the values before and after, and the
    // naming of a choice box's step when its list answers.
    juce::String gestureLabel (const tavo::brum::ParamValues& before, const tavo::brum::ParamValues& after);
    void choiceChanged (juce::ComboBox& box);

    // Sizes the window at scale s, fitted to the screen in the standalone
    // application (said when it shrinks).
    void showAtScale (float s);

    // A writer of the status line that does nothing once the editor is gone,
    // for callbacks that may outlive it (menus, hooks).
    std::function<void (const juce::String&)> sayLater();
    // The module panels as the module menu sees them (TavoBrumEditorModules.cpp).
public:
    struct ModuleZone
    {
        juce::String title;
        juce::Rectangle<int> area;
        std::vector<int> onKeys; // fixed ON keys; empty: the zone's switches named "...On"
    };
    std::vector<ModuleZone> moduleZones() const;

private:
    void collectModule (const ModuleZone& zone, std::vector<int>& targets, std::vector<int>& onKeys);
    void showModuleMenu (const ModuleZone& zone);
    juce::PopupMenu buildModuleMenu (const ModuleZone& zone, const std::vector<int>& targets,
                                     const std::vector<int>& onKeys) const;
    void answerModuleMenu (const juce::String& title, const std::vector<int>& targets, const std::vector<int>& onKeys,
                           int id);
    std::function<void (int)> moduleMenuAnswerer (const juce::String& title, const std::vector<int>& targets,
                                                  const std::vector<int>& onKeys);

    // The MIDI key's menu (TavoBrumEditorMidi.cpp).
    juce::PopupMenu buildMidiLinks() const;
    void answerMidiLinks (int id);
    std::function<void (int)> midiLinksAnswerer();

    // Current plain values of the 52 parameters.
    tavo::brum::ParamValues currentValues() const;
    bool rawOn (int index) const;

    TavoBrumProcessor& proc;
    const std::function<void()> openPorts; // empty outside the standalone application
    tavo::brum::LookAndFeel lookAndFeel;
    Content content { *this };

    Switch prevKey { "<" }, nextKey { ">" };
    juce::TextButton presetKey;
    juce::TextButton saveKey { "SAVE" };
    tavo::brum::ui::IconKey midiKey { "MIDI", 5 };
    SkinButton skinKey;
    Key randomKey { "RANDOM: pick what changes (CLOUD, WIND, LIGHT, RAIN, STORM, SHAPE, MIXER) and how much, then "
                    "ROLL. ORIGINAL takes you back", 0 };
    Key undoKey { "UNDO (" + tavo::brum::ui::keys::command + "-Z)", 1 };
    Key redoKey { "REDO (" + tavo::brum::ui::keys::command + "-shift-Z)", 2 };
    Key historyKey { "HISTORY: every change, newest at the top; click one to go back to it", 3 };
    Key resetKey { "RESET: choose what goes back to the start, part by part. Everything else stays; UNDO takes it back",
                   4 };
    tavo::brum::ui::IconKey padKey { "WXYZ: the TAVO PAD. X, Y, Z and W each move one of BRUM's controls (or four "
                                     "corners blend), with TEMPLATES, HOLD, DRIVE and MIDI LEARN. Not VAIVEN's PAD, "
                                     "which crosses presets", 7 };
    std::unique_ptr<PadPanel> padPanel;
    CloudView cloudView { proc };

    // The 52 parameter controls, in the roster's call order.
    Box spaceTypeBox, preSyncBox;
    Slider preDelayKnob, sizeKnob, decayKnob, diffusionKnob, coldKnob, groundKnob;
    Switch freezeSwitch, windOnSwitch;
    Slider windRateKnob, windDepthKnob, driftKnob;
    Switch lightOnSwitch;
    Box lightPitchBox;
    Slider lightAmountKnob, lightToneKnob;
    Switch rainOnSwitch;
    Box rainPitchBox;
    Slider rainDensityKnob, rainSizeKnob, rainSpreadKnob;
    Switch stormOnSwitch;
    Slider driveKnob, thunderKnob;
    Switch shapeOnSwitch;
    Slider bloomKnob, duckKnob;
    Switch gateOnSwitch;
    Box gateLengthBox;
    Slider tempoKnob, mixKnob;
    Switch dryOnSwitch, mixLockSwitch;
    Slider earlyFader, cloudLevelFader, rainLevelFader, thunderLevelFader;
    Slider lowCutKnob, highCutKnob, widthKnob, outputKnob;
    Switch vaivenOnSwitch;
    Box vaivenRouteBox, vaivenCrossingBox;
    Switch vaivenTideSwitch;
    Box vaivenTideRateBox, vaivenTideShapeBox;
    Switch vaivenPadSwitch;
    Slider vaivenPadXKnob, vaivenPadYKnob;
    bool padLayout = false;
    Slider vaivenPosKnob;

    juce::TextButton keepKey { "KEEP" };
    VaivenStrip vaivenStrip { proc };
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment>> comboAttachments;
    std::vector<std::pair<juce::Component*, juce::String>> captions;
    std::unique_ptr<RandomDock> randomDock;
    std::unique_ptr<RandomDock> resetPanel;
    std::unique_ptr<tavo::brum::ui::HistoryPanel> historyPanel;
    juce::TooltipWindow tooltipWindow { nullptr, 650 };
    tavo::brum::ui::BubbleClearOfTip bubbleClearance { *this, content, tooltipWindow };
    tavo::brum::ui::FocusAfterModal focusAfterModal { *this };
    NameSpot thanksSpot;
    ThanksPage thanksPage { "TAVO BRUM" };
    std::unique_ptr<juce::PropertiesFile> settings;
    std::unique_ptr<juce::FileChooser> chooser;
    std::unique_ptr<juce::AlertWindow> question; // SAVE's question before it replaces a file
    juce::File presetFile; // the user preset file last loaded or saved, which SAVE proposes while it names the preset
    tavo::brum::ParamValues gestureStart {};
    int gestureId = 0;
    juce::ComboBox* gestureBox = nullptr; // the box the current gesture began on, if any
    // The event whose control opened its step before it acted (see GestureHost).
    const juce::Component* startedBy = nullptr;
    juce::Time startedAt;
    // Flushes what is waiting into the step before, notes the values and opens a step.
    void beginGesture (juce::Component* c);
    bool startedByControl (const juce::MouseEvent& e);
    bool focusTaken = false;              // keyboard focus asked for once, when first showing
    tavo::brum::WindowSight sight;        // whether the window can be seen, asked of the display server on news
    bool tipsListening = true;            // the tooltip window listens to the desktop's mouse (it starts so)
    // Opens the MIDI-learn menu of a target at a component; tests put a
    // recorder in its place, since a menu cannot be shown without a desktop.
    std::function<void (int target, juce::Component& attachTo)> openMidiMenu;
    // The same for the MIDI-learn menu of a list of targets under a title.
    std::function<void (std::vector<int> targets, const juce::String& title, juce::Component& attachTo)>
        openMidiMenuFor;
    juce::String status;
    juce::uint32 statusTime = 0;
    juce::String openingReport;           // the settings file's report at start, until the first tick
    tavo::brum::EngineView view;
    std::array<juce::Rectangle<int>, 8> moduleAreas {};
    juce::String hint;
    std::array<bool, 6> moduleFlags {};
    // What the VAIVÉN strip was last painted from: every parameter's plain
    // value, which shores are filled, and the ferry's shown position and point.
    std::array<float, tavo::brum::numParams + tavo::vaiven::Ferry::numShores + 3> stripInputs {};
    bool stripInputsKnown = false;
    std::vector<std::pair<juce::Slider*, int>> heardKnobs;
    std::vector<std::pair<juce::Button*, int>> heardToggles;
    std::vector<std::pair<juce::ComboBox*, int>> heardChoices;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TavoBrumEditor)
};
