#include "tests/support/CloudViewRig.h"
#include "tests/support/CloudViews.h"
#include "tests/support/LookScope.h"
#include "tests/support/MouseEvents.h"
#include "ui/look/Palette.h"

#include <gtest/gtest.h>

#include <functional>

// The cloud view's whole picture, painted through its real paint in a table of
// states, both skins and three window scales, against reference images kept
// in tests/ui/golden. A channel may differ by 2 of 255 on at most 0.1 % of the
// pixels: room for rounding in cached layers and for the premultiplied PNG
// round trip of the soft corners, none for a moved, missing or recoloured layer.
//
// TAVO_WRITE_GOLDEN=1 writes the references from the code as it stands.

namespace
{
using tavo::brum::Skin;
using tavo::test::CloudViewProbe;
using tavo::test::CloudViewRig;

constexpr int tolerance = 2;
constexpr double allowedShare = 0.001;

const juce::ModifierKeys left { juce::ModifierKeys::leftButtonModifier };

tavo::brum::EngineView quietView()
{
    tavo::brum::EngineView view;
    view.size = 0.8f;
    view.decay = 2.8f;
    return view;
}

void steps (CloudViewRig& rig, int count, const std::function<tavo::brum::EngineView (int)>& viewAt)
{
    for (int frame = 1; frame <= count; ++frame)
    {
        rig.cloud.view = viewAt (frame);
        rig.cloud.advance (0.033f);
    }
}

void silence (CloudViewRig& rig) { steps (rig, 40, [] (int) { return quietView(); }); }

void fullLoad (CloudViewRig& rig) { steps (rig, 40, tavo::test::loudCloudView); }

// Twenty busy frames, then HIELO takes hold: the picture freezes and jitters.
void hielo (CloudViewRig& rig)
{
    steps (rig, 20, tavo::test::loudCloudView);
    steps (rig, 21, [] (int frame)
    {
        auto view = tavo::test::loudCloudView (20 + frame);
        view.freeze = 1.0f;
        return view;
    });
}

// STORM alone, stepped until a strike inverts the picture and draws its lines.
void stormStrike (CloudViewRig& rig)
{
    auto view = quietView();
    view.lineLevels.fill (0.5f);
    view.drive = 1.0f;
    view.outputLevel = 1.0f;
    view.thunderLevel = 0.05f;
    for (int frame = 0; frame < 600; ++frame)
    {
        rig.cloud.view = view;
        rig.cloud.advance (0.033f);
        if (CloudViewProbe::strike (rig.cloud) > 0.5f && CloudViewProbe::strikeLines (rig.cloud)[0] >= 0.0f)
            return;
    }
    FAIL() << "no strike in 600 steps";
}

// RAIN alone: two drops spawn every frame, spread across the cloud.
void rainDrops (CloudViewRig& rig)
{
    steps (rig, 30, [] (int frame)
    {
        auto view = quietView();
        view.lineLevels.fill (0.3f);
        view.spawnCount = 2 * frame;
        for (size_t i = 0; i < view.spawns.size(); ++i)
            view.spawns[i] = { -0.9f + 0.057f * (float) i, 0.6f + 0.1f * (float) (i % 12) };
        return view;
    });
}

// The mouse rests on the cloud: the zone's hint and the brighter crosshair.
void hoverLabel (CloudViewRig& rig)
{
    silence (rig);
    const juce::Point<float> onCloud { 288.0f, 70.0f };
    rig.cloud.mouseMove (tavo::test::mouseEventAt (rig.cloud, onCloud, {}, onCloud));
}

// A drag in the strands, caught before the release: the drag label.
void dragLabel (CloudViewRig& rig)
{
    silence (rig);
    const juce::Point<float> from { 30.0f, 30.0f }, to { 30.0f, 12.0f };
    rig.cloud.mouseDown (tavo::test::mouseEventAt (rig.cloud, from, left, from));
    rig.cloud.mouseDrag (tavo::test::mouseEventAt (rig.cloud, to, left, from, 1, true));
}

struct State
{
    const char* name;
    void (*setUp) (CloudViewRig&);
};

const State states[] {
    { "silence", silence },     { "fullload", fullLoad }, { "hielo", hielo },         { "storm", stormStrike },
    { "rain", rainDrops },      { "hover", hoverLabel },  { "drag", dragLabel },
};

struct SkinName
{
    const char* name;
    Skin skin;
};

const SkinName skins[] { { "noche", Skin::Noche }, { "tavo", Skin::Tavo } };

struct ScaleName
{
    const char* name;
    float scale;
};

const ScaleName scales[] { { "070", 0.7f }, { "100", 1.0f }, { "175", 1.75f } };

juce::File goldenFolder() { return juce::File (TAVO_GOLDEN_DIR); }

// Share of pixels with a channel (alpha included) more than `tolerance` away.
double shareOff (const juce::Image& actual, const juce::Image& expected)
{
    int off = 0;
    for (int y = 0; y < actual.getHeight(); ++y)
        for (int x = 0; x < actual.getWidth(); ++x)
        {
            const auto a = actual.getPixelAt (x, y).getARGB(), e = expected.getPixelAt (x, y).getARGB();
            for (int shift = 0; shift < 32; shift += 8)
                if (std::abs ((int) ((a >> shift) & 0xffu) - (int) ((e >> shift) & 0xffu)) > tolerance)
                {
                    ++off;
                    break;
                }
        }
    return (double) off / ((double) actual.getWidth() * actual.getHeight());
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    file.getParentDirectory().createDirectory();
    file.deleteFile();
    juce::FileOutputStream out (file);
    juce::PNGImageFormat png;
    return out.openedOk() && png.writeImageToStream (image, out);
}

TEST (CloudViewGolden, PictureMatchesTheReferencesInEveryStateSkinAndScale)
{
    const bool writing = juce::SystemStats::getEnvironmentVariable ("TAVO_WRITE_GOLDEN", {}).isNotEmpty();

    for (const auto& skin : skins)
    {
        tavo::test::LookScope look (skin.skin);
        for (const auto& state : states)
        {
            CloudViewRig rig;
            rig.cloud.caption = [] { return juce::String ("CLOUD   DECAY 2.8 s   BODY 80"); };
            state.setUp (rig);

            for (const auto& scale : scales)
            {
                const auto name = juce::String (state.name) + "_" + skin.name + "_" + scale.name + ".png";
                const auto image = rig.paint (scale.scale);
                const auto reference = goldenFolder().getChildFile (name);

                if (writing)
                {
                    EXPECT_TRUE (writePng (image, reference)) << name;
                    continue;
                }

                const auto expected = juce::ImageFileFormat::loadFrom (reference);
                ASSERT_TRUE (expected.isValid()) << "missing reference " << reference.getFullPathName();
                ASSERT_EQ (expected.getBounds(), image.getBounds()) << name;
                const auto share = shareOff (image, expected);
                EXPECT_LE (share, allowedShare) << name << ": " << 100.0 * share << " % of pixels off";
                if (share > allowedShare)
                    writePng (image, juce::File::getCurrentWorkingDirectory().getChildFile ("golden-actual").getChildFile (name));
            }

            if (CloudViewProbe::dragging (rig.cloud))
                rig.cloud.mouseUp (tavo::test::mouseEventAt (rig.cloud, { 30.0f, 12.0f }, left, { 30.0f, 30.0f }, 1, true));
        }
    }
}
} // namespace
