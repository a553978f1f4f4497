#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace tavo::test
{
// A menu's top-level rows as plain data, read without showing the menu.
struct MenuRow
{
    int id = 0;
    juce::String text;
    bool ticked = false, enabled = true, header = false, separator = false;
    const juce::PopupMenu* subMenu = nullptr;
};

inline std::vector<MenuRow> rowsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuRow> rows;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        rows.push_back ({ item.itemID, item.text, item.isTicked, item.isEnabled, item.isSectionHeader,
                          item.isSeparator, item.subMenu.get() });
    }
    return rows;
}

// Every item of the menu and its sub-menus that carries an id.
inline std::vector<MenuRow> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<MenuRow> items;
    for (const auto& row : rowsOf (menu))
    {
        if (row.subMenu != nullptr)
            for (const auto& inner : itemsOf (*row.subMenu))
                items.push_back (inner);
        else if (row.id != 0)
            items.push_back (row);
    }
    return items;
}

inline juce::StringArray textsOf (const std::vector<MenuRow>& rows)
{
    juce::StringArray texts;
    for (const auto& row : rows)
        texts.add (row.separator ? juce::String ("---") : row.text);
    return texts;
}
} // namespace tavo::test
