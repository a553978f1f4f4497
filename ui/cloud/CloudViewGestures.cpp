/*
 * Turns mouse drags, wheel notches and double clicks on the picture into parameter changes, and
 * builds the caption text. A press finds its zone by hit test and stores starting values; each
 * later move passes the total offset since that press to turn, which works out the new value and
 * sends it through set. Since set opens a host change gesture on a parameter's first change,
 * endGestures has to follow when the drag or notch is over. A wheel notch takes the same path as a
 * small vertical drag, inside an undo step of its own. While a drag runs, hoverZone is also the
 * zone being dragged.
 */
#include "ui/cloud/CloudView.h"

#include "common/window/MenuClick.h"
#include "engine/ChoiceValues.h"
#include "engine/ParamTable.h"
#include "processor/TavoBrumProcessor.h"
#include "ui/stepnames/HistoryPanel.h"

#include <cmath>

namespace tavo::brum::ui
{
namespace
{
// Natural logarithm of 20: log(k) / ln20 takes a ratio k of 1 to 20 onto 0 to 1.
constexpr float ln20 = 2.9957323f;

juce::MouseCursor::StandardCursorType cursorFor (CloudView::Zone zone) noexcept
{
    switch (zone)
    {
        case CloudView::Zone::cloud: return juce::MouseCursor::DraggingHandCursor;
        case CloudView::Zone::strands:
        case CloudView::Zone::ground:
        case CloudView::Zone::sun: return juce::MouseCursor::UpDownResizeCursor;
        case CloudView::Zone::none: break;
    }
    return juce::MouseCursor::NormalCursor;
}

// Names the undo step of a wheel notch. The cloud has only ALTITUDE here because wheelStep forces
// the vertical axis, so a notch cannot change BODY.
const char* wheelLabel (CloudView::Zone zone) noexcept
{
    switch (zone)
    {
        case CloudView::Zone::cloud: return "ALTITUDE";
        case CloudView::Zone::strands: return "DECAY";
        case CloudView::Zone::ground: return "GROUND";
        case CloudView::Zone::sun: return "COLD";
        case CloudView::Zone::none: break;
    }
    return "";
}

// The value text the host sees for parameter `index` as it now stands.
juce::String valueText (TavoBrumProcessor& processor, int index)
{
    return processor.params[static_cast<size_t> (index)]->getCurrentValueAsText();
}
} // namespace

CloudView::CloudView (TavoBrumProcessor& processorToMove)
    : processor (processorToMove)
{
}

CloudView::~CloudView() = default;

float CloudView::sunRadius() const noexcept
{
    // Shared by the hit test and the drag gain as well as the painting, so a change here alters
    // all three. At height 200 and no glow the radius is 42.5.
    return 0.25f * static_cast<float> (getHeight()) * (0.85f + 0.3f * lightGlow);
}

float CloudView::plainValue (int index) const noexcept
{
    return processor.rawValues[static_cast<size_t> (index)]->load();
}

CloudView::Zone CloudView::zoneAt (juce::Point<float> p) const noexcept
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    // Written as a negation so that a NaN coordinate also ends in none. The right and bottom edges
    // are outside, and a view of zero size has no zones.
    if (! (p.x >= 0.0f && p.y >= 0.0f && p.x < w && p.y < h))
        return Zone::none;
    // The order of the tests settles overlaps: ground wins over a cloud hanging below the horizon,
    // and the cloud wins over the sun behind it.
    if (p.y > groundY)
        return Zone::ground;

    // The cloud's zone is 10 % larger than its drawn ellipse.
    const auto ex = (p.x - cloudCentre.x) / (1.1f * cloudRadii.x);
    const auto ey = (p.y - cloudCentre.y) / (1.1f * cloudRadii.y);
    if (ex * ex + ey * ey < 1.0f)
        return Zone::cloud;
    if (p.getDistanceFrom (sunCentre) < sunRadius())
        return Zone::sun;
    return Zone::strands;
}

void CloudView::mouseMove (const juce::MouseEvent& e)
{
    const auto zone = zoneAt (e.position);
    if (zone != hoverZone)
    {
        hoverZone = zone;
        repaint();
    }
    setMouseCursor (cursorFor (zone));
}

void CloudView::mouseExit (const juce::MouseEvent&)
{
    // During a drag the pointer may leave the view. hoverZone must survive that, because mouseDrag
    // passes it to turn.
    if (! dragging && hoverZone != Zone::none)
    {
        hoverZone = Zone::none;
        repaint();
    }
}

void CloudView::mouseDown (const juce::MouseEvent& e)
{
    // A menu click leaves the picture alone: no drag, no HIELO, no change of hover.
    if (isMenuClick (e))
        return;

    const auto zone = zoneAt (e.position);
    hoverZone = zone;
    dragging = zone != Zone::none;
    dragAxis = 0;
    pressPoint = e.position;
    // The cloud's size and height are taken at the press, so repeated drag events measure from
    // fixed values and do not add up on a cloud that is already moving.
    startRadius = cloudRadii.x;
    startCentreY = cloudCentre.y;
    switch (zone)
    {
        case Zone::strands: startValue = plainValue (param::decay); break;
        case Zone::ground: startValue = plainValue (param::ground); break;
        case Zone::sun: startValue = plainValue (param::cold); break;
        case Zone::cloud:
        case Zone::none: startValue = plainValue (param::size); break;
    }
}

