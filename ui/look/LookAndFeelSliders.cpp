// Faders, horizontal sliders and knobs: each shows what the audio last used
// ("heard") as its lit part and its own value as the thumb or pointer.
#include "ui/look/LookAndFeel.h"

#include "ui/look/Palette.h"

#include <algorithm>
#include <cmath>

namespace tavo::brum
{
namespace
{
// Null means that the audio and the control agree. Callers test the pointer, because a heard value
// of 0 is a real value.
const juce::var* heardOf (const juce::Slider& s) { return s.getProperties().getVarPointer ("heard"); }

// The limit keeps the lit part and its mark within the track or the arc, whatever number the
// property holds.
double heardValue (const juce::var& v) { return juce::jlimit (0.0, 1.0, (double) v); }

// Angles are in radians, clockwise from straight up, as JUCE gives them for rotary sliders. Screen
// y grows downwards, hence the minus: a quarter turn at radius 10 lands 10 to the right of the
// centre.
juce::Point<float> polar (juce::Point<float> c, float radius, float angle)
{
    return { c.x + radius * std::sin (angle), c.y - radius * std::cos (angle) };
}

void radialLine (juce::Graphics& g, juce::Point<float> c, float angle, float from, float to, float thickness)
{
    g.drawLine (juce::Line<float> (polar (c, from, angle), polar (c, to, angle)), thickness);
}

bool isVertical (juce::Slider::SliderStyle style)
{
    return style == juce::Slider::LinearVertical || style == juce::Slider::LinearBarVertical
           || style == juce::Slider::TwoValueVertical || style == juce::Slider::ThreeValueVertical;
}
} // namespace

void LookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                    float, float, juce::Slider::SliderStyle style, juce::Slider& slider)
{
    const auto& p = currentPalette();
    const float fx = (float) x, fy = (float) y, fw = (float) width, fh = (float) height;

    if (! isVertical (style))
    {
        // Horizontal sliders show neither heard, nor disabling, nor hovering.
        const float cy = fy + fh / 2.0f;
        g.setColour (p[6]);
        g.fillRect (fx, cy - 0.5f, fw, 1.0f);
        g.setColour (p.at (8, 0xcc));
        // sliderPos is a pixel position in the component, not a proportion, so the filled length
        // is its distance from the left end.
        g.fillRect (fx, cy - 1.5f, sliderPos - fx, 3.0f);
        g.fillRect (sliderPos - 1.0f, cy - 5.5f, 2.0f, 11.0f);
        return;
    }

    const float cx = fx + fw / 2.0f;
    g.setColour (p[3]);
    g.fillRoundedRectangle (cx - 3.0f, fy, 6.0f, fh, 3.0f);

    const auto* heard = heardOf (slider);
    // A vertical fader grows upwards, so the value is subtracted from the bottom. With fy 10, fh
    // 100 and a heard value of 0.25, sy is 85 and the fill below it is 25 high.
    const float sy = heard != nullptr ? fy + fh - (float) heardValue (*heard) * fh : sliderPos;

    g.setColour (slider.isEnabled() ? p.at (9, 0xbf) : p.at (7, 0x66));
    g.fillRoundedRectangle (cx - 2.0f, sy, 4.0f, fy + fh - sy, 2.0f);

    if (heard != nullptr)
    {
        // This mark is drawn before the thumb, which is wider and taller and so covers it where
        // the two meet.
        g.setColour (p[10]);
        g.fillRect (cx - 6.0f, sy - 1.0f, 12.0f, 2.0f);
    }

    g.setColour (slider.isMouseOverOrDragging() ? p[8] : p.at (8, 0xd9));
    g.fillRoundedRectangle (cx - 9.0f, sliderPos - 3.0f, 18.0f, 6.0f, 2.0f);
}

void LookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float proportion,
                                    float start, float end, juce::Slider& slider)
{
    const auto& p = currentPalette();
    const auto side = slider.getProperties()["side"].toString();
    const auto accent = side == "light" ? p[10] : side == "roll" ? p[9] : p.at (8, 0xcc);

    // The inset leaves room for the heard mark, which reaches 1 beyond the radius.
    const auto area = juce::Rectangle<float> ((float) x, (float) y, (float) width, (float) height).reduced (2.0f);
    const auto c = area.getCentre();
    const float size = std::min (area.getWidth(), area.getHeight());
    const float radius = size / 2.0f;
    const float range = end - start;
    const float own = start + proportion * range;

    const auto* heard = heardOf (slider);
    const float shown = heard != nullptr ? start + (float) heardValue (*heard) * range : own;
    // Ordering the two ends keeps the test below right when the end angle is smaller than the
    // start angle.
    const float litFrom = std::min (start, shown), litTo = std::max (start, shown);
    const bool enabled = slider.isEnabled();

    const int ticks = size > 44.0f ? 28 : 20;
    for (int i = 0; i < ticks; ++i)
    {
        // Each tick stands in the middle of its share of the arc, so it lights once the value
        // passes that middle. With 20 ticks, 0 lights none, 0.5 lights the first ten and 1 lights
        // them all.
        const float a = start + ((float) i + 0.5f) * range / (float) ticks;
        // A disabled knob shows its ticks as unlit, but the heard mark and the pointer are still
        // drawn.
        if (enabled && a >= litFrom && a <= litTo)
        {
            g.setColour (accent);
            radialLine (g, c, a, radius - 1.0f, radius - 6.0f, 2.0f);
        }
        else
        {
            g.setColour (p[6].brighter (0.3f));
            radialLine (g, c, a, radius - 1.0f, radius - 3.5f, 1.0f);
        }
    }

    if (heard != nullptr)
    {
        // Lit ticks on a "light" knob already use slot 10, so the mark takes slot 8 there to stand
        // out.
        g.setColour (side == "light" ? p[8] : p[10]);
        radialLine (g, c, shown, radius + 1.0f, radius - 7.0f, 2.2f);
    }

    // A small knob keeps a body of radius 0 rather than a negative one.
    const float body = std::max (0.0f, radius - 9.0f);
    g.setColour (p[3]);
    g.fillEllipse (juce::Rectangle<float> (2.0f * body, 2.0f * body).withCentre (c));
    g.setColour (slider.isMouseOverOrDragging() ? p.at (8, 0x99) : p[2].brighter (0.2f));
    g.drawEllipse (juce::Rectangle<float> (2.0f * body, 2.0f * body).withCentre (c), 1.0f);

    g.setColour (enabled ? p.at (8, 0xf2) : p.at (8, 0x59));
    // The knob's own value is drawn inside the body and the heard one across the ring of ticks, so
    // both can be read when they differ. The lengths scale with the body and shrink to nothing
    // when its radius is 0.
    radialLine (g, c, own, 0.25f * body, 0.92f * body, 1.6f);
}
} // namespace tavo::brum
