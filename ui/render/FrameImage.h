#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <optional>
#include <vector>

namespace tavo::brum::render
{
// A picture composed at the display's resolution in an image of its own and
// put on the screen in one piece. What covers large areas (cached layers,
// light, screen lines, the rounded corners) and what is drawn many times a
// frame (rectangles, thin lines, the ground's mask) is written into its pixels
// directly, the very pixels JUCE's context would give; the rest is drawn
// through `graphics()`, a context on the same pixels, in the picture's own
// order. Every pixel inside the rounded frame is opaque, so putting it on the
// screen replaces what lay there.
class FrameImage
{
public:
    // Sizes the frame for a component of the given size at the physical scale
    // of g (its pixels per component unit) and opens a context on it that
    // draws in component units. Where g is a window's and the whole frame
    // would land there pixel for pixel, the frame is made right in the
    // window's pixels; else in an image of its own. The pixels are undefined
    // until the first layer is spread in.
    void begin (juce::Graphics& g, int componentWidth, int componentHeight);

    juce::Graphics& graphics() noexcept { return *context; }
    juce::Image& image() noexcept { return pixels; }
    float getScale() const noexcept { return scale; }

    // A layer whose pixels differ only from row to row: paintColumn draws it
    // in component units into one column of the frame's height, and each row
    // of the frame takes that column's pixel.
    template <typename PaintColumn>
    void fillRows (PaintColumn&& paintColumn)
    {
        if (column.isNull() || column.getHeight() != pixels.getHeight())
            column = juce::Image (juce::Image::ARGB, 1, pixels.getHeight(), true);
        else
            column.clear (column.getBounds());
        {
            juce::Graphics g (column);
            g.addTransform (juce::AffineTransform::scale (scale));
            paintColumn (g);
        }
        spreadColumn();
    }

    // A premultiplied layer made at the frame's scale laid over the frame,
    // its top left pixel on the frame's pixel (left, top).
    void blend (const juce::Image& layer, int left, int top);

    // Black at `alpha` over the component's rows 0 to 1, 2 to 3, 4 to 5 and so
    // on (component units), edge rows by how much of them a line covers.
    void screenLines (juce::uint8 alpha);

    // What lies outside a rectangle of the component's size with corners of
    // the given radius is cut away, its edge by its coverage.
    void roundCorners (float radius);

    // The outline of a rounded rectangle (component units) in a colour, the
    // pixels JUCE's stroke of it would give.
    void outline (juce::Rectangle<float> area, float radius, float thickness, juce::Colour colour);

    // A context's transform as JUCE's software renderer keeps it: whole-pixel
    // translations as an offset while nothing else was added, else a matrix;
    // the two round apart, so fills made here follow the same rule.
    struct Placement
    {
        bool onlyTranslated = true;
        juce::Point<int> offset;
        juce::AffineTransform complex;

        // As the context's addTransform.
        void add (const juce::AffineTransform& t) noexcept;
        // The transform a path filled with `t` goes through.
        juce::AffineTransform with (const juce::AffineTransform& t) const noexcept;
        // Where the context's fillRect puts a rectangle.
        juce::Rectangle<float> area (juce::Rectangle<float> r) const noexcept;
        // The context's pixels per component unit, as strokes are flattened for.
        float physicalScale() const noexcept;
    };

    // What a context standing at `at` on a layer image, its clip the whole
    // image, gives for fillPath (path) in a solid colour: the same pixels,
    // runs of them at a time.
    static void fillPathInto (juce::Image& image, const Placement& at, const juce::Path& path, juce::Colour colour);

    // The image cut to a path, as the context's reduceClipRegion (path) cuts
    // its clip; and what its fillRect (r) in a solid colour gives inside such a cut.
    static juce::EdgeTable cutTo (const juce::Image& image, const Placement& at, const juce::Path& path);
    static void fillRectInside (juce::Image& image, const Placement& at, juce::EdgeTable& cut, juce::Rectangle<float> r,
                                juce::Colour colour);

    // A linear gradient filled over a rectangle inside a path's clip (both in
    // component units) into an image whose context would stand at `at`: the
    // very pixels that context gives after reduceClipRegion (path) and
    // fillRect (r) with the gradient, rows of one colour at a time where the
    // gradient runs up or down.
    static void fillGradientInside (juce::Image& image, const Placement& at, const juce::Path& clipPath, juce::Rectangle<float> r,
                                    const juce::ColourGradient& gradient);

