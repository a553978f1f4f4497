/*
 * Turns menu results and key clicks into engine settings. A menu item's id carries the choice as
 * its list index plus one, since JUCE reports 0 for a dismissed menu; two high ids stand for
 * learning and for no target. Changes to the targets, the signs, the mode or the ON state call the
 * engine's endTouch before they write, and the keys are refreshed afterwards. Changing a target or
 * a sign also empties the stored template name.
 */
#include "pad/window/Panel.h"

#include "common/window/KeyNames.h"

#include <utility>

namespace tavo::pad
{
namespace
{
// Target ids run from 1 to the number of targets, so these two stay distinct as long as the list
// is shorter than 90000.
constexpr int learnItem = 90000;
constexpr int nothingItem = 90001;
// RANDOM picks only targets with a range fine enough to be moved by hand.
constexpr int randomMinSteps = 17;

juce::String slotKey (const char* letter, int slot)
{
    // Letter "t" and slot 2 give the setting "t2"; "c" and "d" are used the same way for corner
    // targets and corner signs.
    return letter + juce::String (slot);
}

juce::String axisHint (int slot)
{
    // Must agree with the mouse handlers, where the plain wheel or an Alt-drag moves axis 2 and
    // Shift moves axis 3.
    const juce::String hints[] = { " (left / right)", " (down / up)", " (scroll, " + brum::ui::keys::option + "-drag)",
                                   " (Shift+scroll, Shift-drag)" };
    return hints[juce::jlimit (0, 3, slot)];
}
} // namespace

//==============================================================================
void Panel::showTargetMenu (int slot)
{
    targetMenu (slot).showMenuAsync (
        juce::PopupMenu::Options().withTargetComponent (&targetKeys[(size_t) juce::jlimit (0, 3, slot)]),
        targetMenuAnswer (slot));
}

juce::PopupMenu Panel::targetMenu (int slot) const
{
    const auto corners = engine.isCorners();
    const juce::String letter (corners ? cornerLetter[juce::jlimit (0, 3, slot)] : axisLetter (slot));
    const auto current = engine.target (slot);

    juce::PopupMenu menu;
    menu.addSectionHeader (corners ? "CORNER " + letter : letter + axisHint (slot));
    // Offered for axes only: learning binds the axis with the slot's number, while in corner mode
    // the slot is a corner blended from X and Y.
    if (! corners)
        menu.addItem (learnItem, "MIDI LEARN " + letter + "  -  right-click the pad for all four", true, false);
    menu.addItem (nothingItem, "NOTHING", true, current == -1);
    menu.addSeparator();

    // Targets grouped by section, the sections in the order they first occur.
    std::vector<std::pair<juce::String, juce::PopupMenu>> sections;
    const auto& targets = engine.setup.targets;
    for (int n = 0; n < (int) targets.size(); ++n)
    {
        const auto section = engine.setup.sectionOf ? engine.setup.sectionOf (n) : juce::String();
        auto found = std::find_if (sections.begin(), sections.end(),
                                   [&section] (const auto& entry) { return entry.first == section; });
        // insert may move the vector's storage, so the iterator it returns replaces the old one.
        if (found == sections.end())
            found = sections.insert (sections.end(), { section, juce::PopupMenu() });
        // A null target is listed as "-" too, which keeps id = index + 1 for those after it.
        // Choosing it empties the slot, as NOTHING does.
        found->second.addItem (n + 1, targetName (n), true, n == current);
    }

    // With one unnamed section a sub-menu would only add a step, so its items go straight into the
    // menu. An empty target list has no section at all and the menu ends after NOTHING.
    if (sections.size() == 1 && sections.front().first.isEmpty())
    {
        for (juce::PopupMenu::MenuItemIterator item (sections.front().second); item.next();)
            menu.addItem (item.getItem());
        return menu;
    }
    for (auto& [section, items] : sections)
        menu.addSubMenu (section.isEmpty() ? "OTHER" : section, items);
    return menu;
}

Panel::Answer Panel::targetMenuAnswer (int slot)
{
    return [window = juce::Component::SafePointer<Panel> (this), slot] (int result) {
        if (window != nullptr)
            window->answerTargetMenu (slot, result);
    };
}

void Panel::answerTargetMenu (int slot, int result)
{
    if (result <= 0)
        return;

    if (result == learnItem)
    {
        if (learn)
            learn ({ slot }, juce::String ("PAD ") + axisLetter (slot), &targetKeys[(size_t) juce::jlimit (0, 3, slot)]);
        return;
    }

    // Result 3 is target 2. NOTHING becomes -1, fails the range check below and leaves the id
    // empty, which clears the slot.
    const auto n = result == nothingItem ? -1 : result - 1;
    const auto& targets = engine.setup.targets;
    juce::String id;
    if (juce::isPositiveAndBelow (n, (int) targets.size()) && targets[(size_t) n] != nullptr)
        id = targets[(size_t) n]->getParameterID();

    engine.endTouch();
    // Axes and corners store their targets under different letters, so a choice in one mode leaves
    // the other mode's targets alone.
    engine.set (slotKey (engine.isCorners() ? "c" : "t", slot), id);
    // Otherwise the hint line would go on naming a template that the slots no longer match.
    engine.set ("template", juce::String());
    refresh();
}

//==============================================================================
void Panel::showChoice (juce::Button& key, const juce::String& title, int count, int current,
                        const char* (*nameOf) (int), std::function<void (int)> chosen)
{
    choiceMenu (title, count, current, nameOf)
        .showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&key), choiceAnswer (std::move (chosen)));
}

