#pragma once

#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <vector>

namespace tavo::brum::ui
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

// A view onto a light buffer that lines add their light into. It owns nothing
// and lives only while one pass is painted.
struct Canvas
{
    std::vector<float>* pixels = nullptr; // 3 floats a pixel (red, green, blue), rows top to bottom
    int width = 0;
    int height = 0;
    const float* horizon = nullptr; // `width` floats or null: column x lights only rows below horizon[x]
    LitRows* lit = nullptr;         // widened to the rows each line may light; the buffer renders only these

    // Adds one anti-aliased line, ends in buffer pixels, with the light (r, g, b).
    // Light is spread over the two pixels nearest the line in each column (or
    // row, for steep lines) and weighted by the line's slope, so a diagonal gets
    // as much light per unit of length as a straight line. Pixels outside the
    // buffer are skipped; a segment with a non-finite end draws nothing.
    void line (float x0, float y0, float x1, float y1, float r, float g, float b) const noexcept;

    // A line between each pair of consecutive points, the points scaled by s.
    void polyline (const juce::Point<float>* points, int count, float s, float r, float g, float b) const noexcept;
};

// Additive light at the display's physical resolution: lines that cross or lie
// close add up and glow, and each channel saturates at full brightness. A pass
// is begin, any number of lines on canvas(), then show.
class LightBuffer
{
public:
    // Sizes the buffer for a component of the given size at the context's
    // physical pixel scale and clears it; returns the scale from component
    // pixels to buffer pixels (1 to 3).
    float begin (juce::Graphics& g, int componentWidth, int componentHeight);

    // The same at an explicit physical scale.
    float begin (float physicalScale, int componentWidth, int componentHeight);

    Canvas canvas (const float* horizon = nullptr) noexcept { return { &buffer, width, height, horizon, &lit }; }

    // Turns the buffer into the image and draws it over the whole component:
    // each lit pixel adds its light and dims what lies beneath by its
    // brightest channel; inverted, the light takes the colour c instead.
    void show (juce::Graphics& g, juce::Colour c, bool invert, int componentWidth, int componentHeight);

    // Turns the buffer into the image without drawing it; the buffer is dark after.
    void render (juce::Colour c, bool invert);

    int getWidth() const noexcept { return width; }
    int getHeight() const noexcept { return height; }
    const std::vector<float>& getPixels() const noexcept { return buffer; }
    const juce::Image& getImage() const noexcept { return image; }

private:
    std::vector<float> buffer;
    juce::Image image;
    int width = 0;
    int height = 0;
    bool dirty = true; // the buffer may hold light since the last render
    LitRows lit;       // where it may
};
} // namespace tavo::brum::ui
