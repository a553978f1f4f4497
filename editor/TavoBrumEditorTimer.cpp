#include "editor/TavoBrumEditor.h"

#include "common/Utf8.h"

#include <cstring>

namespace
{
namespace param = tavo::brum::param;

// Repaints r of c, clipped to c's bounds.
void repaintWithin (juce::Component& c, juce::Rectangle<int> r)
{
    r = r.getIntersection (c.getLocalBounds());
    if (! r.isEmpty())
        c.repaint (r);
}
} // namespace

void TavoBrumEditor::timerCallback()
{
    openingReport.clear();

    // Nothing gives a new window focus: without it Esc and the undo keys
    // would need a click first.
    if (! focusTaken && isShowing())
    {
        focusTaken = true;
        grabKeyboardFocus();
    }

    presetKey.setButtonText (proc.presetName);

    if (randomDock != nullptr)
        randomDock->setOriginal (proc.randomSession.original.has_value(), proc.randomSession.showingOriginal);

    if (std::exchange (proc.randomRequested, false))
    {
        if (randomDock == nullptr)
            toggleRandomDock();
        if (randomDock != nullptr)
            randomDock->roll();
    }

    midiKey.setToggleState (proc.midiMap->learnTarget.load() >= 0, juce::dontSendNotification);

    const float freezeBefore = view.freeze;
    view = proc.engineA.readView();
    cloudView.view = view;

    const auto now = juce::Time::getMillisecondCounter();
    const float dt = cloudView.lastTickMs == 0 ? 0.033f : std::min (0.2f, (float) (now - cloudView.lastTickMs) * 0.001f);
    cloudView.lastTickMs = now;
    // The picture steps on while nobody sees it, so it shows again where it
    // would be, but nothing is painted for a window that cannot be seen, nor
    // are its shapes made.
    const bool seen = canBeSeen();
    cloudView.advance (dt, seen);
    listenForTips (seen);
    if (seen)
    {
        cloudView.repaint();
        // The strip stands still unless what it shows moves; repainting it
        // would paint the canvas beneath it on every tick.
        if (stripInputsMoved())
            vaivenStrip.repaint();
    }

    if (rawOn (param::vaivenPad) != padLayout)
    {
        layoutContent();
        repaintWithin (content, moduleAreas[7]);
    }

    if (std::abs (freezeBefore - view.freeze) > 0.001f)
    {
        repaintWithin (content, { 20, 10, 360, 36 });
        repaintWithin (content, freezeSwitch.getBounds().expanded (6));
    }

    const auto newHint = hintText();
    if (newHint != hint)
    {
        hint = newHint;
        const auto area = moduleAreas[0];
        repaintWithin (content, area.withHeight (30));
    }

    showHeard();

    std::array<bool, 6> onNow {};
    const std::array<int, 6> moduleRows { param::windOn, param::lightOn, param::rainOn,
                                          param::stormOn, param::shapeOn, param::vaivenOn };
    for (size_t i = 0; i < onNow.size(); ++i)
        onNow[i] = rawOn (moduleRows[i]);
    if (onNow != moduleFlags)
    {
        moduleFlags = onNow;
        content.repaint();
    }

    clearStaleStatus();
}

bool TavoBrumEditor::canBeSeen()
{
    // As isShowing, but the window's own state comes from the sight, which
    // asks the display server only on news: isShowing asks it every time.
    for (const juce::Component* c = this; c != nullptr; c = c->getParentComponent())
        if (! c->isVisible())
            return false;
    auto* peer = getPeer();
    return peer != nullptr && sight.canBeSeen (*peer);
}

// The tooltip window hears every mouse event through a listener on the
// whole desktop, and while one is listening the framework asks the display
// server where the mouse is ten times a second. Nobody points at a window
// that cannot be seen: it stops listening until the window shows again.
void TavoBrumEditor::listenForTips (bool seen)
{
    auto& desktop = juce::Desktop::getInstance();
    // The tooltip window listens only where the mouse can hover.
    if (seen == tipsListening || ! desktop.getMainMouseSource().canHover())
        return;
    tipsListening = seen;
    if (seen)
        desktop.addGlobalMouseListener (&tooltipWindow);
    else
        desktop.removeGlobalMouseListener (&tooltipWindow);
}

bool TavoBrumEditor::stripInputsMoved()
{
    decltype (stripInputs) now {};
    size_t i = 0;
    for (int n = 0; n < tavo::brum::numParams; ++n)
        now[i++] = proc.rawValues[(size_t) n]->load();
    for (const auto& shore : proc.shores)
        now[i++] = shore.has_value() ? 1.0f : 0.0f;
    now[i++] = proc.ferry.shownPosition.load();
    now[i++] = proc.ferry.shownPad.x.load();
    now[i++] = proc.ferry.shownPad.y.load();

    // Compared as bits: a value that stays NaN stays the same.
    const bool moved = ! stripInputsKnown || std::memcmp (now.data(), stripInputs.data(), sizeof (now)) != 0;
    stripInputs = now;
    stripInputsKnown = true;
    return moved;
}

