// The HISTORY panel's window side: the list of undo steps and the jumps.
#include "ui/stepnames/HistoryPanel.h"

#include "ui/look/Legible.h"
#include "ui/look/LookAndFeel.h"
#include "ui/look/Palette.h"
#include "ui/widgets/PlainKey.h"

#include <algorithm>

namespace tavo::brum::ui
{
namespace
{
constexpr int rowHeight = 24;

// Redo rows are greyed toward the box, yet kept readable.
juce::Colour redoColour (const Palette& p)
{
    // A third of the way (0.35) toward p[1], the colour the contrast is measured against. The
    // floor of 3 is below the 5 asked for the time of the other rows, so redo rows can stay
    // fainter.
    auto colour = p[7].interpolatedWith (p[1], 0.35f);
    if (legible::contrast (colour, p[1]) < 3.0f)
        colour = legible::reach (colour, p[1], 3.0f);
    return colour;
}

juce::String steps (int count, const char* lead)
{
    // A count of 1 with the lead "UNDO  |  BACK " gives "UNDO  |  BACK 1 STEP", and 3 gives "UNDO
    // |  BACK 3 STEPS".
    return juce::String (lead) + juce::String (count) + (count == 1 ? " STEP" : " STEPS");
}

// The time of day a step was named, or nothing when it carries no stamp.
juce::String timeOf (const juce::String& stepName)
{
    if (! stepName.containsChar (HistoryPanel::separator))
        return {};
    // The stamp is the number after the first separator, in milliseconds as juce::Time counts
    // them. Text that is no number reads as 0 and so gives no time.
    const auto stamp = stepName.fromFirstOccurrenceOf (juce::String::charToString (HistoryPanel::separator), false, false)
                           .getLargeIntValue();
    return stamp > 0 ? juce::Time (stamp).formatted ("%H:%M:%S") : juce::String();
}
} // namespace

HistoryPanel::HistoryPanel (juce::UndoManager& manager) : undoManager (manager)
{
    setWantsKeyboardFocus (true);

    // The model has to be in place before reload() below, whose updateContent() asks it for the
    // number of rows.
    list.setModel (this);
    list.setRowHeight (rowHeight);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (list);

    closeKey.setButtonText ("CLOSE");
    closeKey.getProperties().set ("style", "pill");
    closeKey.setTooltip ("Close HISTORY (ESC)");
    closeKey.onClick = [this] {
        if (onClose)
            onClose();
    };
    addAndMakeVisible (closeKey);

    reload();
    // Steps made or undone outside the panel show up through this poll, five times a second;
    // reload() returns early while the names are unchanged.
    startTimer (200);
}

HistoryPanel::~HistoryPanel()
{
    // The list outlives this body, as members are destroyed after it. Without a model it cannot
    // call back into a panel that is being torn down.
    list.setModel (nullptr);
}

void HistoryPanel::reload()
{
    const auto undos = undoManager.getUndoDescriptions();
    const auto redos = undoManager.getRedoDescriptions();
    // Names carry their time, so a repeated label still reads as a change.
    if (undos == undoNames && redos == redoNames)
        return;

    // Stored before updateContent(), because getNumRows() and the row painter read these copies
    // and not the undo manager.
    undoNames = undos;
    redoNames = redos;
    list.updateContent();
    // The number of redo names is also the index of the current row, since the redo rows stand
    // above it.
    list.scrollToEnsureRowIsOnscreen (redoNames.size());
    // An undo moves a name from one list to the other and leaves the row count the same, so the
    // rows are repainted explicitly.
    list.repaint();
}

void HistoryPanel::timerCallback() { reload(); }

// One row more than there are steps: the last is OPENED, the state before the first step. With 2
// redo and 3 undo names, rows 0 and 1 are redo, 2 to 4 undo (2 is the current one) and 5 is
// OPENED.
int HistoryPanel::getNumRows() { return undoNames.size() + redoNames.size() + 1; }

void HistoryPanel::paintListBoxItem (int row, juce::Graphics& g, int width, int height, bool)
{
    const auto& p = currentPalette();
    const int redoCount = redoNames.size();
    const bool isRedo = row < redoCount;
    const bool isUndo = ! isRedo && row - redoCount < undoNames.size();
    const bool isCurrent = row == redoCount;

    juce::String label ("OPENED"), time;
    if (isRedo || isUndo)
    {
        // Both lists begin with the step nearest to now. Redo is read backwards to put the
        // furthest step on top: with 2 redo names, row 0 shows redoNames[1] and row 1 shows
        // redoNames[0].
        const auto& stepName = isRedo ? redoNames[redoCount - 1 - row] : undoNames[row - redoCount];
        label = labelOf (stepName);
        time = timeOf (stepName);
    }

    const auto box = juce::Rectangle<float> (2.0f, 1.0f, (float) std::max (0, width - 4), (float) std::max (0, height - 2));

    if (isCurrent)
    {
        g.setColour (p.at (9, p.headingFace ? 0x29 : 0x38));
        g.fillRoundedRectangle (box, 3.0f);
        g.setColour (p[9]);
        g.fillRect (2.0f, 5.0f, 2.0f, box.getHeight() - 8.0f);
    }

    g.setFont (LookAndFeel::font (13.5f));
    g.setColour (isCurrent ? p[8] : isRedo ? redoColour (p) : p.at (8, 0xcc));
    const auto shown = (isCurrent ? juce::String ("NOW   ") : juce::String()) + label.toUpperCase();
    // The 64 px keep the label clear of the time. In a row 300 px wide the label ends at 224 and
    // the time is set flush right to 290.
    g.drawText (shown, juce::Rectangle<float> (12.0f, 1.0f, std::max (0.0f, box.getWidth() - 20.0f - 64.0f), box.getHeight()),
                juce::Justification::centredLeft, true);

    g.setFont (LookAndFeel::font (12.0f));
    g.setColour (isRedo ? redoColour (p) : legible::reach (p[7], p[1], 5.0f));
    g.drawText (time, juce::Rectangle<float> (10.0f, 1.0f, std::max (0.0f, box.getWidth() - 16.0f), box.getHeight()),
                juce::Justification::centredRight, true);
}

void HistoryPanel::listBoxItemClicked (int row, const juce::MouseEvent&)
{
    const int redoCount = redoNames.size();
    juce::String message;

    if (row < redoCount)
    {
        // Row 0 of 2 redo rows takes two redos, row 1 takes one. The count is fixed before the
        // loop, and the names are not read again until reload().
        const int count = redoCount - row;
        for (int i = 0; i < count; ++i)
            undoManager.redo();
        message = steps (count, "REDO  |  FORWARD ");
    }
    else
    {
        // The current row gives 0, so a click on it changes nothing and says nothing. OPENED gives
        // the number of undo names and takes back all of them.
        const int count = row - redoCount;
        for (int i = 0; i < count; ++i)
            undoManager.undo();
        if (count > 0)
            message = steps (count, "UNDO  |  BACK ");
    }

    reload();
    if (message.isNotEmpty() && say)
        say (message);
}

bool HistoryPanel::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey && isPlainKey (key))
    {
        if (onClose)
            onClose();
        return true;
    }
    return false;
}

void HistoryPanel::resized()
{
    // At a height of 400 the list runs from 40 to 356 and the close key from 364 to 388.
    list.setBounds (12, 40, std::max (0, getWidth() - 24), std::max (0, getHeight() - 84));
    closeKey.setBounds (getWidth() - 92, getHeight() - 36, 76, 24);
    // The first reload ran before the panel had a size and scrolled for an
    // empty view: bring the current row back into the real one.
    list.scrollToEnsureRowIsOnscreen (redoNames.size());
}

void HistoryPanel::paint (juce::Graphics& g)
{
    const auto& p = currentPalette();
    const auto bounds = getLocalBounds().toFloat();
    g.setColour (p.at (0, 0xf5));
    g.fillRoundedRectangle (bounds, 3.0f);
    LookAndFeel::drawPanel (g, bounds, "HISTORY", true);

    g.setColour (legible::reach (p[7], p[1], 5.0f));
    g.setFont (LookAndFeel::font (12.0f));
    g.drawText ("CLICK A STEP TO GO THERE", juce::Rectangle<float> (16.0f, (float) getHeight() - 36.0f, (float) getWidth() - 120.0f, 24.0f),
                juce::Justification::centredLeft, true);
}
} // namespace tavo::brum::ui
