// The RANDOM/RESET dock: its keys, chips and amount slider, and what they tell the host.
#include "ui/dock/RandomDock.h"

#include "ui/widgets/PlainKey.h"

#include <algorithm>
#include <stdexcept>

namespace tavo::brum::ui
{
namespace
{
constexpr double defaultAmount = 60.0;

// Every key of the dock is a pill that leaves the keyboard with the dock: a key
// holding the focus would take Return and Esc for itself.
void makeKey (juce::TextButton& key, const juce::String& text, const juce::String& tip)
{
    key.setButtonText (text);
    key.setTooltip (tip);
    key.getProperties().set ("style", "pill");
    key.setWantsKeyboardFocus (false);
}
} // namespace

RandomDock::RandomDock (std::vector<Chip> chipList, std::vector<Quick> quickList,
                        const juce::StringArray& initialPicks, Words wordSet)
    : words (std::move (wordSet))
{
    // With no chips, columns in resized() would come out as 0 and the chip width would be divided
    // by it.
    if (chipList.empty())
        throw std::invalid_argument ("RandomDock needs at least one chip");

    setWantsKeyboardFocus (true);

    for (auto& chip : chipList)
    {
        auto made = std::make_unique<ChipButton>();
        made->key = chip.name;
        makeKey (made->button, chip.name, chip.tip);
        made->button.setClickingTogglesState (true);
        // The framework has flipped the chip already.
        made->button.onClick = [this] { chipsChanged(); };
        addAndMakeVisible (made->button);
        chips.push_back (std::move (made));
    }

    for (auto& quick : quickList)
    {
        auto key = std::make_unique<juce::TextButton>();
        // Only the number of keys is compared with the chips on screen, so this loop has to run
        // after the one that fills chips. A quick key with two of five parts gets a tip such as
        // "Tick CLOUD, WIND".
        const auto tip = "Tick " + ((size_t) quick.keys.size() == chips.size()
                                        ? juce::String ("everything")
                                        : quick.keys.joinIntoString (", "));
        makeKey (*key, quick.name, tip);
        // The lambda holds its own copy of the keys, because quickList is gone once the
        // constructor returns.
        key->onClick = [this, keys = quick.keys] { pick (keys); };
        addAndMakeVisible (*key);
        quicks.emplace_back (std::move (key), quick.keys);
    }

    amountSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    amountSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    amountSlider.setRange (0.0, 100.0, 1.0);
    // Must follow setRange: a slider clamps a new value to the range it has at that moment.
    amountSlider.setValue (defaultAmount, juce::dontSendNotification);
    amountSlider.setDoubleClickReturnValue (true, defaultAmount);
    amountSlider.setTooltip ("AMOUNT: subtle (a nudge from where it is) .. wild (anything goes). After a roll it is "
                             "live: drag it and the roll fades in / out from what you had (all the way left: yours "
                             "back). Double-click = 60%");
    amountSlider.setWantsKeyboardFocus (false);
    // The flag is set before the host hears of the drag, so the changes that follow go out from
    // amountChanged() as live values only, between this start and the end below.
    amountSlider.onDragStart = [this] {
        dragging = true;
        if (onAmountStart)
            onAmountStart();
    };
    amountSlider.onDragEnd = [this] {
        dragging = false;
        if (onAmountEnd)
            onAmountEnd (amount());
    };
    amountSlider.onValueChange = [this] { amountChanged(); };
    // Without the amount the slider is never shown but still holds its value, so roll() and
    // getState() go on using it: 0.6 and "60" until setState() changes it.
    if (words.amount)
        addAndMakeVisible (amountSlider);

    // No layout places style keys: neither panel of the program has any.
    for (int i = 0; i < words.styles.size(); ++i)
    {
        auto key = std::make_unique<juce::TextButton>();
        makeKey (*key, words.styles[i], words.styleTips[i]);
        styleKeys.push_back (std::move (key));
    }
    style = 0;
    repaint();

    makeKey (actionKey, words.action, words.actionTip);
    // Always drawn lit; it never toggles.
    actionKey.setToggleState (true, juce::dontSendNotification);
    actionKey.onClick = [this] { roll(); };

    makeKey (closeKey, words.close, words.closeTip);
    closeKey.onClick = [this] {
        if (onClose)
            onClose();
    };

    addAndMakeVisible (actionKey);
    addAndMakeVisible (closeKey);

    makeKey (originalKey, {}, {});
    originalKey.onClick = [this] {
        if (onOriginal)
            onOriginal();
    };
    // Added hidden and without text; setOriginal() gives it its words and decides when it shows.
    addChildComponent (originalKey);

    // originalShown starts at -1, so this first pair (0) counts as a change and fills in the key's
    // text and tip. It also calls resized(), which needs the chips made above.
    setOriginal (false, false);
    pick (initialPicks);
}

RandomDock::~RandomDock() = default;

float RandomDock::amount() const { return (float) amountSlider.getValue() / 100.0f; }

void RandomDock::roll()
{
    juce::StringArray keys;
    for (const auto& chip : chips)
        if (chip->button.getToggleState())
            keys.add (chip->key);

    // The check is needed although the action key is disabled with no chip lit: Return calls
    // roll() directly.
    if (! keys.isEmpty() && onRoll)
        onRoll (keys, amount());
}

// Replaces the selection instead of adding to it: with CLOUD lit, a quick key for WIND leaves only
// WIND lit. The toggles are set silently, and one chipsChanged() at the end brings the action key
// in line.
void RandomDock::pick (const juce::StringArray& keys)
{
    for (auto& chip : chips)
        chip->button.setToggleState (keys.contains (chip->key, false), juce::dontSendNotification);
    chipsChanged();
}

void RandomDock::chipsChanged()
{
    const bool anyLit = std::any_of (chips.begin(), chips.end(),
                                     [] (const auto& chip) { return chip->button.getToggleState(); });
    actionKey.setEnabled (anyLit);
    repaint();
}

void RandomDock::amountChanged()
{
    // The amount word follows the slider.
    repaint();

    // Inside a drag the start and end come from the slider's own drag callbacks, so only the live
    // value is sent here.
    if (dragging)
    {
        if (onAmountLive)
            onAmountLive (amount());
        return;
    }

    // A change with no drag around it still reaches the host as a whole drag.
    if (onAmountStart)
        onAmountStart();
    // A lone step from 60 to 61 thus gives start, live 0.61, end 0.61. setState() sets the slider
    // without notification and never gets here.
    if (onAmountLive)
        onAmountLive (amount());
    if (onAmountEnd)
        onAmountEnd (amount());
}

void RandomDock::setOriginal (bool hasOriginal, bool showingOriginal)
{
    // Packs the pair into one number to compare: 0 for no original, 2 for one that can be shown, 3
    // while it is shown. An unchanged pair returns before any layout or repaint.
    const int shown = (showingOriginal ? 1 : 0) + 2 * (hasOriginal ? 1 : 0);
    if (shown == originalShown)
        return;
    originalShown = shown;

    originalKey.setVisible (hasOriginal);
    originalKey.setButtonText (showingOriginal ? "BACK TO RANDOM" : "ORIGINAL");
    // Must be set before resized() below, which reads this toggle state to choose between 128 and
    // 92 px for the key.
    originalKey.setToggleState (showingOriginal, juce::dontSendNotification);
    originalKey.setTooltip (showingOriginal
                                ? "BACK TO RANDOM: the last roll again (one undo step)"
                                : "ORIGINAL: the sound you had before you rolled (one undo step). Click again: back "
                                  "to the roll");
    // The key is wider while it reads BACK TO RANDOM.
    resized();
    repaint();
}

bool RandomDock::keyPressed (const juce::KeyPress& key)
{
    if (! isPlainKey (key))
        return false;

    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        // The host may destroy the dock from here: touch nothing after it.
        if (onClose)
            onClose();
        return true;
    }

    if (key.getKeyCode() == juce::KeyPress::returnKey)
    {
        // Takes the same path as a click on the action key; with no chip lit nothing is rolled,
        // yet the key press still counts as handled.
        roll();
        return true;
    }

    return false;
}
} // namespace tavo::brum::ui
