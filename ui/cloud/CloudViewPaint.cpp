#include "ui/cloud/CloudView.h"

#include "common/Utf8.h"
#include "ui/look/LookAndFeel.h"
#include "ui/look/Palette.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tavo::brum::ui
{
namespace
{
using render::FrameImage;
using render::Ink;
using render::LayerCache;
using render::lowerSkyline;

constexpr std::uint32_t P1 = 0x165667B1u;
constexpr std::uint32_t P2 = 0x27D4EB2Fu;

// A fraction as an alpha byte: 0 at or below 0, 255 at or above 1.
juce::uint8 alphaOf (float a) noexcept
{
    if (! (a > 0.0f))
        return 0;
    if (a >= 1.0f)
        return 255;
    return static_cast<juce::uint8> (juce::roundToInt (255.0f * a));
}

juce::Colour withAlpha (juce::Colour c, float a) { return c.withAlpha (alphaOf (a)); }

juce::String hintFor (CloudView::Zone zone)
{
    switch (zone)
    {
        case CloudView::Zone::cloud: return tavo::utf8 ("CARRY THE CLOUD UP: ALTITUDE  \xC2\xB7  STRETCH IT: BODY  \xC2\xB7  DOUBLE-CLICK: HIELO");
        case CloudView::Zone::strands: return tavo::utf8 ("PULL THE STRANDS OUT LONGER: DECAY  \xC2\xB7  DOUBLE-CLICK: HIELO");
        case CloudView::Zone::ground: return tavo::utf8 ("RAISE THE HILLS: GROUND  \xC2\xB7  DOUBLE-CLICK: HIELO");
        case CloudView::Zone::sun: return tavo::utf8 ("SINK THE SUN, THE CLOUD GOES COLD: COLD  \xC2\xB7  DOUBLE-CLICK: HIELO");
        case CloudView::Zone::none: break;
    }
    return {};
}

// How far a glyph's edge may reach beyond the box its words are laid out in.
constexpr float glyphReach = 2.0f;

// Sets text to chars only when they differ: words that stand still make no
// new string.
void keepText (juce::String& text, const char* chars)
{
    if (text != chars)
        text = chars;
}
} // namespace

CloudView::Faces CloudView::makeFaces()
{
    return { LookAndFeel::data (8.0f), LookAndFeel::data (9.0f), LookAndFeel::data (10.0f) };
}

// The colours of one paint, taken from the current skin's palette.
struct CloudView::Colours
{
    const Palette& palette;
    juce::Colour background; // B
    juce::Colour foreground; // F
    float strength;          // ducker and gate dim the strands and the ground
    bool inverted;           // a lightning strike swaps B and F
};

void CloudView::paint (juce::Graphics& g)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    if (getWidth() <= 0 || getHeight() <= 0)
        return;
    // Shapes kept back while the picture was unseen are made before it shows.
    makeKeptShapes();

    const auto& palette = currentPalette();
    // HIELO cools the ink, THE LIGHT warms it.
    const auto ink = palette[8].interpolatedWith (palette[9], 0.15f + 0.6f * freezeAmount)
                               .interpolatedWith (palette[10], 0.55f * lightGlow);
    const auto dark = palette[3].darker (0.7f);
    const bool inverted = strike > 0.5f;
    const Colours c { palette,
                      inverted ? ink : dark,
                      inverted ? dark : ink,
                      juce::jlimit (0.15f, 1.0f, (0.6f * view.duck + 0.4f) * view.gate),
                      inverted };

    // The picture is composed at the display's resolution and put on the screen in one piece.
    frame.begin (g, getWidth(), getHeight());
    auto& f = frame.graphics();
    const auto scale = frame.getScale();

    // Before the first step there is no geometry to draw the picture from.
    const bool drawn = tick > 0;
    // Thunder shakes the picture; a frozen one jitters by a pixel every other tick.
    const auto jitter = freezeAmount > 0.5f ? static_cast<float> (tick % 2) : 0.0f;
    const auto shake = drawn ? 2.5f * thunderGlow * std::sin (2.3f * static_cast<float> (tick)) + jitter : 0.0f;
    // The light follows the shake on the display's whole rows.
    lightShift = (static_cast<int> (shake * scale * 256.0f) + 128) >> 8;

    // The background and the sky change only from row to row: they are
    // painted as one column of pixels and spread across the frame.
    const auto skyTop = c.background, skyBottom = c.background.interpolatedWith (c.foreground, 0.1f + 0.1f * lightGlow);
    frame.fillRows ([&] (juce::Graphics& column)
    {
        column.setColour (c.background);
        column.fillRect (0.0f, 0.0f, w, h);
        if (! drawn)
            return;
        column.addTransform (juce::AffineTransform::translation (0.0f, shake));
        paintSky (column, skyTop, skyBottom);
    });

    if (drawn)
    {
        juce::Graphics::ScopedSaveState shaken (f);
        f.addTransform (juce::AffineTransform::translation (0.0f, shake));

        paintSun (c, shake);
        paintRidge (c, shake);
        paintStrandLight (f, c);
        // Lines and shapes filled straight into the frame land where the shaken context would put them.
        const auto shakenRects = juce::AffineTransform::translation (0.0f, shake);
        const auto shakenPaths = frame.pathTransform (shakenRects);
        paintRain (c, shakenPaths);
        if (! groundRows.empty())
            paintGroundLight (f, c, shakenPaths);
        frame.fillRect ({ 0.0f, groundY, w, 0.6f }, shakenRects, c.foreground.withAlpha (static_cast<juce::uint8> (0x59)));
        paintSparksAndLightning (f, c, shakenRects);
    }

    paintInstruments (f, c);
    paintTexts (f, c);
    frame.roundCorners (4.0f);
    frame.present (g);
}

