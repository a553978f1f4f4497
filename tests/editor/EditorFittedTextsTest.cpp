// Texts a user needs are drawn whole at 70 % in both skins: the RANDOM
// panel's result line beside ORIGINAL, and the shores' names in their boxes.
#include "tests/support/EditorFixture.h"
#include "tests/support/GlyphRecorder.h"

#include "common/Utf8.h"

namespace tavo::test
{
namespace
{
// Each test writes the settings, opens an editor on them, puts the texts under test into it and
// paints the window through a recorder, which is then asked whether the expected string was drawn
// whole in a given font. openIn has to run before paintWindow, which takes its size from the open
// editor. The editor is closed at the end of each round, so the next one opens on its own skin.
class FittedTexts : public EditorFixture
{
protected:
    void openIn (brum::Skin skin)
    {
        juce::StringPairArray settings;
        settings.set ("skin", skin == brum::Skin::Noche ? "1" : "0");
        settings.set ("scale", "0.7");
        writeSettings (settings);
        openEditor();
        // 700 is 0.7 of a 1000 wide window, so a scale that was not taken up fails here. The
        // ASSERT leaves only this helper: the calling test goes on.
        ASSERT_EQ (editor->getWidth(), 700);
    }

    // The whole window painted as it shows at its size (70 %).
    std::unique_ptr<GlyphRecorder> paintWindow()
    {
        image = juce::Image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);
        auto recorder = std::make_unique<GlyphRecorder> (image);
        juce::Graphics g (*recorder);
        editor->paintEntireComponent (g, false);
        return recorder;
    }

    // Kept in the fixture so that the picture outlasts paintWindow, while the test still questions
    // the recorder.
    juce::Image image;
};

TEST_F (FittedTexts, RandomResultLineBesideOriginalInBothSkins)
{
    struct Case
    {
        const char* name;
        juce::StringArray parts;
        bool showOriginal;
        juce::String line;
    };
    const Case cases[] = {
        { "a roll", { "CLOUD", "WIND" }, false,
          "RANDOM  CLOUD WIND   AMOUNT IS LIVE: DRAG IT, ALL THE WAY LEFT IS YOURS BACK" },
        { "a roll with new shores", { "CLOUD", "WIND", tavo::utf8 ("VAIVÉN") }, false,
          tavo::utf8 ("RANDOM  CLOUD WIND VAIVÉN   (NEW SHORES B .. H AND A NEW FERRY; MIX, DRY, OUT, HIELO, TEMPO "
                      "NEVER CHANGE)") },
        { "ORIGINAL shown", { "CLOUD", "WIND" }, true, "ORIGINAL: WHAT YOU HAD BEFORE YOU ROLLED" },
    };
    for (const auto skin : { brum::Skin::Noche, brum::Skin::Tavo })
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.name) + (skin == brum::Skin::Noche ? " in NOCHE" : " in TAVO"));
            openIn (skin);
            // This toggle opens the dock because the editor is new in each case.
            editor->toggleRandomDock();
            auto* dock = TavoBrumEditorProbe::randomDock (*editor);
            ASSERT_NE (dock, nullptr);
            editor->randomRoll (c.parts, 0.6f);
            if (c.showOriginal)
                editor->randomOriginal();
            // The wording is checked before the painting, so a changed text is told apart from a
            // cut one.
            ASSERT_EQ (dock->label, c.line);

            const auto recorder = paintWindow();
            EXPECT_TRUE (recorder->drewWhole (c.line, brum::LookAndFeel::font (13.0f)));
            closeEditor();
        }
    }
}

TEST_F (FittedTexts, ShoreNamesInTheirBoxesInBothSkins)
{
    const char* names[] = { "Cathedral Stone", "Drum Booth", "Kitchen At Night", "Wood Cabin", "Tiled Bathroom",
                            "Permafrost", "Stairwell" };
    for (const auto skin : { brum::Skin::Noche, brum::Skin::Tavo })
    {
        SCOPED_TRACE (skin == brum::Skin::Noche ? "NOCHE" : "TAVO");
        openIn (skin);
        auto shores = processor->shores;
        // Slot 0 keeps what it had; k = 1 takes "Cathedral Stone" and k = 7 "Stairwell".
        for (int k = 1; k <= 7; ++k)
            shores[(size_t) k] = TavoBrumProcessor::Shore { names[k - 1], {} };
        processor->putShores (shores);

        const auto recorder = paintWindow();
        // The names go in with mixed case but are looked for in capitals: "Drum Booth" as "DRUM
        // BOOTH".
        for (const auto* name : names)
            EXPECT_TRUE (recorder->drewWhole (juce::String (name).toUpperCase(), brum::LookAndFeel::data (8.5f)))
                << name;
        closeEditor();
    }
}
} // namespace
} // namespace tavo::test
