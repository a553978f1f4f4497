/*
 * Offers the built-in and user templates in a menu, then applies, deletes or saves one according
 * to the answer. The menu and the name dialog both answer later, through callbacks that hold a
 * SafePointer to the window, so a window closed meanwhile is left alone. The item id carries the
 * choice across that gap, and the list the menu was built from travels with the callback, so an
 * index still means the entry that was shown. Deleting and saving read the user's list afresh,
 * change it and write it back whole.
 */
#include "pad/window/Panel.h"

#include <algorithm>

namespace tavo::pad
{
namespace
{
// Each group of ids ends where the next begins: 1 to 999 are built-ins, 1000 to 1999 user
// templates, 2000 to 2999 deletions. A group that outgrew its range would be answered as the next
// one.
constexpr int userBase = 1000;
constexpr int deleteBase = 2000;
constexpr int saveItem = 3000;

void removeNamed (std::vector<Template>& list, const juce::String& name)
{
    list.erase (std::remove_if (list.begin(), list.end(), [&name] (const Template& t) { return t.name == name; }),
                list.end());
}
} // namespace

void Panel::showTemplates()
{
    auto user = listedUserTemplates();
    auto menu = templatesMenu (user);
    // The menu is already built here, so the list can be moved into the callback.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&templatesKey),
                        templatesAnswer (std::move (user)));
}

std::vector<Template> Panel::listedUserTemplates() const
{
    auto user = engine.userTemplates();
    // Entries past the cap get no id, but they stay stored: deleting and saving work on the full
    // list.
    if (user.size() > maxListedTemplates)
        user.resize (maxListedTemplates);
    return user;
}

juce::PopupMenu Panel::templatesMenu (const std::vector<Template>& user) const
{
    const auto current = engine.templateName();

    juce::PopupMenu menu;
    menu.addSectionHeader ("PAD TEMPLATES");
    const auto& builtIn = engine.setup.templates;
    // Ids start at 1 because JUCE answers 0 for a dismissed menu.
    for (size_t i = 0; i < builtIn.size(); ++i)
        menu.addItem ((int) i + 1, builtIn[i].name + (builtIn[i].corners ? "   (CORNERS)" : ""), true,
                      builtIn[i].name == current);

    if (! user.empty())
    {
        menu.addSectionHeader ("YOURS");
        juce::PopupMenu deletions;
        const auto listed = std::min (user.size(), maxListedTemplates);
        // Both menus share the index j: 1002 applies user[2] and 2002 deletes it.
        for (size_t j = 0; j < listed; ++j)
        {
            menu.addItem (userBase + (int) j, user[j].name, true, user[j].name == current);
            deletions.addItem (deleteBase + (int) j, user[j].name);
        }
        menu.addSubMenu ("DELETE ONE OF YOURS", deletions, true);
    }

    menu.addSeparator();
    menu.addItem (saveItem, "SAVE THIS PAD AS A TEMPLATE...");
    return menu;
}

Panel::Answer Panel::templatesAnswer (std::vector<Template> user)
{
    return [window = juce::Component::SafePointer<Panel> (this), user = std::move (user)] (int result) {
        if (window != nullptr)
            window->answerTemplates (result, user);
    };
}

void Panel::answerTemplates (int result, const std::vector<Template>& user)
{
    const auto& builtIn = engine.setup.templates;
    if (result < 1)
        return;

    if (result < userBase)
    {
        // Id 1 is builtIn[0]; an index past the end does nothing.
        if ((size_t) (result - 1) < builtIn.size())
            applyChosenTemplate (builtIn[(size_t) (result - 1)]);
    }
    else if (result < deleteBase)
    {
        if ((size_t) (result - userBase) < user.size())
            applyChosenTemplate (user[(size_t) (result - userBase)]);
    }
    else if (result < saveItem)
    {
        if ((size_t) (result - deleteBase) < user.size())
            deleteUserTemplate (user[(size_t) (result - deleteBase)].name);
    }
    else
    {
        // The dialog opens without blocking, so the refresh runs while it is still up.
        askTemplateName();
        refresh();
    }
}

void Panel::applyChosenTemplate (const Template& chosen)
{
    engine.applyTemplate (chosen, true);
    if (say)
        say ("PAD  |  " + engine.templateName());
    refresh();
}

// The file is read again at the moment of the choice: every entry of that
// name goes, whatever the file holds now.
void Panel::deleteUserTemplate (const juce::String& name)
{
    auto list = engine.userTemplates();
    removeNamed (list, name);
    const auto written = engine.writeUserTemplates (list);
    if (say)
        say (written ? "PAD  |  TEMPLATE DELETED" : "PAD  |  TEMPLATE NOT DELETED");
    refresh();
}

//==============================================================================
void Panel::askTemplateName()
{
    auto* dialog = makeSaveDialog().release();
    // The last argument makes JUCE delete the dialog once dismissed, which is why the unique_ptr
    // gave it up.
    dialog->enterModalState (true, juce::ModalCallbackFunction::create (saveDialogAnswer (*dialog)), true);
}

std::unique_ptr<juce::AlertWindow> Panel::makeSaveDialog()
{
    auto dialog = std::make_unique<juce::AlertWindow> ("SAVE THE PAD", "A name for this pad template",
                                                       juce::MessageBoxIconType::NoIcon, this);
    dialog->addTextEditor ("name", "MY PAD", {});
    dialog->addButton ("SAVE", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("CANCEL", 0, juce::KeyPress (juce::KeyPress::escapeKey));
    // The dialog's keys come first in its focus order: the name goes before
    // them, so the focus the dialog takes lands there and typing replaces it.
    dialog->getTextEditor ("name")->setExplicitFocusOrder (1);
    return dialog;
}

Panel::Answer Panel::saveDialogAnswer (juce::AlertWindow& dialog)
{
    return [window = juce::Component::SafePointer<Panel> (this),
            shown = juce::Component::SafePointer<juce::AlertWindow> (&dialog)] (int result) {
        // A dialog already gone yields an empty name, which saveAs ignores.
        const auto typed = shown != nullptr ? shown->getTextEditorContents ("name") : juce::String();
        if (window != nullptr)
            window->saveAs (result, typed);
    };
}

// A save under a name that exists replaces every entry of that name; the new
// one goes to the end of the list.
void Panel::saveAs (int result, const juce::String& typed)
{
    // " my pad " becomes "MY PAD", so names that differ only in case are saved as one. Cancel
    // answers 0, and a blank name saves nothing.
    const auto name = typed.trim().toUpperCase();
    if (result != 1 || name.isEmpty())
        return;

    auto list = engine.userTemplates();
    removeNamed (list, name);

    Template saved;
    saved.name = name;
    saved.corners = engine.isCorners();
    const auto pad = engine.padTree();
    for (int slot = 0; slot < 4; ++slot)
    {
        // Slot 2 reads "t2" and "c2"; a property the tree lacks gives an empty string.
        saved.t[(size_t) slot] = pad.getProperty ("t" + juce::String (slot)).toString();
        saved.c[(size_t) slot] = pad.getProperty ("c" + juce::String (slot)).toString();
        saved.d[(size_t) slot] = engine.cornerDown (slot);
    }
    list.push_back (std::move (saved));

    // A failed write leaves the pad's template name as it was.
    if (! engine.writeUserTemplates (list))
    {
        if (say)
            say ("PAD  |  TEMPLATE NOT SAVED");
        refresh();
        return;
    }

    engine.set ("template", name);
    if (say)
        say ("PAD  |  SAVED AS " + name);
    refresh();
}
} // namespace tavo::pad