void CloudView::paintSky (juce::Graphics& g, juce::Colour top, juce::Colour bottom)
{
    const auto w = static_cast<float> (getWidth());
    g.setGradientFill (juce::ColourGradient (top, 0.0f, 0.0f, bottom, 0.0f, groundY, false));
    g.fillRect (0.0f, 0.0f, w, groundY);
}

void CloudView::paintSun (const Colours& c, float shake)
{
    const auto radius = sunRadius();
    const auto sx = sunCentre.x, sy = sunCentre.y;
    const auto sun = c.palette[10].interpolatedWith (c.palette[8], 0.35f - 0.3f * lightGlow)
                                  .interpolatedWith (c.palette[9], freezeAmount);

    sunPath.clear();
    sunPath.addEllipse (sx - radius, sy - radius, 2.0f * radius, 2.0f * radius);

    // The disc changes only with its colour, place and size, and the shake.
    LayerCache::Key key;
    key.place = { sx, sy };
    key.size = { radius, radius };
    key.shake = shake;
    key.ink = sun.getARGB();
    key.version = c.inverted ? 1 : 0;
    const auto& disc = sunLayer.refreshPixels (frame.getScale(), juce::Rectangle<float> (sx - radius, sy - radius + shake, 2.0f * radius, 2.0f * radius).expanded (1.0f),
                                         key, [&] (juce::Image& image, const juce::AffineTransform& base)
    {
        // The gradient over the disc's square, cut to the disc, shaken.
        FrameImage::Placement at;
        at.add (base);
        at.add (juce::AffineTransform::translation (0.0f, shake));
        FrameImage::fillGradientInside (image, at, sunPath, { sx - radius, sy - radius, 2.0f * radius, 2.0f * radius },
                                        juce::ColourGradient (sun.withAlpha (static_cast<juce::uint8> (c.inverted ? 128 : 217)), 0.0f, sy - radius,
                                                              sun.withAlpha (static_cast<juce::uint8> (0x40)), 0.0f, sy, false));
    });
    frame.blend (disc, sunLayer.left(), sunLayer.top());

    // Bars thicker downwards, sliding slowly with the drift and jumping back,
    // inside the disc; its cut is kept while the disc stays.
    const auto shaken = juce::AffineTransform::translation (0.0f, shake);
    frame.clipTo (sunClip, sunPath, juce::Rectangle<float> (sx - radius, sy - radius, 2.0f * radius, 2.0f * radius), shaken, { sx, sy, radius });
    const auto slide = std::fmod (3.0f * driftPhase, 0.078f * radius);
    for (int n = 0; n <= 8; ++n)
    {
        const auto fn = static_cast<float> (n);
        frame.fillRect ({ sx - radius, sy - 0.62f * radius + fn * 0.62f * radius / 8.0f + slide, 2.0f * radius, 0.8f + 0.5f * fn }, shaken,
                        c.background, sunClip);
    }
}

