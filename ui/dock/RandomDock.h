#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace tavo::test
{
struct RandomDockProbe;
}

namespace tavo::brum::ui
{
// The panel the RANDOM and RESET panels share: part chips to tick, quick-set
// keys that tick a fixed selection, an amount slider, and the action, close and
// ORIGINAL keys. It knows nothing of the sound: it reports what the user did
// through its callbacks, and the host writes a result line back into `label`.
// Its choices travel as a short state text, "amount|keys|style"
// ("60|CLOUD WIND|0"), which the host keeps in its settings.
//
// Return rolls and Esc asks to close while the dock or any of its keys was
// clicked last: no key takes the keyboard focus away from the dock.
// Message thread only.
class RandomDock : public juce::Component
{
public:
    // One chip as the host describes it: its part key (also its text) and tip.
    struct Chip
    {
        juce::String name;
        juce::String tip;
    };

    // A quick-set key: its text and the part keys it ticks.
    struct Quick
    {
        juce::String name;
        juce::StringArray keys;
    };

    // Every text of a dock; the defaults are the RANDOM panel's.
    struct Words
    {
        juce::String title { "RANDOM" };
        juce::String action { "ROLL" };
        juce::String close { "CLOSE" };
        juce::String actionTip { "ROLL (RETURN): roll again. Every roll is one undo step" };
        juce::String closeTip { "Close RANDOM (ESC; the RANDOM key opens it again)" };
        juce::String hint { "TICK WHAT CHANGES, THEN ROLL" };
        bool amount = true;
        juce::StringArray styles;
        juce::StringArray styleTips;
    };

    // A chip on screen: the key and the part key it stands for.
    struct ChipButton
    {
        juce::TextButton button;
        juce::String key;
    };

    // Lights initialPicks. Throws std::invalid_argument when chips is empty:
    // a dock without chips has nothing to roll and no grid to lay out.
    RandomDock (std::vector<Chip> chips, std::vector<Quick> quicks, const juce::StringArray& initialPicks,
                Words words);
    ~RandomDock() override;

    void paint (juce::Graphics&) override;
    // Esc (no modifiers) asks to close, Return (no modifiers) rolls; both are
    // taken even when the host set no callback.
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    // Calls onRoll with the lit chips' keys in chip order and the amount as a
    // fraction; nothing when no chip is lit.
    void roll();

    // Lights exactly the chips whose key is in keys (exact case); unknown keys
    // are ignored. The action key is enabled while a chip is lit.
    void pick (const juce::StringArray& keys);

    // Shows the ORIGINAL key when there is an ORIGINAL, reading "BACK TO
    // RANDOM" (lit) while it is shown. The host calls it on every tick: a pair
    // equal to the last one does nothing.
    void setOriginal (bool hasOriginal, bool showingOriginal);

    // How many chips and quick-set keys it shows; the host's layout grows
    // the dock by their rows.
    int chipCount() const { return (int) chips.size(); }
    int quickCount() const { return (int) quicks.size(); }

    // "amount|lit keys|style", e.g. "60|CLOUD WIND|0".
    juce::String getState() const;

    // Restores a state text without firing a callback. A text without "|", or
    // longer than any real state, is ignored; the amount is read like a C
    // integer that cannot overflow and clamped to 0..100; unknown keys are
    // ignored; the style is always 0.
    void setState (const juce::String&);

    std::function<void (const juce::StringArray&, float)> onRoll;
    std::function<void()> onClose;
    std::function<void()> onOriginal;
    std::function<void()> onAmountStart;
    std::function<void (float)> onAmountLive;
    std::function<void (float)> onAmountEnd;

    // The result line: replaces the hint while not empty. The host writes it
    // and repaints the dock.
    juce::String label;

private:
    friend struct tavo::test::RandomDockProbe;

    // The amount as the callbacks see it: the slider value / 100.
    float amount() const;
    // Enables the action key while a chip is lit, and repaints.
    void chipsChanged();
    void amountChanged();
    // What the dock writes beside the slider for a value: "BOLD  60%".
    static juce::String amountText (int value);

    std::vector<std::unique_ptr<ChipButton>> chips;
    std::vector<std::pair<std::unique_ptr<juce::TextButton>, juce::StringArray>> quicks;
    juce::TextButton actionKey, closeKey, originalKey;
    juce::Slider amountSlider;
    Words words;
    bool wide = true;          // at least 540 px wide: the AMOUNT caption shows
    int originalShown = -1;    // last setOriginal pair: showing + 2 x hasOriginal
    std::vector<std::unique_ptr<juce::TextButton>> styleKeys;
    int style = 0;             // no dock has style keys, so always 0
    bool dragging = false;     // between the slider's drag start and drag end

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RandomDock)
};
} // namespace tavo::brum::ui
