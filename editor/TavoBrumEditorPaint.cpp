/*
 * Paints everything that lies behind the editor's child components, from back to front: sky,
 * stars, logo, status line, preset frame, module panels, hint, captions and the ring around the
 * freeze switch. Nothing is laid out here. Positions come from the bounds of the child components
 * and from moduleAreas, so the layout must have run first, and a component that moves or changes
 * visibility needs the area around it repainted too. Colours are read from the current skin on
 * each call.
 */
#include "editor/TavoBrumEditor.h"

#include "common/Utf8.h"

namespace
{
using tavo::brum::LookAndFeel;

// The uint8 parameter selects the withAlpha that takes 0 to 255 rather than the one that takes a
// fraction; 0xd9, for instance, is 217 of 255, about 85 % opaque.
juce::Colour alpha (juce::Colour c, juce::uint8 a) { return c.withAlpha (a); }

// The module panels' titles, in the order of moduleAreas, with the row that
// switches each one (-1: always on).
struct PanelTitle
{
    const char* title; // UTF-8
    int onRow;
};
constexpr std::array<PanelTitle, 8> panelTitles { {
    { "01  THE CLOUD", -1 },
    { "02  WIND", tavo::brum::param::windOn },
    { "03  LIGHT", tavo::brum::param::lightOn },
    { "04  RAIN", tavo::brum::param::rainOn },
    { "05  STORM", tavo::brum::param::stormOn },
    { "06  SHAPE", tavo::brum::param::shapeOn },
    { "07  THE MIXER", -1 },
    { "08  VAIVÉN", tavo::brum::param::vaivenOn },
} };
} // namespace

