/*
 * Checks where the panel puts its keys and what they show, in AXES and in CORNERS mode. One table
 * of expected bounds serves both modes, and the tests reach the panel's private parts through
 * PanelProbe. Changes made on the engine or its tree show up in the panel only after refresh() or
 * a timer callback, so one of the two comes between a change and its check.
 */
#include "tests/padwindow/PanelRig.h"

using namespace tavo;
using tavo::test::PanelProbe;
using tavo::test::PanelRig;
using Rect = juce::Rectangle<int>;

namespace
{
// One part of the panel with its expected bounds in each mode. An empty rectangle means that the
// part must be hidden in that mode.
struct Placed
{
    const char* what;
    // Looks the part up in the panel it is given, so the table can be built without a panel. A
    // std::function is needed because the slot entries capture their slot number.
    std::function<juce::Component& (pad::Panel&)> find;
    Rect axes, corners;
};

std::vector<Placed> designLayout()
{
    std::vector<Placed> placed = {
        { "close", PanelProbe::closeKey, { 624, 13, 64, 22 }, { 624, 13, 64, 22 } },
        { "on", PanelProbe::onKey, { 13, 164, 47, 22 }, { 13, 164, 47, 22 } },
        { "mode", PanelProbe::modeKey, { 62, 164, 47, 22 }, { 62, 164, 47, 22 } },
        { "hold", PanelProbe::holdKey, { 111, 164, 47, 22 }, { 111, 164, 47, 22 } },
        { "reset", PanelProbe::resetKey, { 160, 164, 47, 22 }, { 160, 164, 47, 22 } },
        { "templates", PanelProbe::templatesKey, { 13, 190, 96, 22 }, { 13, 190, 96, 22 } },
        { "random", PanelProbe::randomKey, { 111, 190, 96, 22 }, { 111, 190, 96, 22 } },
        { "drive", PanelProbe::driveKey, { 560, 42, 128, 30 }, { 560, 42, 128, 30 } },
        { "shape", PanelProbe::shapeKey, { 560, 78, 128, 24 }, { 560, 78, 128, 24 } },
        { "rate", PanelProbe::rateKey, { 560, 106, 128, 24 }, { 560, 106, 128, 24 } },
        { "size", PanelProbe::sizeSlider, { 560, 152, 128, 22 }, { 560, 152, 128, 22 } },
    };
    // The four slot rows are 28 pixels apart and 24 high, at y 44, 72, 100 and 128. In AXES mode
    // the target key runs from x 12 to 208. In CORNERS mode it ends at 180 and the sign key takes
    // 183 to 208, so both modes share the same right edge. The slot is captured by value because
    // the entries outlive the loop.
    for (int s = 0; s < 4; ++s)
    {
        placed.push_back ({ "target", [s] (pad::Panel& p) -> juce::Component& { return PanelProbe::targetKey (p, s); },
                            { 12, 44 + 28 * s, 196, 24 }, { 12, 44 + 28 * s, 168, 24 } });
        placed.push_back ({ "sign", [s] (pad::Panel& p) -> juce::Component& { return PanelProbe::signKey (p, s); },
                            {}, { 183, 44 + 28 * s, 25, 24 } });
    }
    return placed;
}
} // namespace

TEST (PadWindowLayout, EveryPartSitsWhereTheDesignPutsItInBothModes)
{
    PanelRig rig;
    // Both passes use the same panel, so the second one also proves that switching to CORNERS lays
    // out again what AXES had placed. The pad's square must not move between them.
    for (const bool corners : { false, true })
    {
        rig.engine->set ("corners", corners);
        rig.panel->refresh();
        EXPECT_EQ (PanelProbe::padArea (*rig.panel), Rect (218, 42, 332, 246));

        for (const auto& p : designLayout())
        {
            auto& component = p.find (*rig.panel);
            const auto expected = corners ? p.corners : p.axes;
            // A hidden part is checked for visibility only; whatever bounds it may still have do
            // not matter.
            if (expected.isEmpty())
            {
                EXPECT_FALSE (component.isVisible()) << p.what;
                continue;
            }
            EXPECT_TRUE (component.isVisible()) << p.what << " corners " << corners;
            EXPECT_EQ (component.getBounds(), expected) << p.what << " corners " << corners;
        }
    }
}

TEST (PadWindowLayout, WithoutRandomTheTemplatesKeySpansTheColumn)
{
    PanelRig::Options options;
    options.allowRandom = false;
    PanelRig rig (options);

    EXPECT_FALSE (PanelProbe::randomKey (*rig.panel).isVisible());
    // The key grows from 96 to 194 pixels, from x 13 to 207, which is where the random key would
    // have ended (111 + 96).
    EXPECT_EQ (PanelProbe::templatesKey (*rig.panel).getBounds(), Rect (13, 190, 194, 22));
}

