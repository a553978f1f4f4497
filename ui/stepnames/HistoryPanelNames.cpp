/*
 * Builds step names by appending a separator and the millisecond clock to a label, and recovers
 * the label by cutting at the first separator.
 */
#include "ui/stepnames/HistoryPanel.h"

namespace tavo::brum::ui
{
juce::String HistoryPanel::name (const juce::String& label)
{
    return label + juce::String::charToString (separator)
         + juce::String (juce::Time::currentTimeMillis());
}

juce::String HistoryPanel::labelOf (const juce::String& stepName)
{
    const auto label = stepName.upToFirstOccurrenceOf (juce::String::charToString (separator), false, false);
    return label.isEmpty() ? juce::String ("CHANGE") : label;
}
} // namespace tavo::brum::ui