void CloudView::paintRidge (const Colours& c, float shake)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    // The far ridge rises towards both sides and is lowest in the middle; its
    // shape follows only the size and the horizon.
    const std::array<float, 3> shapeFor { w, h, groundY };
    if (shapeFor != ridgeShapeFor)
    {
        ridgeShapeFor = shapeFor;
        ridgePath.clear();
        ridgeFill.clear();
        ridgePath.startNewSubPath (0.0f, groundY);
        ridgeFill.startNewSubPath (0.0f, groundY);
        for (float x = 0.0f; x <= w + 4.0f; x += 4.0f)
        {
            const auto t = x / w;
            const auto e = std::abs (2.0f * t - 1.0f);
            const auto y = groundY - 0.32f * h * std::pow (octaveNoise (4, 6.0f * t, 9.0f, 1.0f), 1.4f) * (0.9f * e + 0.3f);
            ridgePath.lineTo (x, y);
            ridgeFill.lineTo (x, y);
        }
        ridgeFill.lineTo (w, groundY);
        ridgeFill.closeSubPath();
        ridgeStrokeScale = 0.0f;
    }

    LayerCache::Key key;
    key.place = { 0.0f, groundY };
    key.size = { w, h };
    key.shake = shake;
    key.ink = c.foreground.getARGB();
    key.backdrop = c.background.getARGB();
    // The crest line's stroke reaches a little beyond the points.
    const juce::Range<float> rows { ridgePath.getBounds().getY() + shake - 2.0f, groundY + shake + 2.0f };
    const auto& ridge = ridgeLayer.refreshPixels (frame.getScale(), { 0.0f, rows.getStart(), w, rows.getLength() }, key,
                                                  [&] (juce::Image& image, const juce::AffineTransform& base)
    {
        FrameImage::Placement at;
        at.add (base);
        at.add (juce::AffineTransform::translation (0.0f, shake));
        FrameImage::fillPathInto (image, at, ridgeFill, c.background);

        // Scan lines inside the ridge.
        auto cut = FrameImage::cutTo (image, at, ridgeFill);
        const auto top = groundY - 0.4f * h;
        for (auto y = top; y < groundY; y += 2.0f)
            FrameImage::fillRectInside (image, at, cut, { 0.0f, y, w, 0.5f },
                                        withAlpha (c.foreground, 0.3f * (1.0f - (groundY - y) / (0.4f * h)) + 0.16f));

        // The crest's outline, as stroking it here would make it, is made once
        // for its shape and the display's scale, and filled.
        const auto physicalScale = at.physicalScale();
        if (physicalScale != ridgeStrokeScale)
        {
            ridgeStrokeScale = physicalScale;
            ridgeStroke.clear();
            juce::PathStrokeType (0.6f).createStrokedPath (ridgeStroke, ridgePath, {}, physicalScale);
        }
        FrameImage::fillPathInto (image, at, ridgeStroke, c.foreground.withAlpha (static_cast<juce::uint8> (0x99)));
    });
    frame.blend (ridge, ridgeLayer.left(), ridgeLayer.top());
}

void CloudView::paintStrandLight (juce::Graphics& g, const Colours& c)
{
    const auto k = c.strength;
    // The strands in the ink, the ghosts of a tear red- and cyan-shifted.
    const auto s = beginLight (g, { Ink { c.foreground.getFloatRed(), c.foreground.getFloatGreen(), c.foreground.getFloatBlue() },
                                    Ink { 0.55f * k, 0.06f * k, 0.1f * k },
                                    Ink { 0.06f * k, 0.5f * k, 0.6f * k } });
    const auto ink = light.canvas (0), redGhost = light.canvas (1), cyanGhost = light.canvas (2);
    const auto spread = (3.0f * flash + 2.0f) * s;

    for (const auto& strand : strands)
    {
        if (strand.count < 2)
            continue;
        const auto amount = 0.85f * k * strand.brightness;
        const auto* points = strandPoints.data() + strand.first;
        ink.polyline (points, strand.count, s, amount);
        if (! strand.torn)
            continue;
        // A red-shifted and a cyan-shifted ghost either side of a tear.
        redGhost.polyline (points, strand.count, s, 1.0f, -spread);
        cyanGhost.polyline (points, strand.count, s, 1.0f, spread);
    }

    showLight (g, c.background, c.inverted);
}

