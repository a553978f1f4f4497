#include "editor/TavoBrumEditor.h"

#include "common/NumberText.h"
#include "common/SettingsFile.h"
#include "common/Utf8.h"
#include "ui/midi/MidiMenus.h"

namespace
{
// NOCHE unless "skin" reads as 0.
tavo::brum::Skin storedSkin (const juce::String& stored)
{
    return tavo::readWholeNumber (stored) != 0 ? tavo::brum::Skin::Noche : tavo::brum::Skin::Tavo;
}
} // namespace

TavoBrumEditor::TavoBrumEditor (TavoBrumProcessor& owner, std::function<void()> openPortsHook)
    : juce::AudioProcessorEditor (owner), proc (owner), openPorts (std::move (openPortsHook))
{
    // Menus, dialogs and tooltips drawn outside the editor use the same look.
    setLookAndFeel (&lookAndFeel);
    juce::Desktop::getInstance().setDefaultLookAndFeel (&lookAndFeel);
    juce::Typeface::clearTypefaceCache();

    addAndMakeVisible (content);
    addAndMakeVisible (tooltipWindow);

    content.addAndMakeVisible (thanksSpot);
    thanksSpot.onClick = [this] { thanksPage.showOver (content); };

    buildKeys();
    openMidiMenu = [this] (int target, juce::Component& attachTo)
    {
        tavo::brum::ui::showMidiMenu (proc, target, &attachTo, sayLater());
    };
    openMidiMenuFor = [this] (std::vector<int> targets, const juce::String& title, juce::Component& attachTo)
    {
        tavo::brum::ui::showMidiMenuFor (proc, std::move (targets), title, &attachTo, sayLater());
    };

    settings = openSettings();
    tavo::brum::currentSkin() = storedSkin (settings->getValue ("skin", "1"));
    lookAndFeel.applyColours();

    content.addAndMakeVisible (cloudView);
    cloudView.setOpaque (true);
    // The editor fills all of itself: the window behind it need not be painted.
    setOpaque (true);
    cloudView.caption = [this] { return CloudView::captionText (proc); };

    buildControls();

    keepKey.getProperties().set ("style", "pill");
    keepKey.setTooltip ("KEEP: the blend you hear becomes the knobs (one undo step); the ferry rests at A");
    keepKey.onClick = [this] { keepBlend(); };
    content.addAndMakeVisible (keepKey);

    vaivenStrip.say = [this] (const juce::String& text) { say (text); };
    content.addAndMakeVisible (vaivenStrip);

    setResizable (true, true);
    setResizeLimits (700, 520, 1750, 1302);
    if (auto* limits = getConstrainer())
        limits->setFixedAspectRatio ((double) kDesignWidth / (double) kDesignHeight);

    addMouseListener (this, true);
    setWantsKeyboardFocus (true);

    setSize (kDesignWidth, kDesignHeight);
    const float scale = storedScale (tavo::readNumber (settings->getValue ("scale", "1")));
    setSize (juce::roundToInt ((float) kDesignWidth * scale), juce::roundToInt ((float) kDesignHeight * scale));

    startTimer (kTickMs);
}

TavoBrumEditor::~TavoBrumEditor()
{
    proc.onStatus = nullptr;

    // Another window may have made its own look the default since.
    auto& desktop = juce::Desktop::getInstance();
    if (&desktop.getDefaultLookAndFeel() == &lookAndFeel)
    {
        desktop.setDefaultLookAndFeel (nullptr);
        juce::Typeface::clearTypefaceCache();
    }
    setLookAndFeel (nullptr);
}

TavoBrumEditor::Content::~Content() = default;

void TavoBrumEditor::Content::resized()
{
    editor.layoutContent();
}

