#pragma once

#include "engine/EngineView.h"
#include "ui/render/FrameImage.h"
#include "ui/render/KeptWords.h"
#include "ui/render/LayerCache.h"
#include "ui/render/LightBuffer.h"
#include "ui/render/ValueNoise.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class TavoBrumProcessor;

namespace tavo::test
{
struct CloudViewProbe;
}

namespace tavo::brum::ui
{
// The animated picture of the reverb in THE CLOUD panel, and a control surface
// for THE CLOUD: a drag in a zone moves its parameter, a wheel notch moves it
// by one named undo step, a double-click toggles HIELO.
//
// The view has no timer: the editor copies the engine's snapshot into `view`
// every tick and calls `advance`. Concerns are split over CloudViewGestures.cpp
// (zones, mouse, caption), CloudViewAnimation.cpp (the step) and
// CloudViewPaint.cpp (the picture, drawn partly as additive light).
class CloudView : public juce::Component
{
public:
    enum class Zone
    {
        none = 0,
        cloud = 1,   // ALTITUDE up and down, BODY sideways
        strands = 2, // DECAY
        ground = 3,  // GROUND
        sun = 4      // COLD
    };

    struct Raindrop
    {
        float pan = 0.0f;
        float rate = 1.0f;
        float fall = 0.0f;  // 0 at birth, 1 at the ground
        float speed = 1.0f; // 0.9 .. 1.5
        bool live = false;
    };

    struct Strand
    {
        int first = 0; // index of its first point in strandPoints
        int count = 0;
        float brightness = 0.0f;
        bool torn = false; // carries a horizontal tear larger than 4 pixels
    };

    struct Spark
    {
        float x = 0.0f;
        float y = 0.0f;
        float length = 0.0f;
        float thickness = 0.0f;
    };

    explicit CloudView (TavoBrumProcessor& processorToMove);
    ~CloudView() override;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void paint (juce::Graphics& g) override;

    // Applies an offset from the press (pixels, y down) to the zone's parameter
    // and sets the drag label; `position` is where the mouse is now.
    void turn (Zone zone, juce::Point<float> offset, juce::Point<float> position);

    // Writes a parameter (plain value) inside a change gesture begun on its
    // first change and ended by the release.
    void set (int index, float plainValue);

    // One animation step of dt seconds from `view`. Unseen, the step works
    // out everything but the shapes (strands, ground rows, sparks): it keeps
    // what they would be made from, and they are made from that the next time
    // the picture is stepped seen or painted, exactly as if made at the step.
    void advance (float dt, bool seen = true);

    // One pass of additive light in up to three inks: begin, lines on the
    // inks' canvases, show.
    float beginLight (juce::Graphics& g, std::initializer_list<render::Ink> inks = { render::Ink {} });
    void showLight (juce::Graphics& g, juce::Colour c, bool invert);

    // The caption the editor installs: space type, decay and body, from what
    // the audio used while that is fresh, else from the parameters.
    static juce::String captionText (TavoBrumProcessor& processor);

    // Fixed integer hash of n into [0, 1); everything random-looking in the
    // picture but lightning, flashes, drop speeds and stutters comes from it.
    static float hashUnit (std::uint32_t n) noexcept { return render::hashUnit (n); }
    // Value noise in [0, 1) on the integer lattice of hashUnit.
    static float valueNoise (float x, float y, float z) noexcept;
    // Octaves of value noise, each at double frequency and half amplitude.
    static float octaveNoise (int octaves, float x, float y, float z) noexcept;

    std::function<juce::String()> caption;
    tavo::brum::EngineView view;
    juce::uint32 lastTickMs = 0; // the editor's millisecond counter at the last step; 0 = none yet

private:
    struct Colours;

    Zone zoneAt (juce::Point<float> p) const noexcept;
    float sunRadius() const noexcept;
    float plainValue (int index) const noexcept;
    void endGestures();
    void wheelStep (Zone zone, juce::Point<float> position, float deltaY);

    // Everything the shapes of one step are made from.
    struct ShapeInputs
    {
        int tick = 0;
        int width = 0, height = 0;
        float agitation = 0.0f;
        float windDepth = 0.0f, decay = 0.0f, drive = 0.0f, ground = 0.0f; // of the step's view
        std::array<float, 16> lineGlow {};
        float driftPhase = 0.0f, lightGlow = 0.0f, freezeAmount = 0.0f, thunderGlow = 0.0f, flash = 0.0f;
        juce::Point<float> cloudCentre, cloudRadii;
        float groundY = 0.0f;
    };