void CloudView::paintRain (const Colours& c, const juce::AffineTransform& shaken)
{
    const auto h = static_cast<float> (getHeight());
    const auto wind = view.windDepth;
    const auto colour = c.foreground.withAlpha (static_cast<juce::uint8> (0x8C));
    const auto line = [&] (float x1, float y1, float x2, float y2) { frame.fillLine ({ x1, y1, x2, y2 }, 0.5f, shaken, colour); };

    for (const auto& drop : drops)
    {
        if (! drop.live)
            continue;
        // Drops start low in the cloud, accelerate to the bottom and drift with the wind.
        const auto x = cloudCentre.x + 1.1f * cloudRadii.x * drop.pan - 14.0f * wind * drop.fall;
        const auto y = cloudCentre.y + 0.4f * cloudRadii.y + (h - cloudCentre.y) * drop.fall * drop.fall;
        const auto length = juce::jlimit (8.0f, 30.0f, 18.0f / drop.rate);
        const auto slant = 4.0f * wind;
        line (x, y, x - slant, y + length);
        line (x + 1.6f, y - 3.0f, x + 1.6f - slant, y + length - 3.0f);
        line (x + 3.2f, y - 6.0f, x + 3.2f - slant, y + length - 6.0f);
    }
}

void CloudView::paintGroundLight (juce::Graphics& g, const Colours& c, const juce::AffineTransform& shaken)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());
    const auto s = beginLight (g, { Ink { c.foreground.getFloatRed(), c.foreground.getFloatGreen(), c.foreground.getFloatBlue() } });
    const auto width = light.getWidth();

    // Nearer rows hide farther ones: each row lowers the skyline the next may light above.
    horizon.assign (static_cast<size_t> (width), static_cast<float> (light.getHeight() + 1));
    const auto canvas = light.canvas (0, horizon.data());
    const auto k = c.strength;

    for (int r = static_cast<int> (groundRows.size()) - 1; r >= 0; --r)
    {
        const auto& row = groundRows[static_cast<size_t> (r)];
        const auto level = (0.3f + 0.7f * static_cast<float> (r) / 26.0f) * (0.4f * k + 0.6f);
        const auto count = static_cast<int> (row.size());

        canvas.polyline (row.data(), count, s, level);
        lowerSkyline (horizon.data(), width, row.data(), count, s);

        if (r > 0)
        {
            const auto& farther = groundRows[static_cast<size_t> (r - 1)];
            canvas.lines (row.data(), farther.data(), std::min (count, static_cast<int> (farther.size())), 3, s, 0.8f * level);
        }
    }

    // Everything drawn so far below the ground's skyline is covered.
    maskPath.clear();
    maskPath.startNewSubPath (0.0f, h + 40.0f);
    for (int col = 0; col < width; col += 2)
        maskPath.lineTo (static_cast<float> (col) / s, std::min (horizon[static_cast<size_t> (col)] / s + 0.5f, h + 40.0f));
    maskPath.lineTo (w, h + 40.0f);
    maskPath.closeSubPath();
    frame.fillPath (maskPath, shaken, c.background);

    showLight (g, c.background, c.inverted);
}

void CloudView::paintSparksAndLightning (juce::Graphics& g, const Colours& c, const juce::AffineTransform& shaken)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    for (const auto& spark : sparks)
    {
        if (! (spark.length > 0.0f && spark.thickness > 0.0f))
            continue;
        const juce::Rectangle<float> box { spark.x, spark.y, spark.length, spark.thickness };
        frame.fillRect (box, shaken, c.background);
        g.setColour (c.foreground.withAlpha (static_cast<juce::uint8> (0x80)));
        g.drawRect (box, 0.6f);

        // Lines of random length, new every tick.
        const auto lines = c.foreground.withAlpha (static_cast<juce::uint8> (0x40));
        for (auto yy = spark.y + 2.0f; yy < spark.y + spark.thickness - 1.0f; yy += 2.0f)
        {
            const auto u = hashUnit (static_cast<std::uint32_t> (static_cast<int> (yy)) * P1
                                     + static_cast<std::uint32_t> (tick) * P2 + 0x378D8469u);
            frame.fillRect ({ spark.x + 2.0f, yy, u * (spark.length - 4.0f), 0.5f }, shaken, lines);
        }
    }

    const auto strikeColour = withAlpha (c.foreground, 0.8f * flash);
    for (auto v : strikeLines)
        if (v >= 0.0f)
            frame.fillRect ({ 0.0f, std::round (v * h), w, 0.8f }, shaken, strikeColour);
}

