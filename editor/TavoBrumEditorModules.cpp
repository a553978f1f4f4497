// The module menu: a right-click on a module panel's background switches the
// module on or off, resets it, or MIDI-learns its ON keys. Which controls
// belong to a module is decided by where they sit on the canvas.
#include "editor/TavoBrumEditor.h"

#include "common/Utf8.h"

namespace
{
namespace param = tavo::brum::param;

enum ModuleMenuIds
{
    resetId = 1,
    learnId = 2,
    firstOnKeyId = 100
};

// "06  SHAPE" -> "SHAPE": the panel titles without their numbers.
juce::String zoneTitle (const juce::String& built)
{
    if (built.isEmpty() || ! juce::CharacterFunctions::isDigit (built[0]))
        return built;
    return built.fromFirstOccurrenceOf ("  ", false, false).upToFirstOccurrenceOf ("  |", false, false).trim();
}

// The MIDI target of a control or of the first learnable thing inside it.
int targetOf (const juce::Component& c)
{
    if (c.getProperties().contains ("midiTarget"))
        return (int) c.getProperties()["midiTarget"];
    for (auto* child : c.getChildren())
        if (const int t = targetOf (*child); t >= 0)
            return t;
    return -1;
}

// An ON key's own name, for a module with more than one: "GATE" of "GATE".
juce::String onKeyName (int index)
{
    const auto label = tavo::brum::getParamSpec (index).name.toUpperCase();
    return label.contains (" ON") ? label.upToLastOccurrenceOf (" ON", false, false) : label;
}
} // namespace

std::vector<TavoBrumEditor::ModuleZone> TavoBrumEditor::moduleZones() const
{
    const std::array<std::pair<juce::String, std::vector<int>>, 8> built { {
        { "01  THE CLOUD", {} },
        { "02  WIND", {} },
        { "03  LIGHT", {} },
        { "04  RAIN", {} },
        { "05  STORM", {} },
        { "06  SHAPE", { param::shapeOn, param::gateOn } },
        { "07  THE MIXER", { param::dryOn } },
        { "08  " + tavo::utf8 ("VAIV\xc3\x89N"), { param::vaivenOn, param::vaivenTide } },
    } };

    std::vector<ModuleZone> zones;
    for (size_t i = 0; i < built.size(); ++i)
        zones.push_back ({ zoneTitle (built[i].first), moduleAreas[i], built[i].second });
    return zones;
}

void TavoBrumEditor::collectModule (const ModuleZone& zone, std::vector<int>& targets, std::vector<int>& onKeys)
{
    targets.clear();
    onKeys.clear();
    for (auto* child : content.getChildren())
    {
        if (! child->isVisible())
            continue;
        const auto b = child->getBounds();
        if (! zone.area.contains (b.getX() + b.getWidth() / 2, b.getY() + b.getHeight() / 2))
            continue;
        const int t = targetOf (*child);
        if (t < 0 || t >= tavo::brum::numParams || std::find (targets.begin(), targets.end(), t) != targets.end())
            continue;
        targets.push_back (t);
        const auto& spec = tavo::brum::getParamSpec (t);
        if (spec.kind == tavo::brum::ParamKind::Toggle && spec.id.endsWith ("On"))
            onKeys.push_back (t);
    }
    if (! zone.onKeys.empty())
        onKeys = zone.onKeys;
}

juce::PopupMenu TavoBrumEditor::buildModuleMenu (const ModuleZone& zone, const std::vector<int>& targets,
                                                 const std::vector<int>& onKeys) const
{
    juce::PopupMenu menu;
    if (targets.empty())
        return menu;

    const auto v = currentValues();
    const bool named = onKeys.size() >= 2;
    menu.addSectionHeader (zone.title);
    for (size_t i = 0; i < onKeys.size(); ++i)
    {
        const int j = onKeys[i];
        const auto name = named ? " " + onKeyName (j) : juce::String();
        menu.addItem (firstOnKeyId + (int) i, v[(size_t) j] >= 0.5f ? "TURN OFF" + name + "  (EVERY SETTING STAYS)"
                                                                    : "TURN ON" + name);
    }
    menu.addItem (resetId, "RESET " + zone.title + "  (back to the start; UNDO takes it back)");
    if (! onKeys.empty())
    {
        menu.addSeparator();
        menu.addItem (learnId, juce::String ("MIDI LEARN ...  (its ON key") + (named ? "s" : "") + ")");
    }
    return menu;
}

void TavoBrumEditor::showModuleMenu (const ModuleZone& zone)
{
    std::vector<int> targets, onKeys;
    collectModule (zone, targets, onKeys);
    if (targets.empty())
        return;

    buildModuleMenu (zone, targets, onKeys)
        .showMenuAsync (juce::PopupMenu::Options(), moduleMenuAnswerer (zone.title, targets, onKeys));
}

// The answer comes after the menu closes: it keeps copies and does nothing
// once the editor is gone.
std::function<void (int)> TavoBrumEditor::moduleMenuAnswerer (const juce::String& title, const std::vector<int>& targets,
                                                             const std::vector<int>& onKeys)
{
    return [safe = juce::Component::SafePointer<TavoBrumEditor> (this), title, targets, onKeys] (int id)
    {
        if (id == 0 || safe == nullptr)
            return;
        safe->answerModuleMenu (title, targets, onKeys, id);
    };
}

void TavoBrumEditor::answerModuleMenu (const juce::String& title, const std::vector<int>& targets,
                                       const std::vector<int>& onKeys, int id)
{
    if (id == learnId)
    {
        if (! onKeys.empty())
            openMidiMenuFor (onKeys, title, content);
        return;
    }

    // The values as they are now, not as they were when the menu opened.
    auto v = currentValues();
    juce::String step;
    if (id >= firstOnKeyId && id < firstOnKeyId + (int) onKeys.size())
    {
        const int j = onKeys[(size_t) (id - firstOnKeyId)];
        const bool wasOn = v[(size_t) j] >= 0.5f;
        v[(size_t) j] = wasOn ? 0.0f : 1.0f;
        step = (onKeys.size() >= 2 ? onKeyName (j) : title) + (wasOn ? "  OFF" : "  ON");
    }
    else if (id == resetId)
    {
        for (const int t : targets)
            v[(size_t) t] = tavo::brum::getParamSpec (t).def;
        if (! onKeys.empty())
            v[(size_t) onKeys.front()] = 1.0f;
        step = "RESET  " + title;
    }
    else
    {
        return;
    }

    // A step named with nothing under it would wait and label the next change.
    // A default of a skewed row read back through its range can differ from
    // the table by more than the write threshold and still be the same host
    // value: only a value the host would see move counts.
    const auto now = currentValues();
    bool changes = false;
    for (size_t k = 0; k < v.size(); ++k)
    {
        auto* p = proc.params[k];
        changes = changes || (std::abs (v[k] - now[k]) > 1e-6f && p->convertTo0to1 (v[k]) != p->getValue());
    }
    if (changes)
    {
        proc.apvts.copyState(); // a change the tree still holds belongs to the step before
        proc.setValues (v, tavo::brum::ui::HistoryPanel::name (step));
    }

    say (step + (step.endsWith ("OFF") ? "   (EVERY SETTING STAYS)" : "   (UNDO TAKES IT BACK)"));
}