void CloudView::mouseDrag (const juce::MouseEvent& e)
{
    if (! dragging || isMenuClick (e))
        return;

    // The offset is the whole distance since the press, not the step since the last event. Shift
    // quarters it, so choosing the cloud's axis then takes 20 real pixels.
    const auto offset = e.getOffsetFromDragStart().toFloat() * (e.mods.isShiftDown() ? 0.25f : 1.0f);
    if (hoverZone == Zone::cloud && dragAxis == 0)
    {
        // The axis is chosen once, after 5 pixels of movement.
        if (offset.getDistanceFromOrigin() < 5.0f)
            return;
        // 2 is sideways (BODY), 1 is vertical (ALTITUDE). An offset of (8, 5) gives 2 because 8 >
        // 7; (6, 5) gives 1.
        dragAxis = std::abs (offset.x) > 1.4f * std::abs (offset.y) ? 2 : 1;
    }
    turn (hoverZone, offset, pressPoint + offset);
}

void CloudView::mouseUp (const juce::MouseEvent& e)
{
    // The release of a menu click; a drag begun by a plain press always ends.
    if (isMenuClick (e) && ! dragging)
        return;

    endGestures();
    dragLabel.clear();
    dragging = false;
    // Exits were ignored during the drag, so the zone is looked up afresh; a release outside the
    // view gives none.
    hoverZone = zoneAt (e.position);
    repaint();
}

void CloudView::mouseDoubleClick (const juce::MouseEvent& e)
{
    if (isMenuClick (e))
        return;
    if (getLocalBounds().toFloat().contains (e.position))
        processor.toggleFreeze();
}

void CloudView::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const auto zone = zoneAt (e.position);
    if (zone == Zone::none)
        return;
    wheelStep (zone, e.position, wheel.deltaY);
}

// Plays one notch as a complete drag. A deltaY of 0.1 becomes 6 pixels upwards, which over the
// strands multiplies DECAY by exp(6 / 55), about 1.12.
void CloudView::wheelStep (Zone zone, juce::Point<float> position, float deltaY)
{
    pressPoint = position;
    startCentreY = cloudCentre.y;
    switch (zone)
    {
        case Zone::ground: startValue = plainValue (param::ground); break;
        case Zone::strands: startValue = plainValue (param::decay); break;
        case Zone::sun:
        case Zone::cloud:
        case Zone::none: startValue = plainValue (param::cold); break;
    }
    // The sideways branch of turn needs startRadius, which is not set here.
    dragAxis = 1;

    auto& undo = processor.undoManager;
    undo.beginNewTransaction (HistoryPanel::name (wheelLabel (zone)));
    turn (zone, { 0.0f, -60.0f * deltaY }, position);

    // The tree records parameter changes late; flushing now puts this notch in
    // its own step instead of the next one.
    processor.apvts.copyState();
    endGestures();
    dragLabel.clear();

    // A notch against a limit records nothing: leave no named step open for
    // the next change to fall into.
    if (undo.getNumActionsInCurrentTransaction() == 0)
        undo.beginNewTransaction();
}

void CloudView::endGestures()
{
    // Closes exactly the gestures that set opened; clearing the list lets the next drag open them
    // again.
    for (auto index : touched)
        processor.params[static_cast<size_t> (index)]->endChangeGesture();
    touched.clearQuick();
}

void CloudView::set (int index, float plain)
{
    auto* parameter = processor.params[static_cast<size_t> (index)];
    // The gesture opens at the first change rather than at the press, so a click without movement
    // starts none. The list keeps it to one begin per parameter.
    if (! touched.contains (index))
    {
        touched.add (index);
        parameter->beginChangeGesture();
    }
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
}

