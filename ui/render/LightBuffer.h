#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <vector>

namespace tavo::brum::render
{
// The rows a pass has lit so far: the light is dark outside top .. bottom.
struct LitRows
{
    int top = 0;
    int bottom = -1;

    bool empty() const noexcept { return bottom < top; }
    void include (int first, int last) noexcept
    {
        if (last < first)
            return;
        if (empty())
        {
            top = first;
            bottom = last;
            return;
        }
        top = std::min (top, first);
        bottom = std::max (bottom, last);
    }
};

// One ink of a pass: the colour its light takes (red, green, blue, 0 .. 1 and
// beyond). Every line of a pass is drawn in one of at most three inks.
struct Ink
{
    float r = 1.0f, g = 1.0f, b = 1.0f;
};

// A view onto one ink's plane of a light buffer that lines add their light
// into. It owns nothing and lives only while one pass is painted.
struct Canvas
{
    float* pixels = nullptr; // one float a pixel, rows top to bottom
    int width = 0;
    int height = 0;
    const float* horizon = nullptr; // `width` floats or null: column x lights only rows below horizon[x]
    LitRows* lit = nullptr;         // widened to the rows each line may light; the buffer renders only these

    // Adds one anti-aliased line, ends in buffer pixels, with `amount` of the
    // ink. Light is spread over the two pixels nearest the line in each column
    // (or row, for steep lines) and weighted by the line's slope, so a diagonal
    // gets as much light per unit of length as a straight line. Pixels outside
    // the buffer are skipped; a segment with a non-finite end draws nothing.
    void line (float x0, float y0, float x1, float y1, float amount) const noexcept;

    // A line between each pair of consecutive points, the points scaled by s
    // and then moved sideways by shiftX.
    void polyline (const juce::Point<float>* points, int count, float s, float amount, float shiftX = 0.0f) const noexcept;

    // A line from each point of `from` to the point of `to` at the same
    // place, for the places 0, stride, 2 * stride ... below count, in that
    // order; the points scaled by s.
    void lines (const juce::Point<float>* from, const juce::Point<float>* to, int count, int stride, float s, float amount) const noexcept;

private:
    void insideLine (float x0, float y0, float x1, float y1, float amount) const noexcept;
};

// Lowers a skyline of `width` floats (see Canvas::horizon) to a polyline's
// points scaled by s: each column between two consecutive points, the
// second to the right of the first, takes the lower of its skyline and the
// segment's y there. Where the polyline turns back nothing is lowered.
void lowerSkyline (float* horizon, int width, const juce::Point<float>* points, int count, float s) noexcept;

// Additive light at the display's physical resolution: lines that cross or lie
// close add up and glow, and each channel saturates at full brightness. A pass
// is begin, any number of lines on canvas(ink), then show.
//
// Each ink keeps one float a pixel, its amount; the colour is applied once a
// pixel when the light is turned into the image. A line so touches one float
// a pixel instead of three, and a one-ink pass sweeps a third of the memory.
class LightBuffer
{
public:
    static constexpr int maxInks = 3;

    // Sizes the buffer for a component of the given size at the context's
    // physical pixel scale and clears it for the pass's inks (one to three);
    // returns the scale from component pixels to buffer pixels (1 to 3).
    float begin (juce::Graphics& g, int componentWidth, int componentHeight, std::initializer_list<Ink> passInks = { Ink {} });

    // The same at an explicit physical scale.
    float begin (float physicalScale, int componentWidth, int componentHeight, std::initializer_list<Ink> passInks = { Ink {} });

    // Lines in ink i (0 .. the pass's inks - 1).
    Canvas canvas (int ink = 0, const float* horizon = nullptr) noexcept;

    // Turns the buffer into the image and draws it over the whole component:
    // each lit pixel adds its light and dims what lies beneath by its
    // brightest channel; inverted, the light takes the colour c instead.
    void show (juce::Graphics& g, juce::Colour c, bool invert, int componentWidth, int componentHeight);

    // Turns the buffer into the image without drawing it; the buffer is dark after.
    void render (juce::Colour c, bool invert);

    // Lays the light straight over a frame of the buffer's own size (an ARGB
    // image at the same resolution), `shift` rows lower, as show would lay it
    // over the picture, without making the image; the buffer is dark after.
    // False, with nothing done, when the frame is of another size.
    bool showOn (juce::Image& frame, int shift, juce::Colour c, bool invert);

    int getWidth() const noexcept { return width; }
    int getHeight() const noexcept { return height; }
    int getInks() const noexcept { return inkCount; }
    // The inks' planes one after the other, W x H floats each.
    const std::vector<float>& getPixels() const noexcept { return buffer; }
    const juce::Image& getImage() const noexcept { return image; }

private:
    std::vector<float> buffer;
    juce::Image image;
    int width = 0;
    int height = 0;
    std::array<Ink, maxInks> inks {};
    int inkCount = 1;
    bool shownSmaller = false; // the display's scale is below 1: the image is shown shrunk
    bool dirty = true; // the buffer may hold light since the last render
    std::array<LitRows, maxInks> lit {}; // where each ink may

    LitRows litRows() const noexcept; // where any ink may
    // render for the rows firstRow .. lastRow into a bitmap at least the
    // buffer's width, `shift` rows lower, replacing its pixels or laid over
    // them; the buffer's light there is cleared.
    void renderRows (const juce::Image::BitmapData& out, int shift, juce::Colour c, bool invert, int firstRow, int lastRow, bool over);
};
} // namespace tavo::brum::render