    void step (float dt);
    void followLevels (float dt);
    void startFlashes (float dt);
    void placeDrops (float dt);
    void updateGeometry();
    void makeKeptShapes();
    void rebuildStrands (const ShapeInputs& in);
    void rebuildGround (const ShapeInputs& in);
    void placeSparks (const ShapeInputs& in);
    static float tearOffset (int band, const ShapeInputs& in) noexcept;

    void paintSky (juce::Graphics& g, juce::Colour top, juce::Colour bottom);
    void paintSun (const Colours& c, float shake);
    void paintRidge (const Colours& c, float shake);
    void paintStrandLight (juce::Graphics& g, const Colours& c);
    void paintRain (const Colours& c, const juce::AffineTransform& shaken);
    void paintGroundLight (juce::Graphics& g, const Colours& c, const juce::AffineTransform& shaken);
    void paintSparksAndLightning (juce::Graphics& g, const Colours& c, const juce::AffineTransform& shaken);
    void paintInstruments (juce::Graphics& g, const Colours& c);
    void paintTexts (juce::Graphics& g, const Colours& c);

    TavoBrumProcessor& processor;

    // Gesture state.
    Zone hoverZone = Zone::none;
    bool dragging = false;
    int dragAxis = 0; // 0 not chosen, 1 vertical (ALTITUDE), 2 horizontal (BODY)
    juce::Point<float> pressPoint;
    float startValue = 0.0f;
    float startRadius = 0.0f;
    float startCentreY = 0.0f;
    juce::Array<int> touched;
    juce::String dragLabel;

    // Animation state.
    std::array<float, 16> lineGlow {};
    float driftPhase = 0.0f;
    float freezeAmount = 0.0f;
    float lightGlow = 0.0f;
    float thunderGlow = 0.0f;
    float flash = 0.0f;
    float strike = 0.0f;
    float inputFollow = 0.0f;
    int holdTicks = 0;
    int tick = 0;
    double clock = 0.0;
    juce::Random rng { 4 };
    std::array<Raindrop, 64> drops {};
    int seenSpawns = 0;
    std::array<float, 6> strikeLines {};
    std::vector<Strand> strands;
    std::vector<juce::Point<float>> strandPoints;
    render::LightBuffer light;
    std::array<Spark, 8> sparks {};
    std::vector<std::vector<juce::Point<float>>> groundRows;
    std::array<float, 26 * 72> hills {}; // the ground's hills by row and column, for one whole step of the drift
    float hillsDrift = 0.0f;
    bool hillsValid = false;
    ShapeInputs shapeFrom;   // the last step's that changed the shapes
    bool shapesKept = false; // the shapes are still to be made from shapeFrom
    bool shapesSized = false; // shapeFrom was taken from a view with a size: it has ground rows

    // Picture geometry, recomputed by every step.
    juce::Point<float> cloudCentre;
    juce::Point<float> glowCentre;
    juce::Point<float> sunCentre;
    juce::Point<float> cloudRadii { 1.0f, 1.0f };
    float groundY = 0.0f;

    // Painting scratch, kept so a frame of unchanged size allocates nothing.
    std::vector<float> horizon;
    juce::Path sunPath;
    juce::Path maskPath;

    // The picture as it is composed, and the rows the light moves down with the shake.
    render::FrameImage frame;
    int lightShift = 0;

    // The sun's disc, the far ridge with its scan lines and the words stand
    // still between frames: painted again only on change.
    render::LayerCache sunLayer;
    render::FrameImage::PathClip sunClip; // the bars' cut to the disc
    render::LayerCache ridgeLayer;
    render::KeptWords captionWords, labelWords, positionWords, linesWords;
    render::KeptGlyphs timeWords;
    juce::String positionText, timeText; // kept while their characters stay

    // The data faces the view writes in, made once rather than on every
    // frame (the heading face follows the skin and is made where used).
    struct Faces
    {
        juce::Font data8, data9, data10;
    };
    static Faces makeFaces();
    const Faces faces = makeFaces();
    juce::String captionShown;
    float captionWidth = 0.0f; // of captionShown
    juce::Path ridgePath; // the crest, open
    juce::Path ridgeFill; // the crest closed along the horizon
    std::array<float, 3> ridgeShapeFor {}; // width, height and horizon the paths were made for
    juce::Path ridgeStroke;         // the crest's outline at the display's scale
    float ridgeStrokeScale = 0.0f;  // the scale ridgeStroke was made for; 0 = to be made

    friend struct tavo::test::CloudViewProbe;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CloudView)
};
} // namespace tavo::brum::ui