// Undo, a template or a restored state change the mode without a key: the
// window follows within one tick of its timer.
TEST (PadWindowLayout, AModeChangeFromOutsideRelaysTheKeysOnTheNextTick)
{
    PanelRig rig;
    rig.panel->timerCallback();
    // Writes the tree property directly, past the engine's own setter and with no undo manager, as
    // a change from outside the panel would arrive. The callback before it lets the panel settle
    // in AXES mode first.
    rig.engine->padTree().setProperty ("corners", true, nullptr);

    rig.panel->timerCallback();
    for (int s = 0; s < 4; ++s)
    {
        EXPECT_TRUE (PanelProbe::signKey (*rig.panel, s).isVisible());
        EXPECT_EQ (PanelProbe::targetKey (*rig.panel, s).getWidth(), 168);
    }

    // The way back matters as well: the sign keys must hide again and the target keys regain their
    // full 196 pixels.
    rig.engine->padTree().setProperty ("corners", false, nullptr);
    rig.panel->timerCallback();
    EXPECT_FALSE (PanelProbe::signKey (*rig.panel, 0).isVisible());
    EXPECT_EQ (PanelProbe::targetKey (*rig.panel, 0).getWidth(), 196);
}

TEST (PadWindowLayout, KeysShowWhatThePadHolds)
{
    PanelRig rig;
    auto& panel = *rig.panel;
    auto text = [] (juce::Button& b) { return b.getButtonText(); };

    // A fresh pad: THE CLOUD in AXES mode.
    EXPECT_EQ (text (PanelProbe::targetKey (panel, 0)), "X   BODY");
    EXPECT_EQ (text (PanelProbe::targetKey (panel, 1)), "Y   DECAY");
    EXPECT_EQ (text (PanelProbe::targetKey (panel, 3)), "W   MIX");
    EXPECT_EQ (PanelProbe::targetKey (panel, 2).getTooltip(), "What Z moves (click to choose; MIDI LEARN is in the same menu)");
    EXPECT_EQ (text (PanelProbe::onKey (panel)), "ON");
    EXPECT_TRUE (PanelProbe::onKey (panel).getToggleState());
    EXPECT_EQ (text (PanelProbe::modeKey (panel)), "AXES");
    EXPECT_EQ (text (PanelProbe::driveKey (panel)), "DRIVE");
    EXPECT_EQ (text (PanelProbe::shapeKey (panel)), "CIRCLE");
    EXPECT_EQ (text (PanelProbe::rateKey (panel)), "1 BAR");
    // The expected value is the float 0.7f widened to double, which is not the same number as the
    // double 0.7 and would fail this comparison.
    EXPECT_DOUBLE_EQ (PanelProbe::sizeSlider (panel).getValue(), (double) 0.7f);

    // Another setup, with slots that name nothing and values out of range.
    rig.engine->applyTemplate (test::skiesTemplate(), false);
    // Makes slot 1 name something that cannot be moved; its key must then show a dash in place of
    // a name.
    rig.engine->set ("c1", "spaceType");   // not a target
    rig.engine->set ("on", false);
    rig.engine->set ("hold", true);
    rig.engine->setDrive (true);
    rig.engine->set ("shape", 9);
    rig.engine->set ("rate", -3);
    rig.engine->set ("size", 0.4);
    // None of the changes above reach the keys until this call, so it shows them all at once.
    panel.refresh();

    // The letters depend on the mode: slot 0 is X in AXES but W in CORNERS, and slot 1 changes
    // from Y to X.
    EXPECT_EQ (text (PanelProbe::targetKey (panel, 0)), "W   DECAY");
    EXPECT_EQ (text (PanelProbe::targetKey (panel, 1)), "X   -");
    EXPECT_EQ (text (PanelProbe::signKey (panel, 2)), "-");
    EXPECT_EQ (text (PanelProbe::signKey (panel, 0)), "+");
    EXPECT_EQ (text (PanelProbe::onKey (panel)), "OFF");
    EXPECT_FALSE (PanelProbe::onKey (panel).getToggleState());
    EXPECT_EQ (text (PanelProbe::modeKey (panel)), "CORNERS");
    // The mode key stays unlit even in CORNERS mode; only its text tells the mode.
    EXPECT_FALSE (PanelProbe::modeKey (panel).getToggleState());
    EXPECT_TRUE (PanelProbe::holdKey (panel).getToggleState());
    EXPECT_EQ (text (PanelProbe::holdKey (panel)), "HOLD");
    EXPECT_EQ (text (PanelProbe::driveKey (panel)), "DRIVE ON");
    EXPECT_TRUE (PanelProbe::driveKey (panel).getToggleState());
    // Values out of range still give a valid name: shape 9 shows DRIFT, and rate -3 shows 1/4, the
    // name that belongs to rate 0.
    EXPECT_EQ (text (PanelProbe::shapeKey (panel)), "DRIFT");
    EXPECT_EQ (text (PanelProbe::rateKey (panel)), "1/4");
    // The slider holds 0.4f widened to double, about 0.400000006, while the tree holds the double
    // 0.4. If showing the size wrote the slider's value back, the next check would see the
    // difference.
    EXPECT_DOUBLE_EQ (PanelProbe::sizeSlider (panel).getValue(), (double) 0.4f);
    // Showing the size wrote nothing back.
    EXPECT_DOUBLE_EQ ((double) rig.pad ("size"), 0.4);
}
