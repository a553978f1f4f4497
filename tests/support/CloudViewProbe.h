/*
 * Forwards each call to the CloudView passed in and keeps no state of its own, so one test can
 * look at several views. Reaching private members takes a friend declaration naming this struct in
 * this namespace, so renaming or moving it cuts the access. Some functions return copies, others
 * references into the view, which must not outlive it.
 */
#pragma once

#include "ui/cloud/CloudView.h"

namespace tavo::test
{
// Reaches the cloud view's private state for tests.
struct CloudViewProbe
{
    using View = tavo::brum::ui::CloudView;

    static View::Zone zoneAt (const View& v, juce::Point<float> p) { return v.zoneAt (p); }
    static float sunRadius (const View& v) { return v.sunRadius(); }

    // The reference is writable, so a test can set the field directly; the assignment runs no
    // other code of the view.
    static View::Zone& hoverZone (View& v) { return v.hoverZone; }
    static bool dragging (const View& v) { return v.dragging; }
    // This refers to the live string, so copy it to compare a label before and after an event.
    static const juce::String& dragLabel (const View& v) { return v.dragLabel; }
    static const juce::Array<int>& touched (const View& v) { return v.touched; }

    static float groundY (const View& v) { return v.groundY; }
    static juce::Point<float> cloudCentre (const View& v) { return v.cloudCentre; }
    static juce::Point<float> cloudRadii (const View& v) { return v.cloudRadii; }
    static juce::Point<float> sunCentre (const View& v) { return v.sunCentre; }
    static juce::Point<float> glowCentre (const View& v) { return v.glowCentre; }

    static int tick (const View& v) { return v.tick; }
    static int holdTicks (const View& v) { return v.holdTicks; }
    static bool shapesKept (const View& v) { return v.shapesKept; }
    static double clock (const View& v) { return v.clock; }
    static float& freezeAmount (View& v) { return v.freezeAmount; }
    static float& strike (View& v) { return v.strike; }
    static float& flash (View& v) { return v.flash; }
    static float& lightGlow (View& v) { return v.lightGlow; }
    // The array size is part of the type and must match the view's member, or this does not
    // compile.
    static std::array<float, 16>& lineGlow (View& v) { return v.lineGlow; }
    static const std::array<float, 6>& strikeLines (const View& v) { return v.strikeLines; }
    static const std::array<View::Raindrop, 64>& drops (const View& v) { return v.drops; }
    // References to single elements can dangle once the view resizes the vector.
    static const std::vector<View::Strand>& strands (const View& v) { return v.strands; }
    static const std::vector<juce::Point<float>>& strandPoints (const View& v) { return v.strandPoints; }
    static const std::vector<std::vector<juce::Point<float>>>& groundRows (const View& v) { return v.groundRows; }
    static const std::array<View::Spark, 8>& sparks (const View& v) { return v.sparks; }
    static const tavo::brum::render::LightBuffer& light (const View& v) { return v.light; }
};
} // namespace tavo::test
