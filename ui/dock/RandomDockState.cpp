// The dock's state text, "amount|keys|style", as the host keeps it in its settings file.
#include "ui/dock/RandomDock.h"

#include <algorithm>

namespace tavo::brum::ui
{
namespace
{
// A real state is under a hundred characters; a longer one is not ours.
constexpr int longestState = 1024;

bool isBlank (juce::juce_wchar c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The leading integer of text the way C's atoi reads it (blanks, a sign,
// digits up to the first non-digit, 0 when there are none), except that it
// saturates instead of overflowing: the result is only ever clamped to 0..100,
// so counting stops once it is past any amount.
int leadingInteger (const juce::String& text)
{
    auto p = text.getCharPointer();
    while (isBlank (*p))
        ++p;

    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = (p.getAndAdvance() == '-');

    int value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        value = std::min (1000, value * 10 + (int) (*p - '0'));

    return negative ? -value : value;
}
} // namespace

juce::String RandomDock::getState() const
{
    juce::StringArray lit;
    for (const auto& chip : chips)
        if (chip->button.getToggleState())
            lit.add (chip->key);

    return juce::String ((int) amountSlider.getValue()) + "|" + lit.joinIntoString (" ") + "|" + juce::String (style);
}

void RandomDock::setState (const juce::String& state)
{
    if (! state.containsChar ('|') || state.length() > longestState)
        return;

    const auto amountField = state.upToFirstOccurrenceOf ("|", false, false);
    const auto keysField = state.fromFirstOccurrenceOf ("|", false, false).upToFirstOccurrenceOf ("|", false, false);

    amountSlider.setValue (juce::jlimit (0, 100, leadingInteger (amountField)), juce::dontSendNotification);

    // Single spaces only: two in a row give an empty key, which lights nothing.
    juce::StringArray keys;
    keys.addTokens (keysField, " ", "");
    pick (keys);

    style = 0;
    repaint();
}
} // namespace tavo::brum::ui