void CloudView::turn (Zone zone, juce::Point<float> offset, juce::Point<float> position)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    switch (zone)
    {
        case Zone::cloud:
            if (dragAxis == 2)
            {
                // The cloud's edge follows the mouse; near the middle the
                // radius moves with the offset instead, away from the side pressed.
                const auto d0 = std::abs (pressPoint.x - cloudCentre.x);
                float radius = 0.0f;
                // The threshold also keeps the divisor below away from zero, where one pixel would
                // make the radius leap.
                if (d0 > 0.2f * startRadius)
                    radius = startRadius * std::abs (position.x - cloudCentre.x) / d0;
                else
                    radius = pressPoint.x >= cloudCentre.x ? startRadius + offset.x : startRadius - offset.x;

                // A radius of 35 % of 0.42 w is BODY 0 and the full 0.42 w is 1. With w = 400,
                // startRadius 70 and the mouse going from 35 to 50 pixels off centre, the radius
                // is 100 and BODY about 38 %.
                const auto body = juce::jlimit (0.0f, 1.0f, (radius / (0.42f * w) - 0.35f) / 0.65f);
                set (param::size, body);
                dragLabel = "BODY  " + juce::String (juce::roundToInt (body * 100.0f)) + "%";
            }
            else
            {
                const auto y = (startCentreY + offset.y) / h;
                // A centre at 0.3 of the height gives 0 and one at 0.08 gives 1. Squaring makes
                // short delays finer to set: a centre at 0.19 gives a = 0.5, so 250 ms.
                const auto a = juce::jlimit (0.0f, 1.0f, (0.3f - y) / 0.22f);
                const auto seconds = a * a;

                const auto sync = static_cast<int> (plainValue (param::preSync));
                if (sync == 0)
                {
                    set (param::preDelay, juce::jlimit (0.0f, 1000.0f, 1000.0f * seconds));
                    dragLabel = "ALTITUDE  " + valueText (processor, param::preDelay);
                }
                else
                {
                    // The division whose length is closest on a log scale; ties go to the shorter.
                    const auto beat = view.bpm > 20.0 ? 60.0 / view.bpm : 3.0;
                    // The floor of 1 ms keeps the division and the logarithm below finite when the
                    // cloud is at its lowest.
                    const auto target = std::max (static_cast<double> (seconds), 0.001);
                    // Starts at 1 because 0 means unsynced: a drag picks among the divisions but
                    // never switches sync off.
                    int best = 1;
                    double bestError = 0.0;
                    for (int i = 1; i <= 6; ++i)
                    {
                        // On this scale half and double the target are equally far off.
                        const auto error = std::abs (std::log (getSyncBeats (i) * beat / target));
                        if (i == 1 || error < bestError)
                        {
                            best = i;
                            bestError = error;
                        }
                    }
                    set (param::preSync, static_cast<float> (best));
                    dragLabel = "ALTITUDE  " + getParamSpec (param::preSync).choices[best];
                }
            }
            break;

        case Zone::strands:
        {
            // Exponential, so equal distances give equal ratios: 55 pixels up multiplies the decay
            // by e, taking 2 s to about 5.4 s.
            const auto decay = juce::jlimit (0.2f, 60.0f, startValue * std::exp (offset.y / -55.0f));
            set (param::decay, decay);
            dragLabel = "DECAY  " + valueText (processor, param::decay);
            break;
        }

        case Zone::ground:
        {
            // Same law, a little slower: from 1.0, 49 pixels up gives 2.01, held at 2.0.
            const auto ground = juce::jlimit (0.25f, 2.0f, startValue * std::exp (offset.y / -70.0f));
            set (param::ground, ground);
            dragLabel = "GROUND  " + valueText (processor, param::ground);
            break;
        }

        case Zone::sun:
        {
            // Dragging the sun up by 0.9 of its radius sweeps COLD across 1 to 20 kHz.
            const auto k = juce::jlimit (1.0f, 20.0f, startValue / 1000.0f);
            // The start frequency becomes a position from 0 to 1 on a log scale, and the drag
            // moves it in units of the sun's present size. From 1 kHz, 0.45 of a radius upwards
            // gives f = 0.5, about 4472 Hz.
            const auto f = juce::jlimit (0.0f, 1.0f, std::log (k) / ln20 - offset.y / (0.9f * sunRadius()));
            set (param::cold, 1000.0f * std::pow (20.0f, f));
            dragLabel = "COLD  " + valueText (processor, param::cold);
            break;
        }

        case Zone::none:
            break;
    }

    repaint();
}

juce::String CloudView::captionText (TavoBrumProcessor& p)
{
    // Each value from what the audio used while that is fresh (at most 399 ms
    // old); a non-finite one would reach an int conversion, so the knob stands in.
    const auto read = [&p] (int index)
    {
        const auto now = juce::Time::getMillisecondCounter();
        // Unsigned subtraction stays right when the millisecond counter wraps: a stamp 16 ms
        // before the wrap read 16 ms after it gives 32. A stamp later than now becomes a huge age
        // and counts as stale.
        const auto fresh = static_cast<juce::uint32> (now - p.heardTimeMs.load()) <= 399u;
        const auto heard = p.heardValues[static_cast<size_t> (index)].load();
        return fresh && std::isfinite (heard) ? heard : p.rawValues[static_cast<size_t> (index)]->load();
    };

    const auto type = read (param::spaceType);
    const auto decay = read (param::decay);
    const auto body = read (param::size);

    const auto& types = getParamSpec (param::spaceType).choices;
    const auto typeIndex = static_cast<int> (type);
    // An index outside the six types leaves the name empty.
    const auto typeName = typeIndex >= 0 && typeIndex < 6 ? types[typeIndex] : juce::String();

    auto* decayParameter = p.params[param::decay];
    // The decay goes through the parameter's own text conversion, which expects a 0 to 1 value.
    return typeName + "   DECAY " + decayParameter->getText (decayParameter->convertTo0to1 (decay), 12)
         + "   BODY " + juce::String (juce::roundToInt (body * 100.0f));
}
} // namespace tavo::brum::ui