// The first rule that holds names what keeps the cloud from being heard.
juce::String TavoBrumEditor::hintText() const
{
    const auto raw = [this] (int index) { return proc.rawValues[(size_t) index]->load(); };

    // Made once: a text made from its letters on every tick is an allocation a tick.
    static const juce::String noSound ("NO SOUND IN YET  |  PUT BRUM ON A TRACK THAT PLAYS");
    static const juce::String mixZero ("MIX 0  |  ONLY THE DRY IS HEARD");
    static const juce::String fadersDown ("EVERY FADER DOWN  |  NOTHING OF THE CLOUD IS HEARD");
    static const juce::String hielo ("HIELO  |  THE CLOUD HOLDS; WHAT YOU PLAY NOW STAYS DRY");
    static const juce::String gateShut ("GATE SHUT  |  IT OPENS ON THE NEXT HIT");
    static const juce::String noShores (tavo::utf8 ("VAIVÉN ON, NO SHORES YET  |  CLICK B TO TAKE A PRESET"));

    if (! proc.signalSeen.load())
        return noSound;
    if (raw (param::mix) < 0.01f)
        return mixZero;
    if (raw (param::cloudLevel) < 0.01f && raw (param::early) < 0.01f
        && (raw (param::rainOn) < 0.5f || raw (param::rainLevel) < 0.01f))
        return fadersDown;
    if (view.freeze > 0.5f)
        return hielo;
    if (raw (param::shapeOn) > 0.5f && raw (param::gateOn) > 0.5f && view.gate < 0.05f)
        return gateShut;
    if (raw (param::vaivenOn) > 0.5f
        && std::none_of (proc.shores.begin() + 1, proc.shores.end(), [] (const auto& s) { return s.has_value(); }))
        return noShores;
    return {};
}

// Marks on each control what the audio last used, while it differs from the
// control; values older than 399 ms count as gone.
void TavoBrumEditor::showHeard()
{
    // Made once: an identifier made from its letters is looked up in the
    // framework's string pool, under its lock, on every use.
    static const juce::Identifier heardKey ("heard");
    const bool fresh = juce::Time::getMillisecondCounter() - proc.heardTimeMs.load() <= 399u;
    const auto heard = [this] (int n) { return proc.heardValues[(size_t) n].load(); };
    const auto raw = [this] (int n) { return proc.rawValues[(size_t) n]->load(); };

    for (auto [slider, n] : heardKnobs)
    {
        auto* p = proc.params[(size_t) n];
        std::optional<double> wanted;
        // Stale values want no ghost: their conversion (a power on a skewed
        // range) is skipped, as it is on every tick without an audio device.
        if (fresh)
            if (const double h = (double) p->convertTo0to1 (heard (n)); std::abs (h - (double) p->getValue()) > 0.004)
                wanted = h;

        auto& props = slider->getProperties();
        std::optional<double> shown;
        if (props.contains (heardKey))
            shown = (double) props[heardKey];

        if (wanted.has_value() != shown.has_value() || (wanted && std::abs (*wanted - *shown) > 0.0015))
        {
            if (wanted)
                props.set (heardKey, *wanted);
            else
                props.remove (heardKey);
            slider->repaint();
        }
    }

    for (auto [button, n] : heardToggles)
    {
        const bool ghost = fresh && (heard (n) >= 0.5f) != (raw (n) >= 0.5f);
        auto& props = button->getProperties();
        if (ghost != props.contains (heardKey))
        {
            if (ghost)
                props.set (heardKey, heard (n) >= 0.5f);
            else
                props.remove (heardKey);
            button->repaint();
        }
    }

    // The heard choice is drawn over the box's own (LookAndFeel::drawLabel),
    // never written into its label: the box reads its selection back from the
    // label's text when, a message after a pick, it tells its parameter
    // binding, and a text written there in between would undo the pick.
    static const juce::Identifier heardChoiceKey ("heardChoice");
    for (auto [box, n] : heardChoices)
    {
        const float h = heard (n);
        const bool ghost = fresh && std::isfinite (h) && juce::roundToInt (h) != juce::roundToInt (raw (n));
        const auto& choices = tavo::brum::getParamSpec (n).choices;
        const int heardIndex = ghost ? juce::roundToInt (h) : -1;
        const auto text = juce::isPositiveAndBelow (heardIndex, choices.size()) ? choices[heardIndex] : juce::String();

        auto& props = box->getProperties();
        const auto* shown = props.getVarPointer (heardChoiceKey);
        const bool current = (bool) props.getWithDefault (heardKey, false) == ghost
                             && (ghost ? shown != nullptr && shown->toString() == text : shown == nullptr);
        if (! current)
        {
            props.set (heardKey, ghost);
            if (ghost)
                props.set (heardChoiceKey, text);
            else
                props.remove (heardChoiceKey);
            box->repaint();
        }
    }
}
