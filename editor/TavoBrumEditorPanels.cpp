/*
 * Opens and closes three panels that the editor owns, each through one toggle method. A toggle
 * closes its panel if it is open; otherwise it closes the others through their own toggles, then
 * builds the panel, connects its callbacks, shows it, lays it out and gives it the keyboard.
 * RANDOM and RESET are the same dock class with different chips, quick choices and words, and
 * their state is kept in the settings between openings; the pad window stores nothing there. The
 * ticked parts travel as plain strings to the methods that roll or reset, so the spelling of a key
 * matters throughout.
 */
#include "editor/TavoBrumEditor.h"

#include "common/Utf8.h"
#include "processor/MidiMap.h"
#include "ui/midi/MidiMenus.h"

// The RANDOM and RESET panels and the pad window: at most one of them is open.
// Each panel's own close request runs on a later turn, after the click that
// asked for it, and does nothing once the editor or the panel is gone.

namespace
{
using Dock = tavo::brum::ui::RandomDock;

// Looks the key up by exact text, accents included, so VAIVÉN has to pass through utf8 here just
// as it does where the chips are made. A key without an entry comes back as its own tip.
juce::String partTip (const juce::String& key)
{
    static const std::vector<std::pair<juce::String, juce::String>> tips {
        { "CLOUD", "CLOUD: TYPE, ALTITUDE, BODY, DECAY, DENSITY, COLD, GROUND (RESET also lets go of HIELO)" },
        { "WIND", "WIND: its light, RATE, DEPTH, DRIFT" },
        { "LIGHT", "LIGHT: its light, PITCH, AMOUNT, TONE" },
        { "RAIN", "RAIN: its light, DENSITY, SIZE, PITCH, SPREAD" },
        { "STORM", "STORM: its light, DRIVE, THUNDER" },
        { "SHAPE", "SHAPE: its light, BLOOM, DUCK, GATE and its LENGTH" },
        { "MIXER", "MIXER: EARLY, CLOUD, RAIN, THUNDER, LOW / HIGH CUT, WIDTH (RESET also puts back MIX, DRY and OUT)" },
        { tavo::utf8 ("VAIVÉN"),
          tavo::utf8 ("VAIVÉN: every shore B .. H a new sound (relatives of yours; WILD brings strangers and factory "
                      "presets), and the ferry rolled too: ROUTE, PAD and the puck, CROSSING, TIDE, its RATE and "
                      "SHAPE. VAIVÉN turns on. One undo step, shores and all") },
        { "SHORES", tavo::utf8 ("SHORES: VAIVÉN's shores B .. H, emptied (A is always the knobs)") },
    };
    for (const auto& [name, tip] : tips)
        if (name == key)
            return tip;
    return key;
}

std::vector<Dock::Chip> chipsOf (const juce::StringArray& keys)
{
    std::vector<Dock::Chip> chips;
    for (const auto& key : keys)
        chips.push_back ({ key, partTip (key) });
    return chips;
}

// The common start of both docks' chips. The RANDOM code has its own list, soundModules, with the
// same six names and MIXER, so a new sound part belongs in both, and in partTip for its tip.
const juce::StringArray soundParts { "CLOUD", "WIND", "LIGHT", "RAIN", "STORM", "SHAPE" };

// Takes the array by value, so the shared list stays at six entries while the caller gets a copy
// with seven.
juce::StringArray with (juce::StringArray keys, const juce::String& more)
{
    keys.add (more);
    return keys;
}

std::unique_ptr<Dock> makeRandomDock()
{
    // The two lists build on each other: seven keys without VAIVÉN, eight with it. The chips come
    // from the longer one, and each quick choice names only keys found there.
    const auto all = with (soundParts, "MIXER");
    const auto everything = with (all, tavo::utf8 ("VAIVÉN"));
    return std::make_unique<Dock> (chipsOf (everything),
                                   std::vector<Dock::Quick> { { "THE SPACE", { "CLOUD", "WIND" } },
                                                              { "THE WEATHER", { "LIGHT", "RAIN", "STORM", "SHAPE" } },
                                                              { "ALL", all },
                                                              { "EVERYTHING", everything } },
                                   juce::StringArray { "CLOUD", "WIND" }, Dock::Words {});
}

// Offers SHORES where the RANDOM dock offers VAIVÉN: a reset can empty the shores, but the ferry's
// settings are not among its parts.
std::unique_ptr<Dock> makeResetPanel()
{
    const auto allButShores = with (soundParts, "MIXER");
    const auto everything = with (allButShores, "SHORES");

    Dock::Words words;
    words.title = "RESET";
    words.action = "RESET";
    words.close = "CANCEL";
    words.actionTip = "RESET (RETURN): what is ticked goes back to the start, as one undo step";
    words.closeTip = "CANCEL (ESC): nothing changes. The RESET key opens it again";
    words.hint = "EVERYTHING ELSE STAYS. UNDO TAKES IT BACK.";
    // A reset has no strength. The dock's onRoll still passes an amount, which resetParts ignores.
    words.amount = false;

    return std::make_unique<Dock> (chipsOf (everything),
                                   std::vector<Dock::Quick> { { "SOUND ONLY", soundParts },
                                                              { "ALL BUT THE SHORES", allButShores },
                                                              { "EVERYTHING", everything } },
                                   juce::StringArray { "CLOUD" }, words);
}

// The pad window in the colours and fonts of the current skin.
tavo::pad::Style padStyle()
{
    // The colours are read once, when the pad window is built, while the font and panel callbacks
    // below ask the look and feel at each call.
    const auto& p = tavo::brum::currentPalette().colours;
    tavo::pad::Style style;
    style.name = "WXYZ";
    style.background = p[0];
    style.field = p[3];
    style.ink = p[8];
    style.accent = p[9];
    style.line = p[6];
    style.dim = tavo::legible::reach (p[7], p[1], 5.0f);
    style.font = [] (float height) { return tavo::brum::LookAndFeel::font (height); };
    style.panel = [] (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& title)
    {
        tavo::brum::LookAndFeel::drawPanel (g, area, title, true);
    };
    return style;
}
} // namespace

