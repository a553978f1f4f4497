#include "editor/TavoBrumEditor.h"

namespace
{
// Holds the status text with one unit to spare above and below.
const juce::Rectangle<int> statusStrip { 200, 48, 600, 15 };

// What stands between the fields of a report.
const juce::String fieldSeparator ("  |  ");

juce::StringArray fieldsOf (juce::String line)
{
    juce::StringArray fields;
    for (int at = line.indexOf (fieldSeparator); at >= 0; at = line.indexOf (fieldSeparator))
    {
        fields.add (line.substring (0, at));
        line = line.substring (at + fieldSeparator.length());
    }
    fields.add (line);
    return fields;
}
} // namespace

void TavoBrumEditor::say (const juce::String& text)
{
    status = text;
    statusTime = juce::Time::getMillisecondCounter();
    content.repaint (statusStrip);
}

void TavoBrumEditor::sayFromOutside (const juce::String& text)
{
    if (openingReport.isEmpty() || status != openingReport)
    {
        say (text);
        return;
    }
    auto fields = fieldsOf (status);
    for (const auto& field : fieldsOf (text))
        fields.addIfNotAlreadyThere (field);
    openingReport = fields.joinIntoString (fieldSeparator);
    say (openingReport);
}

std::function<void (const juce::String&)> TavoBrumEditor::sayLater()
{
    return [safe = juce::Component::SafePointer<TavoBrumEditor> (this)] (const juce::String& text)
    {
        if (safe != nullptr)
            safe->say (text);
    };
}

// Reports clear themselves a little after five seconds, except the one that
// asks for a controller while a MIDI learn waits.
void TavoBrumEditor::clearStaleStatus()
{
    if (status.isEmpty() || proc.midiMap->learnTarget.load() >= 0)
        return;

    if (juce::Time::getMillisecondCounter() - statusTime >= 5001u)
    {
        status.clear();
        content.repaint (statusStrip);
    }
}
