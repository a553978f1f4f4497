/*
 * Checks that the step names HistoryPanel::name builds and the labels labelOf reads back agree. A
 * name is a label, the separator character and a wall-clock stamp in milliseconds; labelOf keeps
 * what stands before the first separator and gives CHANGE when that is empty. Hand-written names
 * test the cutting alone, then generated names go through both functions.
 */
#include "ui/stepnames/HistoryPanel.h"
#include "common/Utf8.h"

#include <gtest/gtest.h>

namespace
{
using tavo::brum::ui::HistoryPanel;

const juce::String sep = juce::String::charToString (0x1f);

struct LabelCase
{
    juce::String stepName;
    juce::String label;
};

TEST (HistoryPanelNames, LabelOfCutsAtTheFirstSeparator)
{
    const LabelCase cases[] = {
        { "HIELO  ON" + sep + "1765000000000", "HIELO  ON" },
        { "RESET  CLOUD 12" + sep + "99", "RESET  CLOUD 12" }, // digits of the label stay, the stamp's go
        { "A" + sep + "B" + sep + "7", "A" },
        { "TRAILING" + sep, "TRAILING" },
        { "NO SEPARATOR 123", "NO SEPARATOR 123" }, // an unnamed transaction's text
        { sep + "1765000000000", "CHANGE" },
        { "", "CHANGE" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (HistoryPanel::labelOf (c.stepName), c.label) << c.stepName;
}

TEST (HistoryPanelNames, NameIsLabelSeparatorAndWallClockMillis)
{
    const juce::String labels[] = { "HIELO  ON", "", tavo::utf8 ("VAIV\xc3\x89N  KEEP"), "  lower case kept  " };
    for (const auto& label : labels)
    {
        // The clock is read on both sides of the call, so the stamp is held to a range rather than
        // to one exact value.
        const auto before = juce::Time::currentTimeMillis();
        const auto stepName = HistoryPanel::name (label);
        const auto after = juce::Time::currentTimeMillis();

        EXPECT_TRUE (stepName.startsWith (label + sep)) << stepName;
        const auto stamp = stepName.fromFirstOccurrenceOf (sep, false, false);
        EXPECT_TRUE (stamp.containsOnly ("0123456789")) << stamp;
        EXPECT_GE (stamp.getLargeIntValue(), before);
        EXPECT_LE (stamp.getLargeIntValue(), after);

        // An empty label does not survive the round trip: its name starts with the separator, so
        // CHANGE comes back.
        EXPECT_EQ (HistoryPanel::labelOf (stepName), label.isEmpty() ? juce::String ("CHANGE") : label);
    }
}

TEST (HistoryPanelNames, RepeatedLabelGivesDistinctNamesAcrossMilliseconds)
{
    const auto first = HistoryPanel::name ("PRESET  INIT");
    // The stamp counts whole milliseconds, so two calls within the same one could give equal
    // names.
    juce::Thread::sleep (3);
    EXPECT_NE (HistoryPanel::name ("PRESET  INIT"), first);
}
} // namespace