// Closing a dock through its toggle is the one road that keeps its state.
static void closeDock (std::unique_ptr<Dock>& dock, juce::Button& key, juce::PropertiesFile* settings,
                       const char* settingsKey)
{
    // The state has to be read before the dock is destroyed below. Without a settings file it is
    // simply lost, and the next opening starts from the defaults.
    if (settings != nullptr)
    {
        settings->setValue (settingsKey, dock->getState());
        settings->saveIfNeeded();
    }
    // This deletes the panel, so it must not run inside one of the panel's own callbacks;
    // closeLater exists for that case.
    dock.reset();
    // Sent without notification, so that changing the light does not act like another click on the
    // key.
    key.setToggleState (false, juce::dontSendNotification);
}

// A panel's own close request (its close key, Esc on it): on a later turn,
// and only while the editor and that panel are still there.
template <typename Member>
static std::function<void()> closeLater (TavoBrumEditor* editor, Member member, void (TavoBrumEditor::*toggle)())
{
    // Two steps: the outer function runs inside the panel and only posts the inner one, which runs
    // once the panel's code has returned. The member is tested again there because a toggle on a
    // closed panel would open it: if Esc and a click on the key both ask to close, the first one
    // to run closes the panel and the posted request then finds null and stops.
    return [safe = juce::Component::SafePointer<TavoBrumEditor> (editor), member, toggle]
    {
        juce::MessageManager::callAsync ([safe, member, toggle]
        {
            if (safe != nullptr && ((*safe.getComponent()).*member) != nullptr)
                ((*safe.getComponent()).*toggle)();
        });
    };
}