void TavoBrumEditor::Content::paint (juce::Graphics& g)
{
    auto& ed = editor;
    const auto& pal = tavo::brum::getPalette (tavo::brum::currentSkin()).colours;
    const float W = (float) getWidth();
    const float H = (float) getHeight();
    // Clamped because it serves below both as a blend position and as a factor of an opacity.
    const float freeze = juce::jlimit (0.0f, 1.0f, ed.view.freeze);

    // Night sky.
    g.setGradientFill (juce::ColourGradient (pal[0].brighter (0.06f), 0.0f, 0.0f, pal[0].darker (0.25f), 0.0f, H,
                                             false));
    g.fillRect (0.0f, 0.0f, W, H);

    // Stars from a fixed seed, so every partial repaint agrees with the rest.
    juce::Random stars (2026);
    // Each star takes four numbers in a fixed order, so skipping a draw would shift all the stars
    // after it. Positions are fractions of the size: a resize stretches the pattern instead of
    // reshuffling it.
    for (int i = 0; i < 140; ++i)
    {
        const float x = stars.nextFloat() * W;
        const float y = stars.nextFloat() * H;
        const float s = 0.6f + 1.3f * stars.nextFloat();
        const float a = 0.03f + 0.05f * stars.nextFloat();
        g.setColour (pal[8].withAlpha (a));
        g.fillEllipse (x, y, s, s);
    }

    // Logo: the second word takes the cool accent as HIELO holds.
    const auto logoFont = LookAndFeel::heading (24.0f);
    const float h = logoFont.getHeight();
    const float w1 = logoFont.getStringWidthFloat ("TAVO");
    g.setFont (logoFont);
    g.setColour (pal[7].brighter (0.2f));
    g.drawText ("TAVO", 24, 12, 120, 32, juce::Justification::centredLeft, true);
    g.setColour (pal[8].interpolatedWith (pal[9], freeze));
    // The gap is measured, not fixed: a first word 61.7 wide in a font 24 high puts this one at 24
    // + 61 + 10 = 95.
    g.drawText ("BRUM", 24 + (int) w1 + (int) (0.45f * h), 12, 220, 32, juce::Justification::centredLeft, true);

    if (ed.status.isNotEmpty())
    {
        g.setFont (LookAndFeel::font (11.0f));
        g.setColour (alpha (pal[8], 0xd9));
        g.drawFittedText (ed.status, { 200, 49, 600, 13 }, juce::Justification::centred, 1, 0.7f);
    }

    // The preset group's frame, from the right edge of "<" to that of ">".
    const auto preset = ed.presetKey.getBounds().toFloat();
    // The 52 is 26 on either side: a key from x 300 to 500 gets a frame from 274 to 526.
    const juce::Rectangle<float> frame (preset.getX() - 26.0f, preset.getY(), std::max (0.0f, preset.getWidth() + 52.0f),
                                        std::max (0.0f, preset.getHeight()));
    g.setColour (pal[3]);
    g.fillRoundedRectangle (frame, 3.0f);
    g.setColour (pal[2]);
    g.drawRoundedRectangle (frame, 3.0f, 1.0f);

    for (size_t i = 0; i < panelTitles.size(); ++i)
    {
        // The test for a negative row comes first, so rawOn is not asked about row -1.
        const bool on = panelTitles[i].onRow < 0 || ed.rawOn (panelTitles[i].onRow);
        LookAndFeel::drawPanel (g, ed.moduleAreas[i].toFloat(), tavo::utf8 (panelTitles[i].title), on);
    }

    if (ed.hint.isNotEmpty())
    {
        const auto area = ed.moduleAreas[0];
        g.setFont (LookAndFeel::font (11.0f));
        g.setColour (pal[11]);
        // Starting 160 in and being 174 narrower, the text ends 14 pixels before the panel's right
        // edge.
        g.drawText (ed.hint, area.getX() + 160, area.getY() + 9, area.getWidth() - 174, 14,
                    juce::Justification::centredRight, true);
    }

    const auto dim = tavo::legible::reach (pal[7], pal[1], 5.0f);
    g.setColour (dim);
    g.setFont (LookAndFeel::font (10.5f));
    for (const auto& [component, caption] : ed.captions)
        if (component->isVisible())
            g.drawText (caption, component->getX() - 18, component->getBottom(), component->getWidth() + 36, 15,
                        juce::Justification::centred, true);

    g.setFont (LookAndFeel::data (9.0f));
    if (ed.proc.wrapperType == juce::AudioProcessor::wrapperType_Standalone)
    {
        const auto tempo = ed.tempoKnob.getBounds();
        g.drawText ("THE APP'S OWN CLOCK", tempo.getRight() + 8, tempo.getY() + 12, 120, 12,
                    juce::Justification::centredLeft, true);
    }
    const auto sync = ed.preSyncBox.getBounds();
    g.drawText ("ALTITUDE SYNC", sync.getX(), sync.getBottom() + 2, sync.getWidth(), 11, juce::Justification::centred,
                true);
    // The knob's visibility tells which of the two control sets is laid out, so the text follows
    // the layout and not a parameter.
    if (! ed.vaivenPosKnob.isVisible())
    {
        const auto padX = ed.vaivenPadXKnob.getBounds();
        g.drawText (tavo::utf8 ("PAD X  ·  PAD Y   RIGHT-CLICK: MIDI LEARN"), padX.getX(), padX.getBottom() + 1, 240, 11,
                    juce::Justification::centredLeft, true);
    }
    else
    {
        g.drawText ("FROM A TO THE LAST SHORE", ed.vaivenPosKnob.getRight() + 16,
                    ed.vaivenTideShapeBox.getY() + 6, 150, 12, juce::Justification::centredLeft, true);
    }

    if (freeze > 0.02f)
    {
        g.setColour (pal[9].withAlpha (freeze * 0.25f));
        // The ring lies outside the switch's own bounds, so repainting the switch alone would
        // leave it stale. At a freeze of 0.5 its opacity is 0.125.
        g.drawRoundedRectangle (ed.freezeSwitch.getBounds().toFloat().expanded (3.0f), 5.0f, 2.0f);
    }
}