void CloudView::paintInstruments (juce::Graphics& g, const Colours& c)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    // The screen lines darken the frame's rows they cross.
    frame.screenLines (0x38);

    // Corner brackets run towards the middle, outwards when the view is too small for that.
    // Rectangles go straight into the frame's pixels, as the context would put them.
    const auto fill = [this] (float x, float y, float width, float height, juce::Colour colour)
    {
        frame.fillRect ({ x, y, width, height }, {}, colour);
    };
    const auto marks = c.foreground.withAlpha (static_cast<juce::uint8> (0x8C));
    const bool narrow = w / 2.0f <= 6.0f, flat = h / 2.0f <= 6.0f;
    const auto leftArm = narrow ? -4.0f : 6.0f, rightArm = narrow ? w - 6.0f : w - 16.0f;
    const auto topArm = flat ? -4.0f : 6.0f, bottomArm = flat ? h - 6.0f : h - 16.0f;
    fill (leftArm, 5.5f, 10.0f, 1.0f, marks);
    fill (5.5f, topArm, 1.0f, 10.0f, marks);
    fill (rightArm, 5.5f, 10.0f, 1.0f, marks);
    fill (w - 6.5f, topArm, 1.0f, 10.0f, marks);
    fill (leftArm, h - 6.5f, 10.0f, 1.0f, marks);
    fill (5.5f, bottomArm, 1.0f, 10.0f, marks);
    fill (rightArm, h - 6.5f, 10.0f, 1.0f, marks);
    fill (w - 6.5f, bottomArm, 1.0f, 10.0f, marks);

    // Crosshair on the cloud's centre of glow, with its position.
    const auto gx = glowCentre.x, gy = glowCentre.y;
    const auto crosshair = c.foreground.withAlpha (static_cast<juce::uint8> (hoverZone == Zone::cloud ? 0xF2 : 0x80));
    fill (gx - 14.0f, gy, 9.0f, 1.0f, crosshair);
    fill (gx + 5.0f, gy, 9.0f, 1.0f, crosshair);
    fill (gx, gy - 14.0f, 1.0f, 9.0f, crosshair);
    fill (gx, gy + 5.0f, 1.0f, 9.0f, crosshair);
    const juce::Rectangle<float> place { std::trunc (gx) + 8.0f, std::trunc (gy) + 4.0f, 80.0f, 10.0f };
    // Formatted as the framework formats a number with three decimals (its
    // stream, in the C locale), without building a stream every frame.
    char chars[64];
    std::snprintf (chars, sizeof (chars), "%.3f  %.3f", static_cast<double> (gx / w), static_cast<double> (gy / h));
    keepText (positionText, chars);
    positionWords.show (frame, positionText, faces.data8, crosshair,
                        place.expanded (glyphReach), [&] (juce::Graphics& l, const juce::String& text)
    {
        l.drawText (text, place, juce::Justification::left, true);
    });

    // Meter of the sixteen delay lines.
    fill (w - 94.0f, h - 50.0f, 86.0f, 42.0f, c.background.withAlpha (static_cast<juce::uint8> (0xBF)));
    for (size_t i = 0; i < lineGlow.size(); ++i)
    {
        const auto level = lineGlow[i];
        fill (w - 90.0f + 5.0f * static_cast<float> (i), h - 12.0f - 22.0f * level, 3.0f, 22.0f * level + 2.0f,
              withAlpha (c.foreground, 0.6f * level + 0.25f));
    }
    const juce::Rectangle<float> linesPlace { std::trunc (w - 90.0f), std::trunc (h - 10.0f) - 38.0f, 80.0f, 10.0f };
    linesWords.show (frame, "LINES", faces.data8, c.foreground.withAlpha (static_cast<juce::uint8> (0x8C)),
                     linesPlace.expanded (glyphReach), [&] (juce::Graphics& l, const juce::String& text)
    {
        l.drawText (text, linesPlace, juce::Justification::left, true);
    });

    // Time code at 25 frames a second; it stands still while frozen.
    const auto frames = static_cast<juce::int64> (25.0 * clock);
    std::snprintf (chars, sizeof (chars), "%s%02d:%02d:%02d:%02d", freezeAmount > 0.5f ? "|| " : "> ",
                   static_cast<int> ((frames / 90000) % 24), static_cast<int> ((frames / 1500) % 60),
                   static_cast<int> ((frames / 25) % 60), static_cast<int> (frames % 25));
    keepText (timeText, chars);
    fill (10.0f, h - 23.0f, 104.0f, 13.0f, c.background.withAlpha (static_cast<juce::uint8> (0xBF)));
    timeWords.show (frame, g, timeText, faces.data10,
                    c.foreground.withAlpha (static_cast<juce::uint8> (0x8C)), { 12.0f, std::trunc (h - 22.0f), 160.0f, 12.0f });
}

