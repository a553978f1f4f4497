#include "editor/TavoBrumEditor.h"

#include "common/window/MenuClick.h"

namespace
{
// The dock and the VAIVÉN strip name their own steps.
template <typename Dock, typename Strip>
bool leftAlone (const juce::Component* c)
{
    if (c == nullptr)
        return true;
    if (dynamic_cast<const Strip*> (c) != nullptr)
        return true;
    for (auto* p = c->getParentComponent(); p != nullptr; p = p->getParentComponent())
        if (dynamic_cast<const Dock*> (p) != nullptr)
            return true;
    return false;
}

// A step that changed a setting of the pad and no parameter: named after the
// template it applied, else the first setting it changed, as the pad
// window's keys show it.
juce::String padLabel (const std::vector<std::pair<juce::Identifier, juce::var>>& changes, const juce::String& otherwise)
{
    for (const auto& [key, value] : changes)
        if (key.toString() == "template" && value.toString().isNotEmpty())
            return "WXYZ  " + value.toString();

    for (const auto& [key, value] : changes)
    {
        const bool isOn = value;
        const juce::String onOff (isOn ? "ON" : "OFF");
        const auto name = key.toString();
        if (name == "drive")
            return "WXYZ  DRIVE " + onOff;
        if (name == "hold")
            return "WXYZ  HOLD " + onOff;
        if (name == "on")
            return "WXYZ  " + onOff;
        if (name == "corners")
            return isOn ? "WXYZ  CORNERS" : "WXYZ  AXES";
    }
    return changes.empty() ? otherwise : juce::String ("WXYZ");
}

bool isLetter (const juce::KeyPress& key, char letter)
{
    const int code = key.getKeyCode();
    return code >= 0 && code <= 255 && std::tolower (code) == letter;
}
} // namespace

void TavoBrumEditor::mouseDown (const juce::MouseEvent& e)
{
    auto* c = e.eventComponent;
    if (leftAlone<RandomDock, VaivenStrip> (c))
        return;

    if (tavo::brum::ui::isMenuClick (e))
    {
        for (auto* p = c; p != nullptr; p = p->getParentComponent())
        {
            if (p->getProperties().contains ("midiTarget"))
            {
                const int target = (int) p->getProperties()["midiTarget"];
                if (target >= 0)
                {
                    openMidiMenu (target, *c);
                    return;
                }
                break;
            }
        }

        if (c == &content)
        {
            const auto point = e.getEventRelativeTo (&content).getPosition();
            for (const auto& zone : moduleZones())
            {
                if (zone.area.contains (point))
                {
                    showModuleMenu (zone);
                    return;
                }
            }
        }
    }

    // A control that moves on the press opened the step before it moved.
    if (! startedByControl (e))
        beginGesture (c);
}

void TavoBrumEditor::beginGesture (juce::Component* c)
{
    // A change still waiting in the tree belongs to the step before this one.
    proc.apvts.copyState();
    gestureStart = currentValues();
    ++gestureId;
    gestureBox = c != nullptr ? c->findParentComponentOfClass<juce::ComboBox>() : nullptr;
    if (auto* box = dynamic_cast<juce::ComboBox*> (c))
        gestureBox = box;
    proc.undoManager.beginNewTransaction();
}

void TavoBrumEditor::gestureStarting (const juce::MouseEvent& e)
{
    if (leftAlone<RandomDock, VaivenStrip> (e.eventComponent))
        return;
    beginGesture (e.eventComponent);
    startedBy = e.eventComponent;
    startedAt = e.eventTime;
}

bool TavoBrumEditor::startedByControl (const juce::MouseEvent& e)
{
    const bool same = startedBy != nullptr && startedBy == e.eventComponent && startedAt == e.eventTime;
    startedBy = nullptr;
    return same;
}

void TavoBrumEditor::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails&)
{
    // A notch on a control is a step of its own, named from the value before
    // it; the cloud view names its own notches, and a notch on anything else
    // changes no control.
    if (startedByControl (e))
        nameGesture();
}

void TavoBrumEditor::PadPanel::mouseDown (const juce::MouseEvent& e)
{
    if (! tavo::brum::ui::isMenuClick (e))
        tavo::brum::ui::GestureHost::tell (*this, e);
    tavo::pad::Panel::mouseDown (e);
}

void TavoBrumEditor::PadPanel::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    tavo::brum::ui::GestureHost::tell (*this, e);
    tavo::pad::Panel::mouseWheelMove (e, wheel);
}

