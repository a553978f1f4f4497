/*
 * Builds a shore's menu, shows it and carries out the choice. The item number is what links the
 * steps: buildShoreMenu gives out numbers by position in the factory list and the file list, and
 * answerShoreMenu turns them back into a preset, so both must be given the same files. The menu
 * runs asynchronously, and the answer arrives in a callback. A choice is first made on a copy of
 * the shores and reaches the processor as one undo step, provided it changes something.
 */
#include "ui/vaiven/VaivenStrip.h"

#include "engine/FactoryPresets.h"
#include "ui/stepnames/HistoryPanel.h"

#include "common/NameCap.h"

namespace tavo::brum::ui
{
namespace
{
// Zero is left out because JUCE returns it for a menu closed without a choice. Factory items have
// room for 900 numbers before they would run into the files.
constexpr int knobsItem = 1;
constexpr int emptyItem = 2;
constexpr int firstFactoryItem = 100;
constexpr int firstFileItem = 1000;

juce::String letterOf (int index)
{
    return juce::String::charToString ((juce::juce_wchar) ('A' + index));
}

// "ROOM" -> "ROOMS"; INIT stays as it is.
juce::String submenuNameOf (const juce::String& category)
{
    return category == "INIT" ? category : category + "S";
}
} // namespace

// Looks in the folder itself, not in its subfolders.
juce::Array<juce::File> VaivenStrip::listUserPresets()
{
    return TavoBrumProcessor::getUserPresetFolder().findChildFiles (juce::File::findFiles, false, "*.brum");
}

juce::PopupMenu VaivenStrip::buildShoreMenu (int index, const juce::Array<juce::File>& files) const
{
    const auto letter = letterOf (index);
    juce::PopupMenu menu;
    if (padFace())
    {
        static constexpr const char* corners = "WXYZ";
        // The pad's rows ask for 1 to 3; the clamp keeps any other index inside the four letters.
        menu.addSectionHeader (juce::String ("CORNER ") + corners[juce::jlimit (0, 3, index)] + "  (SHORE " + letter + ")");
    }
    else
    {
        menu.addSectionHeader ("SHORE " + letter);
    }

    menu.addItem (knobsItem, "THE KNOBS NOW  (" + processor.presetName.toUpperCase() + ")");

    juce::PopupMenu factory, category;
    juce::String categoryName;
    const auto& presets = getFactoryPresets();
    for (size_t i = 0; i < presets.size(); ++i)
    {
        // A category is closed when the next preset names another one, so presets of one category
        // must stand together in the list or its submenu appears twice.
        if (i > 0 && presets[i].category != categoryName)
        {
            factory.addSubMenu (submenuNameOf (categoryName), category);
            category = {};
        }
        categoryName = presets[i].category;
        // The number counts through the whole list, not within the category: preset 12 is item 112
        // wherever it is shown.
        category.addItem (firstFactoryItem + (int) i, presets[i].name);
    }
    // No later preset closes the last category, so it is added here.
    if (! presets.empty())
        factory.addSubMenu (submenuNameOf (categoryName), category);
    menu.addSubMenu ("A FACTORY PRESET", factory);

    if (! files.isEmpty())
    {
        juce::PopupMenu mine;
        for (int k = 0; k < files.size(); ++k)
            mine.addItem (firstFileItem + k, tavo::cappedName (files[k].getFileNameWithoutExtension()));
        menu.addSubMenu ("MY PRESETS", mine);
    }

    menu.addSeparator();
    menu.addItem (emptyItem, "EMPTY", processor.shores[(size_t) juce::jlimit (0, 7, index)].has_value());
    return menu;
}

// The file list is read once and travels with the callback, so item numbers keep their meaning if
// the folder changes while the menu is open.
void VaivenStrip::showShoreMenu (int index)
{
    const auto files = listUserPresets();
    const auto cell = (float) getWidth() / 8.0f;
    const auto box = juce::Rectangle<int> (juce::roundToInt ((float) index * cell + 2.0f), 0,
                                           juce::roundToInt (cell - 4.0f), 30);
    // The strip may be deleted while the menu is open; the pointer is then null and the answer is
    // dropped.
    juce::Component::SafePointer<VaivenStrip> strip (this);
    buildShoreMenu (index, files).showMenuAsync (
        juce::PopupMenu::Options().withTargetScreenArea (localAreaToGlobal (box)),
        [strip, index, files] (int result)
        {
            if (strip != nullptr)
                strip->answerShoreMenu (result, index, files);
        });
}

void VaivenStrip::answerShoreMenu (int result, int index, const juce::Array<juce::File>& files)
{
    // Zero means the menu was dismissed, and shore A cannot be set because it stands for the
    // knobs.
    if (result == 0 || index < 1 || index > 7)
        return;

    const auto letter = letterOf (index);
    // slot refers into this copy, so the processor's shores stay as they are until the swap below.
    auto wanted = processor.shores;
    auto& slot = wanted[(size_t) index];
    juce::String label;
    juce::String failure;
    const auto& presets = getFactoryPresets();

    if (result == knobsItem)
    {
        TavoBrumProcessor::Shore shore { processor.presetName, {} };
        // Stores the plain values as they are at this moment; later turns of the knobs leave this
        // shore alone.
        for (size_t i = 0; i < shore.values.size(); ++i)
            shore.values[i] = processor.params[i]->convertFrom0to1 (processor.params[i]->getValue());
        slot = shore;
        label = "SHORE " + letter + "  " + processor.presetName + " (THE KNOBS)";
    }
    else if (result == emptyItem && slot.has_value())
    {
        slot.reset();
        label = "SHORE " + letter + "  EMPTY";
    }
    else if (result >= firstFactoryItem && result < firstFactoryItem + (int) presets.size())
    {
        const auto& preset = presets[(size_t) (result - firstFactoryItem)];
        slot = TavoBrumProcessor::Shore { preset.name, preset.values };
        label = "SHORE " + letter + "  " + preset.name;
    }
    else if (result >= firstFileItem && result - firstFileItem < files.size())
    {
        const auto& file = files.getReference (result - firstFileItem);
        const auto name = tavo::cappedName (file.getFileNameWithoutExtension());
        // When the file gives no values the slot is not touched and the label stays empty, so no
        // undo step is opened.
        if (const auto values = processor.filePresetValues (file))
        {
            slot = TavoBrumProcessor::Shore { name, *values };
            label = "SHORE " + letter + "  " + name;
        }
        else
        {
            failure = "SHORE " + letter + "  |  CANNOT READ " + name.toUpperCase() + "  |  NOTHING CHANGED";
        }
    }

    // Only a real change opens a named step: a name with nothing under it would
    // wait and label the next, unrelated change.
    const auto sameShore = [] (const std::optional<TavoBrumProcessor::Shore>& a,
                               const std::optional<TavoBrumProcessor::Shore>& b)
    { return a.has_value() == b.has_value() && (! a || (a->name == b->name && a->values == b->values)); };
    // Taking the same preset again gives equal name and values, and so no step.
    if (label.isNotEmpty() && ! sameShore (slot, processor.shores[(size_t) index]))
    {
        // The transaction must be opened before the swap, so that the swap lands under its name.
        processor.undoManager.beginNewTransaction (HistoryPanel::name (label));
        processor.swapShoresInStep (wanted);
    }

    if (say)
    {
        if (failure.isNotEmpty())
            say (failure);
        else
        {
            // Read back from the processor after the swap, so the message names what the shore now
            // holds.
            const auto& now = processor.shores[(size_t) index];
            say ("SHORE " + letter + "  |  " + (now ? now->name.toUpperCase() : juce::String ("EMPTY"))
                 + "  |  UNDO TAKES IT BACK");
        }
    }
    repaint();
}
} // namespace tavo::brum::ui