void TavoBrumEditor::toggleRandomDock()
{
    if (randomDock != nullptr)
        return closeDock (randomDock, randomKey, settings.get(), "random");

    // Going through the other toggle also saves that dock's state and clears its key. The calls do
    // not bounce back, since a toggle whose panel is open returns right after closing it.
    if (resetPanel != nullptr)
        toggleResetPanel();
    if (padPanel != nullptr)
        togglePad();

    randomDock = makeRandomDock();
    // Restored before any handler is set, so the restored amount runs none.
    if (settings != nullptr)
        randomDock->setState (settings->getValue ("random", {}));

    randomDock->onRoll = [this] (const juce::StringArray& parts, float amount) { randomRoll (parts, amount); };
    randomDock->onAmountStart = [this] { randomAmountStart(); };
    randomDock->onAmountLive = [this] (float amount) { randomAmountLive (amount); };
    randomDock->onAmountEnd = [this] (float amount) { randomAmountEnd (amount); };
    randomDock->onOriginal = [this] { randomOriginal(); };
    // The session belongs to the processor, so a dock opened again still offers the original of an
    // earlier roll.
    randomDock->setOriginal (proc.randomSession.original.has_value(), proc.randomSession.showingOriginal);
    randomDock->onClose = closeLater (this, &TavoBrumEditor::randomDock, &TavoBrumEditor::toggleRandomDock);

    content.addAndMakeVisible (*randomDock);
    randomKey.setToggleState (true, juce::dontSendNotification);
    layoutContent();
    // Last on purpose: a component can take the keyboard focus only once it is showing.
    randomDock->grabKeyboardFocus();
}

void TavoBrumEditor::toggleResetPanel()
{
    if (resetPanel != nullptr)
        return closeDock (resetPanel, resetKey, settings.get(), "reset");

    if (randomDock != nullptr)
        toggleRandomDock();
    if (padPanel != nullptr)
        togglePad();

    resetPanel = makeResetPanel();
    if (settings != nullptr)
        resetPanel->setState (settings->getValue ("reset", {}));
    resetPanel->onRoll = [this] (const juce::StringArray& parts, float amount) { resetParts (parts, amount); };
    resetPanel->onClose = closeLater (this, &TavoBrumEditor::resetPanel, &TavoBrumEditor::toggleResetPanel);

    content.addAndMakeVisible (*resetPanel);
    resetKey.setToggleState (true, juce::dontSendNotification);
    layoutContent();
    resetPanel->grabKeyboardFocus();
}

void TavoBrumEditor::resetParts (const juce::StringArray& parts, float)
{
    const auto applied = proc.applyReset (parts);
    if (resetPanel != nullptr)
    {
        // The label names the parts applyReset returns, not those that were ticked: CLOUD and WIND
        // give "RESET  CLOUD WIND  (UNDO takes it back)".
        resetPanel->label = applied.isEmpty() ? juce::String ("NOTHING TO RESET")
                                              : "RESET  " + applied.joinIntoString (" ") + "  (UNDO takes it back)";
        resetPanel->repaint();
    }
    // Repainted even if the panel has gone, because the reset may have emptied the shores.
    vaivenStrip.repaint();
}

void TavoBrumEditor::togglePad()
{
    if (padPanel != nullptr)
    {
        padPanel.reset();
        padKey.setToggleState (false, juce::dontSendNotification);
        return;
    }

    if (randomDock != nullptr)
        toggleRandomDock();
    if (resetPanel != nullptr)
        toggleResetPanel();

    // The pad window hands over its own axis numbers. They are moved up by kPadAxisBase to become
    // targets in the MIDI map, so axes 0 and 1 become the base and the base plus 1. The list is a
    // copy, so the caller's numbers stay unshifted, and the editor is checked before any of its
    // members is used.
    auto learn = [this, safe = juce::Component::SafePointer<TavoBrumEditor> (this)]
                 (std::vector<int> axes, const juce::String& label, juce::Component* attachTo)
    {
        if (safe == nullptr)
            return;
        for (auto& axis : axes)
            axis += tavo::MidiMap::kPadAxisBase;
        tavo::brum::ui::showMidiMenuFor (proc, std::move (axes), label, attachTo, sayLater());
    };
    // The engine is taken by reference, so proc.padEngine must exist before the pad can be opened.
    padPanel = std::make_unique<PadPanel> (*proc.padEngine, padStyle(), learn, sayLater());
    padPanel->onClose = closeLater (this, &TavoBrumEditor::padPanel, &TavoBrumEditor::togglePad);

    content.addAndMakeVisible (*padPanel);
    padKey.setToggleState (true, juce::dontSendNotification);
    layoutContent();
    padPanel->grabKeyboardFocus();
}