    // The transform the frame's context applies to a path once `added` was
    // added to its own scale, composed as JUCE composes it: a path filled
    // through fillPath below lands where one filled through `graphics()` would.
    juce::AffineTransform pathTransform (const juce::AffineTransform& added) const noexcept;

    // A rectangle (component units, through `added` as above) filled in a
    // solid colour: the very pixels the context's fillRect of it gives.
    void fillRect (juce::Rectangle<float> r, const juce::AffineTransform& added, juce::Colour colour);

    // The frame cut to a path (component units, through `added` as above),
    // kept while what it was made from stays.
    struct PathClip
    {
        std::optional<juce::EdgeTable> table; // none: nothing of the frame is left
        std::array<float, 8> madeFor {};
    };

    // Makes `clip` the frame cut to `path` unless it was made already for the
    // same `shape` (numbers the path is made from), `added`, scale and frame
    // size. `reach` holds every point of the path, before `added`.
    void clipTo (PathClip& clip, const juce::Path& path, juce::Rectangle<float> reach, const juce::AffineTransform& added,
                 const std::array<float, 3>& shape);

    // A rectangle filled in a solid colour inside a clip: the very pixels the
    // context's fillRect of it gives after reduceClipRegion (path).
    void fillRect (juce::Rectangle<float> r, const juce::AffineTransform& added, juce::Colour colour, PathClip& inside);

    // A path of straight lines (curves are not followed) filled in a solid
    // colour through a transform: the very pixels JUCE's fillPath of it on
    // the frame gives (non-zero winding), at the cost of the rows it crosses
    // only and, once its storage has grown, without allocating.
    void fillPath (const juce::Path& path, const juce::AffineTransform& transform, juce::Colour colour);

    // The closed polygon through `count` points, filled the same way.
    void fillPolygon (const juce::Point<float>* points, int count, const juce::AffineTransform& transform, juce::Colour colour);

    // A line of a thickness, the pixels JUCE's drawLine of it gives.
    void fillLine (juce::Line<float> line, float thickness, const juce::AffineTransform& transform, juce::Colour colour);

    // Ends the context and, unless it was made in the window's pixels, draws
    // the frame over the component.
    void present (juce::Graphics& g);

private:
    juce::Image pixels; // the frame's: the window's own, or `own`
    juce::Image own;
    bool inWindow = false;
    juce::Image column; // of fillRows
    std::optional<juce::Graphics> context;
    float scale = 0.0f;
    int componentWidth = 0;
    int componentHeight = 0;

    // Frame pixels with a coverage, found once for a shape drawn the same way
    // frame after frame: JUCE's anti-aliasing of it, read back from a mask.
    struct EdgePixel
    {
        int x, y;
        juce::uint8 coverage;
    };
    struct Coverage
    {
        std::vector<EdgePixel> pixels;
        std::array<float, 8> shape {}; // what it was found for
    };
    // The pixels of a path (component units) whose coverage is below full
    // (`inside` false: the path's edge and all outside it) or above none.
    void findCoverage (Coverage& found, const juce::Path& path, bool inside);

    Placement placement (const juce::AffineTransform& added) const noexcept;

    // The edges of one filled shape by pixel row, in JUCE's edge table units
    // (x in 1/256 of a pixel, a level per point), for the rows first .. last.
    struct EdgePoint
    {
        int x, level;
        bool operator< (const EdgePoint& other) const noexcept { return x < other.x; }
    };
    struct Edges
    {
        std::vector<int> counts; // points in each row
        std::vector<EdgePoint> points; // `stride` a row
        int stride = 0;
        int first = 0, last = -1;
    };
    Edges edges;
    std::vector<juce::Point<float>> pathPoints; // of fillPath
    void startEdges();
    void addEdge (float x1, float y1, float x2, float y2);
    void addEdgePoint (int x, int y, int level);
    void fillEdges (juce::Colour colour);

    Coverage corners; // covered partly or not at all by the rounded frame
    Coverage rim;     // covered by the outline
    void spreadColumn();
};
} // namespace tavo::brum::render