void TavoBrumEditor::mouseUp (const juce::MouseEvent& e)
{
    if (leftAlone<RandomDock, VaivenStrip> (e.eventComponent))
        return;

    nameGesture();

    juce::Component::SafePointer<TavoBrumEditor> safe (this);
    const int gesture = gestureId;
    juce::Timer::callAfterDelay (300, [safe, gesture] {
        if (safe != nullptr && safe->gestureId == gesture)
            safe->nameGesture();
    });
}

juce::String TavoBrumEditor::gestureLabel (const tavo::brum::ParamValues& before, const tavo::brum::ParamValues& after)
{
    std::vector<int> changed;
    for (int k = 0; k < tavo::brum::numParams; ++k)
        if (std::abs (before[(size_t) k] - after[(size_t) k]) > 1e-6f)
            changed.push_back (k);

    if (changed.empty())
        return "CHANGE";

    const int first = changed.front();
    const auto name = tavo::brum::getParamSpec (first).name.toUpperCase();
    if (changed.size() > 1)
        return name + " + " + juce::String ((int) changed.size() - 1) + " MORE";

    auto* p = proc.params[(size_t) first];
    const auto text = [p] (float plain) { return p->getText (p->convertTo0to1 (plain), 24).trim(); };
    return name + "  " + text (before[(size_t) first]) + " > " + text (after[(size_t) first]);
}

void TavoBrumEditor::nameGesture()
{
    // The tree records a change up to 500 ms late: bring it into this step first.
    proc.apvts.copyState();

    auto& um = proc.undoManager;
    if (um.getNumActionsInCurrentTransaction() <= 0 || um.getCurrentTransactionName().isNotEmpty())
        return;

    // A gesture that ended where it began (a pad stroke that sprang back)
    // leaves no step, and REDO stays as it was.
    if (proc.recorder.currentStepChangesNothing())
    {
        um.undoCurrentTransactionOnly();
        return;
    }

    // Named from what the step itself holds: the value each parameter had
    // before the gesture began, and what it holds now. Motion under the
    // gesture (DRIVE, a controller) is in no step, so it names nothing.
    auto before = currentValues();
    auto after = before;
    for (const auto& change : proc.recorder.parameterChangesInCurrentStep())
    {
        if (juce::isPositiveAndBelow (change.index, tavo::brum::numParams))
        {
            before[(size_t) change.index] = change.before;
            after[(size_t) change.index] = change.after;
        }
    }
    auto label = gestureLabel (before, after);
    if (label == "CHANGE")
        label = padLabel (proc.recorder.padChangesInCurrentStep(), label);
    um.setCurrentTransactionName (tavo::brum::ui::HistoryPanel::name (label));
}

// A choice box changes after the release, when its list answers: the step
// that began on the box is named then.
void TavoBrumEditor::choiceChanged (juce::ComboBox& box)
{
    // Only the answer to the list the user opened; a later change of the box
    // by the host or an undo is not this gesture's.
    if (gestureBox == &box)
    {
        gestureBox = nullptr;
        nameGesture();
    }
}

bool TavoBrumEditor::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    if (key.getKeyCode() == juce::KeyPress::escapeKey && ! mods.isAnyModifierKeyDown())
    {
        if (proc.midiMap->learnTarget.load() >= 0)
        {
            proc.midiMap->cancelLearn();
            say ("MIDI LEARN CANCELLED");
        }
        else if (randomDock != nullptr)
            toggleRandomDock();
        else if (resetPanel != nullptr)
            toggleResetPanel();
        else if (padPanel != nullptr)
            togglePad();
        else if (historyPanel != nullptr)
            toggleHistory();
        else if (thanksPage.isVisible())
            thanksPage.setVisible (false);
        else if (rawOn (tavo::brum::param::freeze))
        {
            proc.toggleFreeze();
            say ("HIELO  |  LET GO  |  THE CLOUD FADES AT DECAY");
        }
        return true;
    }

    const int held = mods.getRawFlags();
    const int command = juce::ModifierKeys::commandModifier;
    const int commandShift = command | juce::ModifierKeys::shiftModifier;

    if (held == command && isLetter (key, 'z'))
        proc.undoManager.undo();
    else if ((held == command && isLetter (key, 'y')) || (held == commandShift && isLetter (key, 'z')))
        proc.undoManager.redo();
    else
        return false;

    return true;
}