void CloudView::paintTexts (juce::Graphics& g, const Colours& c)
{
    const auto w = static_cast<float> (getWidth());
    const auto h = static_cast<float> (getHeight());

    // The drag label while a drag runs, else the hint of the zone under the mouse.
    const bool dragText = dragLabel.isNotEmpty();
    const auto label = dragText ? dragLabel : hintFor (hoverZone);
    if (label.isNotEmpty())
    {
        if (w - 224.0f > 0.0f)
        {
            frame.fillRect ({ 122.0f, h - 24.0f, w - 224.0f, 15.0f }, {}, c.background.withAlpha (static_cast<juce::uint8> (0xBF)));
        }
        const juce::Rectangle<int> place { 126, juce::roundToInt (h - 24.0f), juce::roundToInt (std::max (w - 232.0f, 0.0f)), 15 };
        labelWords.show (frame, label, dragText ? LookAndFeel::heading (12.0f) : faces.data9,
                         dragText ? c.foreground : c.foreground.withAlpha (static_cast<juce::uint8> (0x8C)),
                         place.toFloat().expanded (glyphReach), [&] (juce::Graphics& l, const juce::String& text)
        {
            l.drawFittedText (text, place, juce::Justification::centredLeft, 1, 0.8f);
        });
    }

    const auto textArea = juce::Rectangle<float> (14.0f, 9.0f, std::max (w - 28.0f, 0.0f), std::max (h - 18.0f, 0.0f));
    const auto& captionFont = faces.data10;
    if (caption)
    {
        // The caption changes seldom: measured only when it does.
        if (const auto text = caption(); text != captionShown)
        {
            captionShown = text;
            captionWidth = captionFont.getStringWidthFloat (text);
        }
        frame.fillRect ({ 10.0f, 7.0f, captionWidth + 8.0f, captionFont.getHeight() + 3.0f }, {},
                        c.background.withAlpha (static_cast<juce::uint8> (0xBF)));
        const juce::Rectangle<float> reach { textArea.getX(), textArea.getY(), std::min (captionWidth, textArea.getWidth()), captionFont.getHeight() };
        captionWords.show (frame, captionShown, captionFont, c.foreground.withAlpha (static_cast<juce::uint8> (0xE6)),
                           reach.expanded (glyphReach), [&] (juce::Graphics& l, const juce::String& text)
        {
            l.drawText (text, textArea, juce::Justification::topLeft, true);
        });
    }

    // The badge follows the engine's HIELO, not the picture's smoothed freeze.
    if (view.freeze > 0.5f)
    {
        g.setColour (c.palette[9]);
        g.setFont (LookAndFeel::heading (13.0f));
        g.drawText ("HIELO  HOLD", textArea, juce::Justification::topRight, true);
    }

    frame.outline ({ 0.5f, 0.5f, std::max (w - 1.0f, 0.0f), std::max (h - 1.0f, 0.0f) }, 4.0f, 1.0f,
                   c.palette.headingFace ? c.palette[2].brighter (0.1f) : c.palette[2]);
}

float CloudView::beginLight (juce::Graphics& g, std::initializer_list<Ink> inks)
{
    return light.begin (g, getWidth(), getHeight(), inks);
}

void CloudView::showLight (juce::Graphics& g, juce::Colour colour, bool invert)
{
    // At the buffer's own resolution the light goes straight into the frame.
    if (! light.showOn (frame.image(), lightShift, colour, invert))
        light.show (g, colour, invert, getWidth(), getHeight());
}
} // namespace tavo::brum::ui
