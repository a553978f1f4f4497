/*
 * Turns presses, drags and releases on the strip into parameter changes, shore menus and messages.
 * A press is matched against the face now showing; it either opens a menu, says something, or
 * starts a drag by opening an undo transaction and a host gesture before the first value is set.
 * Drag events then send values through the same setters, and the release closes the step and the
 * gestures in endDrag. The two drag flags carry this state between events, while the geometry is
 * worked out afresh from the size and the route length.
 */
#include "ui/vaiven/VaivenStrip.h"

#include "common/Finite.h"
#include "common/Utf8.h"
#include "common/window/MenuClick.h"
#include "engine/ParamTable.h"
#include "ui/midi/MidiMenus.h"
#include "ui/stepnames/HistoryPanel.h"

namespace tavo::brum::ui
{
namespace
{
// These hit-test sizes repeat the numbers drawn in paintRoute and paintPad; change them together,
// or clicks will miss what is seen.
constexpr float boxHeight = 30.0f;
constexpr float trackTop = 32.0f;
constexpr float rowsLeft = 160.0f;
constexpr float rowPitch = 21.0f;
constexpr float rowHeight = 19.0f;
} // namespace

VaivenStrip::VaivenStrip (TavoBrumProcessor& p) : processor (p)
{
    setTooltip ("THE SHORES. A is always the knobs. Click B .. H to take a preset (or the knobs as they are now) "
                "as a shore. Drag along the line to send the ferry between them: the sound crosses, the knobs "
                "never move. Shores live in the song, not in presets");
}

VaivenStrip::~VaivenStrip()
{
    say = nullptr;
    setTooltip ({});
}

// The square is drawn from 0.5 to side + 0.5, so this allows a margin of 4 pixels around it and a
// puck on the edge can still be grabbed.
bool VaivenStrip::Geometry::inPuckArea (juce::Point<float> p) const
{
    return p.x >= -3.5f && p.x < side + 4.5f && p.y >= -3.5f && p.y < side + 4.5f;
}

VaivenStrip::Geometry VaivenStrip::geometry() const
{
    // A cell is an eighth of the width whatever the route length: a shorter route shortens the
    // track and leaves the boxes in place.
    Geometry g;
    g.width = (float) getWidth();
    g.cell = g.width / 8.0f;
    // The route's choice index 0..6 stands for 2..8 shores.
    g.stations = juce::jlimit (2, 8, (int) std::floor (tavo::finiteOr (plain (42), 0.0f)) + 2);
    // At zero height the side becomes -1, which setPuckFrom and paintPad each guard against.
    g.side = getHeight() >= 133 ? 131.0f : (float) getHeight() - 1.0f;
    return g;
}

float VaivenStrip::plain (int index) const
{
    return processor.rawValues[(size_t) index]->load (std::memory_order_relaxed);
}

juce::String VaivenStrip::shoreName (int slot) const
{
    const auto& shore = processor.shores[(size_t) slot];
    return shore ? shore->name : juce::String();
}

void VaivenStrip::tell (const juce::String& text) const
{
    if (say)
        say (text);
}

void VaivenStrip::mouseDown (const juce::MouseEvent& e)
{
    // One drag at a time: a second button pressed during a drag is not a new gesture.
    if (draggingFerry || draggingPuck)
        return;

    const auto pos = e.position;
    const auto g = geometry();

    // A menu click ends here on either face, so it can neither start a drag nor open a shore menu.
    if (isMenuClick (e))
    {
        if (padFace() && g.inPuckArea (pos))
            showMidiMenuFor (processor, { param::vaivenPadX, param::vaivenPadY }, "THE PAD", this, say);
        return;
    }

    if (! padFace())
    {
        // The whole area from the track down takes the ferry, with no test of x: it jumps to the
        // press and the setter clamps it.
        if (pos.y >= trackTop)
        {
            draggingFerry = true;
            // The transaction and the gesture come before the first value, so that the jump made
            // by the press belongs to the same undo step.
            processor.undoManager.beginNewTransaction (HistoryPanel::name (tavo::utf8 ("VAIVÉN  THE FERRY")));
            processor.gestures.begin (*processor.params[param::vaivenPos]);
            setPositionFrom (pos.x);
            repaint();
            return;
        }
        if (pos.y < 0.0f || pos.y >= boxHeight)
            return;
        for (int k = 0; k < 8; ++k)
        {
            // With cells 60 wide, box 1 takes x from 62 up to 118; the 4 pixels between
            // neighbouring boxes do nothing.
            const auto left = (float) k * g.cell + 2.0f;
            if (pos.x >= left && pos.x < left + (g.cell - 4.0f))
            {
                if (k == 0)
                    tell ("SHORE A  |  ALWAYS THE KNOBS  |  TURN A KNOB AND SHORE A CHANGES");
                else
                    showShoreMenu (k);
                return;
            }
        }
        return;
    }

    if (g.inPuckArea (pos))
    {
        draggingPuck = true;
        processor.undoManager.beginNewTransaction (HistoryPanel::name (tavo::utf8 ("VAIVÉN  THE PUCK")));
        processor.gestures.begin (*processor.params[param::vaivenPadX]);
        processor.gestures.begin (*processor.params[param::vaivenPadY]);
        setPuckFrom (pos);
        repaint();
        return;
    }
    if (pos.x < rowsLeft || pos.x >= g.width || pos.y < 0.0f)
        return;
    // At y 45 this gives row 2, 3 pixels in. At y 40 it gives row 1 with a remainder of 19, which
    // is the gap between rows and is ignored. Negative y was turned away above, since the cast
    // would make it row 0.
    const auto row = (int) (pos.y / rowPitch);
    if (row > 3 || pos.y - (float) row * rowPitch >= rowHeight)
        return;
    if (row == 0)
        tell ("CORNER W  |  ALWAYS THE KNOBS  |  TURN A KNOB AND W CHANGES");
    else
        showShoreMenu (row);
}

void VaivenStrip::mouseDrag (const juce::MouseEvent& e)
{
    if (draggingPuck)
        setPuckFrom (e.position);
    else if (draggingFerry)
        setPositionFrom (e.position.x);
    repaint();
}

void VaivenStrip::mouseUp (const juce::MouseEvent&)
{
    endDrag();
}

// Does nothing without a drag, so the release after a menu click or a shore click is harmless. The
// gestures ended here must match those begun in mouseDown.
void VaivenStrip::endDrag()
{
    if (! draggingPuck && ! draggingFerry)
        return;

    // The tree records a change up to half a second late: take the drag's last
    // values into the drag's own step before it ends.
    processor.apvts.copyState();
    // A press that moved nothing leaves no name waiting to label the next,
    // unrelated change.
    if (processor.undoManager.getNumActionsInCurrentTransaction() == 0)
        processor.undoManager.beginNewTransaction();

    if (draggingPuck)
    {
        draggingPuck = false;
        processor.gestures.end (*processor.params[param::vaivenPadX]);
        processor.gestures.end (*processor.params[param::vaivenPadY]);
        if (! vaivenOn())
            tell (tavo::utf8 ("VAIVÉN IS OFF  |  TURN IT ON TO HEAR THE PAD"));
    }
    else
    {
        draggingFerry = false;
        processor.gestures.end (*processor.params[param::vaivenPos]);
        if (! vaivenOn())
            tell (tavo::utf8 ("VAIVÉN IS OFF  |  TURN IT ON TO HEAR THE CROSSING"));
    }
}

// Maps the centre of the first station to 0 and that of the last to 1. With cells of 60 and five
// stations, x 150 gives (150 - 30) / 240 = 0.5, the third station. The lower bound on the span
// avoids a division by zero in a strip without width.
void VaivenStrip::setPositionFrom (float x)
{
    const auto g = geometry();
    const auto v = juce::jlimit (0.0f, 1.0f, (x - g.trackStart()) / std::max (g.span(), 1.0f));
    auto* position = processor.params[param::vaivenPos];
    position->setValueNotifyingHost (position->convertTo0to1 (v));
}

// The inverse of padToScreen, clamped to the square: y grows upwards, so with a side of 131 screen
// y 131.5 gives 0 and 0.5 gives 1.
void VaivenStrip::setPuckFrom (juce::Point<float> p)
{
    const auto g = geometry();
    if (g.side <= 0.0f)
        return;
    const auto x = juce::jlimit (0.0f, 1.0f, (p.x - 0.5f) / g.side);
    const auto y = juce::jlimit (0.0f, 1.0f, (g.side + 0.5f - p.y) / g.side);
    for (const auto& [index, value] : { std::pair { param::vaivenPadX, x }, std::pair { param::vaivenPadY, y } })
        processor.params[(size_t) index]->setValueNotifyingHost (processor.params[(size_t) index]->convertTo0to1 (value));
}
} // namespace tavo::brum::ui