// Steps 3 to 12 of construction: the header keys, their texts, tooltips, MIDI
// targets and actions, added in the order that stacks them.
void TavoBrumEditor::buildKeys()
{
    for (auto* key : { &prevKey, &nextKey })
    {
        key->getProperties().set ("style", "icon");
        content.addAndMakeVisible (*key);
    }
    prevKey.onClick = [this] { stepPreset (-1); };
    nextKey.onClick = [this] { stepPreset (+1); };
    prevKey.setTooltip ("The previous preset (one undo step)");
    nextKey.setTooltip ("The next preset (one undo step)");

    presetKey.getProperties().set ("style", "preset");
    presetKey.setTooltip ("PRESETS: click for the list: ROOMS, HALLS, PLATES, SPRINGS, LIGHT, CLOUDS, ICE, RAIN, "
                          "STORMS, SHAPED, SENDS. A preset is one undo step (UNDO brings back what you had) and never "
                          "freezes or thaws HIELO");
    presetKey.onClick = [this] { showPresetMenu(); };
    content.addAndMakeVisible (presetKey);

    saveKey.setTooltip ("SAVE these settings as one of MY PRESETS (Music / Quillmoor / TAVO BRUM / Presets)");
    saveKey.onClick = [this] { savePreset(); };
    content.addAndMakeVisible (saveKey);

    midiKey.setTooltip ("MIDI: what your controller is linked to. Right-click any knob, switch or fader > MIDI LEARN; "
                        "PROGRAM CHANGE picks a preset");
    midiKey.onClick = [this] { showMidiLinks(); };
    content.addAndMakeVisible (midiKey);

    randomKey.getProperties().set ("midiTarget", tavo::MidiMap::kActionBase + 0);
    nextKey.getProperties().set ("midiTarget", tavo::MidiMap::kActionBase + 1);
    prevKey.getProperties().set ("midiTarget", tavo::MidiMap::kActionBase + 2);

    proc.onStatus = [this] (const juce::String& text) { sayFromOutside (text); };

    for (juce::Component* key : { (juce::Component*) &randomKey, (juce::Component*) &undoKey,
                                  (juce::Component*) &redoKey, (juce::Component*) &historyKey,
                                  (juce::Component*) &resetKey, (juce::Component*) &padKey })
        content.addAndMakeVisible (key);

    padKey.onClick = [this] { togglePad(); };
    resetKey.onClick = [this] { toggleResetPanel(); };
    randomKey.onClick = [this] { toggleRandomDock(); };
    undoKey.onClick = [this] {
        proc.undoManager.undo();
        vaivenStrip.repaint();
    };
    redoKey.onClick = [this] {
        proc.undoManager.redo();
        vaivenStrip.repaint();
    };
    historyKey.onClick = [this] { toggleHistory(); };
    skinKey.onClick = [this] { showViewMenu(); };

    content.addAndMakeVisible (skinKey);
}

juce::PropertiesFile::Options TavoBrumEditor::settingsOptions()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "TAVO BRUM";
    options.filenameSuffix = "settings";
   #if JUCE_LINUX || JUCE_BSD
    // On Linux the folder is taken from the home folder: keep it beside other
    // programs' settings, apart from the shell's own file.
    options.folderName = ".config/Quillmoor";
   #else
    options.folderName = "Quillmoor";
   #endif
    options.osxLibrarySubFolder = "Application Support";
    options.commonToAllUsers = false;
    options.ignoreCaseOfKeyNames = false;
    options.doNotSave = false;
    options.millisecondsBeforeSaving = 3000;
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.processLock = nullptr;
    return options;
}

std::unique_ptr<juce::PropertiesFile> TavoBrumEditor::openSettings()
{
    // The framework's reader never sees a file the safe reader refuses: it is
    // moved aside, said on the status line and in the terminal, and the
    // settings start empty.
    const auto options = settingsOptions();
    const auto file = options.getDefaultFile();
    const auto check = tavo::checkSettingsFile (file);
    if (const auto report = tavo::settingsCheckReport (file, check); report.isNotEmpty())
    {
        say (tavo::settingsCheckStatus (file, check));
        openingReport = status;
        tavo::tellTerminal (report);
    }
    // One that could not be moved stays untouched, and says so: the settings
    // live in memory only (a file-less property file neither reads nor writes).
    return check.readable ? std::make_unique<juce::PropertiesFile> (options)
                          : std::make_unique<juce::PropertiesFile> (juce::File(), options);
}

float TavoBrumEditor::storedScale (double stored)
{
    // A hand-edited file may hold anything: NaN would reach roundToInt, and
    // an infinity is simply beyond the end it points to.
    if (std::isnan (stored))
        return 1.0f;
    return (float) juce::jlimit ((double) kMinScale, (double) kMaxScale, stored);
}

void TavoBrumEditor::paint (juce::Graphics& g)
{
    // Content paints the whole of its own area, but the framework does not
    // leave a scaled child out of its parent's painting: only the edges that a
    // scale may leave uncovered are filled here, not every frame under the cloud.
    const auto covered = getLocalArea (&content, content.getLocalBounds().toFloat());
    g.excludeClipRegion (juce::Rectangle<int>::leftTopRightBottom ((int) std::ceil (covered.getX()), (int) std::ceil (covered.getY()),
                                                                   (int) std::floor (covered.getRight()),
                                                                   (int) std::floor (covered.getBottom())));
    g.fillAll (tavo::brum::getPalette (tavo::brum::currentSkin()).colours[0]);
}

void TavoBrumEditor::resized()
{
    content.setBounds (0, 0, kDesignWidth, kDesignHeight);
    content.setTransform (juce::AffineTransform::scale ((float) getWidth() / (float) kDesignWidth));
}

tavo::brum::ParamValues TavoBrumEditor::currentValues() const
{
    tavo::brum::ParamValues values {};
    for (int i = 0; i < tavo::brum::numParams; ++i)
        values[(size_t) i] = proc.params[(size_t) i]->convertFrom0to1 (proc.params[(size_t) i]->getValue());
    return values;
}

bool TavoBrumEditor::rawOn (int index) const
{
    return proc.rawValues[(size_t) index]->load() > 0.5f;
}
