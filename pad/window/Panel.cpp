/*
 * Builds the keys and the size slider of the pad window, ties them to their actions, and keeps
 * what they show in step with the engine. State flows in a circle: a click writes a setting to the
 * engine, and refresh reads the engine back into the keys, called either by the action itself or
 * by the timer once it sees a new revision. The same timer stores the dot's path in a ring of
 * positions, which the painting fades out. The helpers at the end read and write axes and name
 * targets for the mouse handling, the menus and the painting.
 */
#include "pad/window/Panel.h"

#include "common/Finite.h"

namespace tavo::pad
{
namespace
{
constexpr int tickMs = 33;
// A trail entry lives 1 / 0.04 = 25 ticks, about 0.8 s at 33 ms a tick. At most one entry is added
// per tick, so with 32 places none is overwritten while it still shows; a smaller step needs a
// longer trail.
constexpr float agePerTick = 0.04f;

// Replaced only when it changed, so an unchanged key is not repainted.
void setTextIfChanged (juce::Button& key, const juce::String& text)
{
    if (key.getButtonText() != text)
        key.setButtonText (text);
}

const char* slotLetter (bool corners, int slot)
{
    // The corner table is indexed directly, hence the clamp to 0..3; the axis letter is looked up
    // with the slot as given.
    return corners ? cornerLetter[juce::jlimit (0, 3, slot)] : axisLetter (slot);
}
} // namespace

Panel::Panel (Engine& engineToShow, Style styleToUse, LearnHook learnHook, SayHook sayHook)
    : engine (engineToShow),
      style (std::move (styleToUse)),
      learn (std::move (learnHook)),
      say (std::move (sayHook))
{
    random.setSeedRandomly();
    bindKeys();

    sizeSlider.setSliderStyle (juce::Slider::LinearHorizontal);
    sizeSlider.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    // The same range sizeChanged clamps to; interval 0 leaves the slider without steps.
    sizeSlider.setRange (0.1, 1.0, 0.0);
    sizeSlider.setWantsKeyboardFocus (false);
    sizeSlider.onValueChange = [this] { sizeChanged(); };
    sizeSlider.setTooltip ("DRIVE SIZE: how far the shape reaches from where the dot was");
    addAndMakeVisible (sizeSlider);

    // Must follow bindKeys, which makes the keys it adds visible. In corner mode refresh shows the
    // signs again.
    for (auto& key : signKeys)
        key.setVisible (false);
    // refresh does not touch this key, so its visibility is settled here; resized gives it room by
    // the same flag.
    randomKey.setVisible (engine.setup.allowRandom);

    setWantsKeyboardFocus (true);
    refresh();
    startTimer (tickMs);
}

Panel::~Panel()
{
    stopTimer();
    // No release reaches a window that is gone: without this the engine would
    // keep DRIVE and the gesture end suspended, with the axis gestures open.
    releaseTouch();
}

void Panel::bindKeys()
{
    // No key toggles itself: the lit states come only from refresh. No key
    // takes the keyboard focus either, so Esc keeps reaching the window.
    auto add = [this] (juce::Button& key, std::function<void()> click, const juce::String& tip) {
        key.setClickingTogglesState (false);
        key.setWantsKeyboardFocus (false);
        key.onClick = std::move (click);
        key.setTooltip (tip);
        addAndMakeVisible (key);
    };

    for (int slot = 0; slot < 4; ++slot)
    {
        // The tooltip stays empty here because it names the slot's letter, which depends on the
        // mode: refresh writes it.
        add (targetKeys[(size_t) slot], [this, slot] { showTargetMenu (slot); }, {});
        add (signKeys[(size_t) slot], [this, slot] { flipCorner (slot); },
             "+ pulls this corner's control up as the dot comes near, - pulls it down");
    }
    add (onKey, [this] { toggleOn(); }, "The pad ON / OFF (OFF: moving it changes nothing; every setting stays)");
    add (modeKey, [this] { toggleMode(); },
         "AXES: X, Y, Z and W each move one control.  CORNERS: W X Y Z are four corners; the dot blends them");
    add (holdKey, [this] { toggleHold(); },
         "HOLD off: let go and the controls spring back.  On: they stay where you leave them");
    add (resetKey, [this] { resetPad(); },
         "RESET: the dot back to the middle, Z and W to 0, DRIVE off (the targets stay; UNDO takes it back)");
    add (templatesKey, [this] { showTemplates(); },
         "TEMPLATES: ready-made pad setups, and yours (SAVE THIS PAD AS A TEMPLATE)");
    add (randomKey, [this] { rollTargets(); }, "RANDOM: four new targets for the pad (UNDO takes them back)");
    // onClose is looked up at the click, so it can be assigned after construction; while it is
    // unset the key does nothing.
    add (closeKey, [this] { if (onClose) onClose(); },
         "Close the pad (ESC). It keeps working: MIDI and the DAW still move it");
    add (driveKey, [this] { toggleDrive(); },
         "DRIVE: the dot moves by itself in a shape, in time with the song. Touch the pad: your hand takes over; "
         "let go and the drive carries on from there");
    // The count of 6 goes with the 0..5 that chooseShape clamps to. The current shape is read at
    // the click, so the menu ticks the one in use then.
    add (shapeKey,
         [this] { showChoice (shapeKey, "DRIVE SHAPE", 6, engine.driveShape(), driveShapeName,
                              [this] (int shape) { chooseShape (shape); }); },
         "The shape the dot draws: CIRCLE, FIGURE 8, SWEEP, BOUNCE, SQUARE (corner to corner), DRIFT (wanders)");
    add (rateKey,
         [this] { showChoice (rateKey, "ONE TURN TAKES", 6, engine.driveRate(), driveRateName,
                              [this] (int rate) { chooseRate (rate); }); },
         "How long one turn of the shape takes, in time with the tempo: 1/4 note .. 8 bars");
}

//==============================================================================
void Panel::refresh()
{
    const auto corners = engine.isCorners();

    for (int slot = 0; slot < 4; ++slot)
    {
        const juce::String letter (slotLetter (corners, slot));
        auto& key = targetKeys[(size_t) slot];
        setTextIfChanged (key, letter + "   " + targetName (engine.target (slot)));
        key.setTooltip ("What " + letter + " moves (click to choose; MIDI LEARN is in the same menu)");

        auto& sign = signKeys[(size_t) slot];
        sign.setVisible (corners);
        setTextIfChanged (sign, engine.cornerDown (slot) ? "-" : "+");
    }

    const auto on = engine.isOn();
    setTextIfChanged (onKey, on ? "ON" : "OFF");
    // Silent, because a notification would run the key's click handler and flip the engine's
    // setting again.
    onKey.setToggleState (on, juce::dontSendNotification);
    setTextIfChanged (modeKey, corners ? "CORNERS" : "AXES");
    holdKey.setToggleState (engine.isHold(), juce::dontSendNotification);

    const auto driving = engine.isDriveOn();
    setTextIfChanged (driveKey, driving ? "DRIVE ON" : "DRIVE");
    driveKey.setToggleState (driving, juce::dontSendNotification);
    setTextIfChanged (shapeKey, driveShapeName (engine.driveShape()));
    setTextIfChanged (rateKey, driveRateName (engine.driveRate()));
    // Silent too: otherwise showing the engine's size would come back through sizeChanged as an
    // edit.
    sizeSlider.setValue (engine.driveSize(), juce::dontSendNotification);

    // The sign keys take their width from the target rows, so a change of mode, and no other
    // setting read here, needs a new layout.
    if (corners != layoutCorners)
    {
        layoutCorners = corners;
        resized();
    }
    repaint();
}

void Panel::timerCallback()
{
    const std::array<float, 2> point { { axisValue (0), axisValue (1) } };
    // lastPoint starts at -1, outside the pad's 0..1, so the first tick records a position even if
    // the dot rests at 0, 0.
    if (point != lastPoint)
    {
        lastPoint = point;
        trail[(size_t) trailHead] = { point[0], point[1], 0.0f };
        trailHead = (trailHead + 1) % (int) trail.size();
    }

    // Summed in floats, 25 steps of 0.04 may fall just short of 1: the last
    // step snaps, so a position is gone after exactly 25 ticks.
    for (auto& entry : trail)
        entry.age = entry.age + agePerTick > 1.0f - 0.5f * agePerTick ? 1.0f : entry.age + agePerTick;

    // Read before refresh and remembered, so a change that arrives while refresh runs is picked up
    // by the next tick.
    const auto revision = engine.revision.load();
    if (revision != lastRevision)
    {
        lastRevision = revision;
        refresh();
        // refresh has already asked for a repaint of the whole window.
        return;
    }

    // Repainted without looking for a change: the trail fades by itself, and Z, W and the target
    // values are not compared above.
    const auto area = padArea.expanded (4).getIntersection (getLocalBounds());
    if (! area.isEmpty())
        repaint (area);
}

//==============================================================================
float Panel::axisValue (int axis) const
{
    // An axis outside 0..3 reads the nearest one, and an absent axis reads 0.
    const auto* parameter = engine.axes[(size_t) juce::jlimit (0, 3, axis)];
    return parameter != nullptr ? tavo::finiteOr (parameter->getValue(), 0.0f) : 0.0f;
}

// A drag past the pad's edge may ask for 1.3 or -0.2, which is cut to 1 or 0. No gesture is opened
// here: the mouse handlers call this between the begin in mouseDown and the end in releaseTouch.
void Panel::writeAxis (int axis, float normalised)
{
    if (auto* parameter = engine.axes[(size_t) juce::jlimit (0, 3, axis)])
        parameter->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalised));
}

juce::String Panel::targetName (int targetIndex) const
{
    // Index -1 stands for no target and shows as "-", as do a null entry and an index past the
    // list.
    const auto& targets = engine.setup.targets;
    if (! juce::isPositiveAndBelow (targetIndex, (int) targets.size()) || targets[(size_t) targetIndex] == nullptr)
        return "-";
    return targets[(size_t) targetIndex]->getName (40).toUpperCase();
}
} // namespace tavo::pad