juce::PopupMenu Panel::choiceMenu (const juce::String& title, int count, int current, const char* (*nameOf) (int))
{
    juce::PopupMenu menu;
    menu.addSectionHeader (title);
    for (int i = 0; i < count; ++i)
        menu.addItem (i + 1, nameOf (i), true, i == current);
    return menu;
}

Panel::Answer Panel::choiceAnswer (std::function<void (int)> chosen)
{
    return [window = juce::Component::SafePointer<Panel> (this), chosen = std::move (chosen)] (int result) {
        // The window is tested before the callback runs, because the callbacks bound to the keys
        // hold a plain pointer to it.
        if (window == nullptr || result <= 0)
            return;
        if (chosen)
            chosen (result - 1);
        window->refresh();
    };
}

// No refresh here or in chooseRate: choiceAnswer does it once the choice has run.
void Panel::chooseShape (int shape)
{
    engine.set ("shape", juce::jlimit (0, 5, shape));
    // A DRIFT drive starts its next leg from the anchor.
    engine.driftStep = -1;
}

void Panel::chooseRate (int rate)
{
    engine.set ("rate", juce::jlimit (0, 5, rate));
}

//==============================================================================
void Panel::flipCorner (int corner)
{
    engine.endTouch();
    engine.set (slotKey ("d", corner), ! engine.cornerDown (corner));
    engine.set ("template", juce::String());
    refresh();
}

void Panel::toggleOn()
{
    engine.endTouch();
    engine.set ("on", ! engine.isOn());
    refresh();
}

void Panel::toggleMode()
{
    engine.endTouch();
    // Only the flag changes; the targets of both modes stay stored, so switching back finds them
    // again.
    engine.set ("corners", ! engine.isCorners());
    refresh();
}

void Panel::toggleHold()
{
    engine.set ("hold", ! engine.isHold());
    refresh();
}

void Panel::toggleDrive()
{
    engine.setDrive (! engine.isDriveOn());
    refresh();
}

void Panel::sizeChanged()
{
    engine.set ("size", (double) juce::jlimit (0.1f, 1.0f, (float) sizeSlider.getValue()));
    // A repaint is enough, as the slider already stands at the new value and only the caption and
    // the drive's preview depend on it.
    repaint();
}

void Panel::resetPad()
{
    // The drive stops first, since a running one would move the dot away from the middle again.
    engine.setDrive (false);
    engine.endTouch();
    engine.handMove (0, 0.5f);
    engine.handMove (1, 0.5f);
    engine.handMove (2, 0.0f);
    engine.handMove (3, 0.0f);
    engine.endTouch();
    if (say)
        say ("PAD  |  RESET  |  THE DOT IN THE MIDDLE, Z / W AT 0, DRIVE OFF");
    refresh();
}

// Four different targets drawn from the window's generator.
void Panel::rollTargets()
{
    juce::StringArray names;
    const auto& targets = engine.setup.targets;

    std::vector<int> pool;
    if (engine.setup.allowRandom)
        for (int n = 0; n < (int) targets.size(); ++n)
            if (targets[(size_t) n] != nullptr && targets[(size_t) n]->getNumSteps() >= randomMinSteps)
                pool.push_back (n);

    // Four different targets are needed. With fewer, or with RANDOM not allowed, nothing is
    // written and nothing is announced.
    if (pool.size() >= 4)
    {
        // A Fisher-Yates shuffle: nextInt (k + 1) gives 0..k, so an entry may also stay where it
        // is. The first four entries are then a fair draw without repeats.
        for (int k = (int) pool.size() - 1; k >= 1; --k)
            std::swap (pool[(size_t) k], pool[(size_t) random.nextInt (k + 1)]);

        engine.endTouch();
        const auto corners = engine.isCorners();
        for (int k = 0; k < 4; ++k)
        {
            const auto n = pool[(size_t) k];
            engine.set (slotKey (corners ? "c" : "t", k), targets[(size_t) n]->getParameterID());
            // Signs exist for corners only; a roll in axis mode leaves the stored ones as they
            // were.
            if (corners)
                engine.set (slotKey ("d", k), random.nextBool());
            names.add (targetName (n));
        }
        engine.set ("template", juce::String());
    }

    if (say && ! names.isEmpty())
        say ("PAD  |  RANDOM  |  " + names.joinIntoString (" / "));
    refresh();
}
} // namespace tavo::pad
