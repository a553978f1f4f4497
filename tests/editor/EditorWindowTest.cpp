/*
 * Opens and closes plugin editors on the fixture's processor, checking what a window takes from
 * the settings file, what it sets outside itself and what closing undoes. Tests that depend on
 * stored values write them first and open the editor afterwards. The current skin and the
 * desktop's default look outlive a single editor, so tests that replace them put them back at the
 * end.
 */
#include "tests/support/EditorFixture.h"

#include "ui/look/Palette.h"

namespace tavo::test
{
namespace
{
using WindowTest = EditorFixture;

struct SizeCase
{
    const char* stored; // nullptr: no "scale" in the file
    int width, height;
};

class WindowSize : public EditorFixture, public ::testing::WithParamInterface<SizeCase>
{
};

// The stored scale is clamped to 70 .. 175 %, infinities too; a value that
// is not a number counts as 100 % (it would otherwise reach roundToInt).
TEST_P (WindowSize, FollowsTheStoredScale)
{
    const auto& c = GetParam();
    juce::StringPairArray values;
    if (c.stored != nullptr)
        values.set ("scale", c.stored);
    writeSettings (values);
    openEditor();

    EXPECT_EQ (editor->getWidth(), c.width);
    EXPECT_EQ (editor->getHeight(), c.height);
    // The content keeps its 1000 x 744 layout at each size; only its transform changes, so a 1250
    // wide window gives a factor of 1.25.
    EXPECT_EQ (content().getBounds(), juce::Rectangle<int> (0, 0, 1000, 744));
    EXPECT_FLOAT_EQ (content().getTransform().mat00, (float) c.width / 1000.0f);
}

// Heights are 744 times the clamped scale, rounded: 0.7 gives 520.8, so 521, while "3" is cut to
// 1.75 and gives 1302. The huge exponent lies beyond the range of a double and is expected to act
// like "inf".
INSTANTIATE_TEST_SUITE_P (Editor, WindowSize,
                          ::testing::Values (SizeCase { nullptr, 1000, 744 }, SizeCase { "0.7", 700, 521 },
                                             SizeCase { "1.75", 1750, 1302 }, SizeCase { "3", 1750, 1302 },
                                             SizeCase { "0.2", 700, 521 }, SizeCase { "nan", 1000, 744 },
                                             SizeCase { "inf", 1750, 1302 }, SizeCase { "-inf", 700, 521 },
                                             SizeCase { "1e3999999999", 1750, 1302 }, SizeCase { "1.25", 1250, 930 }));

TEST (StoredScale, ClampsEveryNumberAndCountsNaNAsOne)
{
    constexpr auto inf = std::numeric_limits<double>::infinity();
    const std::pair<double, float> cases[] = {
        { std::numeric_limits<double>::quiet_NaN(), 1.0f },
        { -std::numeric_limits<double>::quiet_NaN(), 1.0f },
        { inf, 1.75f },
        { -inf, 0.7f },
        { 1e300, 1.75f },
        { -1e300, 0.7f },
        { -5.0, 0.7f },
        { 0.7, 0.7f },
        { 1.75, 1.75f },
        { 1.3, 1.3f },
    };
    // The comparison is exact, so a double such as 1.3 has to come back as the very float 1.3f.
    for (const auto& [stored, expected] : cases)
        EXPECT_EQ (TavoBrumEditor::storedScale (stored), expected) << stored;
}

// Only the width decides the scale: the height plays no part.
TEST_F (WindowTest, ContentScalesWithTheWidthAlone)
{
    openEditor();
    // The height is deliberately out of proportion: 900 / 744 would give about 1.21, so a factor
    // of 1.4 on both axes can only come from the width.
    editor->setSize (1400, 900);
    EXPECT_FLOAT_EQ (content().getTransform().mat00, 1.4f);
    EXPECT_FLOAT_EQ (content().getTransform().mat11, 1.4f);
    EXPECT_EQ (content().getBounds(), juce::Rectangle<int> (0, 0, 1000, 744));
}

TEST_F (WindowTest, SkinFollowsTheSettings)
{
    const std::vector<std::pair<const char*, tavo::brum::Skin>> cases {
        { nullptr, tavo::brum::Skin::Noche },
        { "0", tavo::brum::Skin::Tavo },
        { "1", tavo::brum::Skin::Noche },
        { "7", tavo::brum::Skin::Noche },
    };
    for (const auto& [stored, skin] : cases)
    {
        SCOPED_TRACE (stored != nullptr ? stored : "missing");
        // For the missing value and "0" the skin starts as the opposite of the expected one, so
        // those cases pass only if opening the editor changes it.
        tavo::brum::currentSkin() = stored == nullptr ? tavo::brum::Skin::Tavo : tavo::brum::Skin::Noche;
        juce::StringPairArray values;
        values.set ("skin", stored != nullptr ? stored : "");
        closeEditor();
        // A fresh home for each case keeps the previous case's settings out of this one, which
        // matters most when no file is to be written. The editor is closed before its home is
        // replaced.
        home = std::make_unique<TemporaryHome>();
        if (stored != nullptr)
            writeSettings (values);
        openEditor();
        EXPECT_EQ (tavo::brum::currentSkin(), skin);
        // Stock components (menus, tooltips) follow the stored skin too.
        EXPECT_EQ (TavoBrumEditorProbe::lookAndFeel (*editor).findColour (juce::PopupMenu::backgroundColourId),
                   tavo::brum::getPalette (skin)[3]);
    }
    tavo::brum::currentSkin() = tavo::brum::Skin::Noche;
}

// The settings file lies in ~/.config/Quillmoor, apart from the shell's own.
TEST_F (WindowTest, SettingsFileLiesInTheQuillmoorFolder)
{
    openEditor();
    const auto expected = home->path().getChildFile (".config/Quillmoor/TAVO BRUM.settings");
    EXPECT_EQ (TavoBrumEditorProbe::settings (*editor).getFile(), expected);
}

TEST_F (WindowTest, StatusCallbackLivesExactlyAsLongAsTheEditor)
{
    EXPECT_FALSE (processor->onStatus);
    openEditor();
    ASSERT_TRUE (processor->onStatus);
    processor->onStatus ("MIDI  |  A REPORT");
    EXPECT_EQ (TavoBrumEditorProbe::status (*editor), "MIDI  |  A REPORT");

    closeEditor();
    // The processor outlives the editor, so a callback left behind would write to the status line
    // of a destroyed window.
    EXPECT_FALSE (processor->onStatus);
}

TEST_F (WindowTest, DesktopLookIsTheEditorsOnlyWhileItLives)
{
    auto& desktop = juce::Desktop::getInstance();
    openEditor();
    EXPECT_EQ (&desktop.getDefaultLookAndFeel(), &TavoBrumEditorProbe::lookAndFeel (*editor));
    EXPECT_EQ (&editor->getLookAndFeel(), &TavoBrumEditorProbe::lookAndFeel (*editor));

    closeEditor();
    auto* stock = &desktop.getDefaultLookAndFeel();
    // The type is tested instead of the address, since the editor's own look is gone by now and
    // can't be asked for.
    EXPECT_EQ (dynamic_cast<tavo::brum::LookAndFeel*> (stock), nullptr);
}

// A second window that made its own look the default keeps it when the
// first editor goes.
TEST_F (WindowTest, TeardownLeavesAnotherWindowsDefaultLookAlone)
{
    auto& desktop = juce::Desktop::getInstance();
    openEditor();
    juce::LookAndFeel_V4 other;
    desktop.setDefaultLookAndFeel (&other);

    closeEditor();
    EXPECT_EQ (&desktop.getDefaultLookAndFeel(), &other);
    // The local look dies with this test, so the desktop has to let go of it first; with null,
    // JUCE falls back to its own default.
    desktop.setDefaultLookAndFeel (nullptr);
}

// An editor built again in the same process starts from the processor as it is.
TEST_F (WindowTest, CanBeBuiltAgainOnTheSameProcessor)
{
    openEditor();
    closeEditor();
    openEditor();
    EXPECT_TRUE (processor->onStatus);
    // The count shows that the second editor is built in full; it has to be updated whenever the
    // content gains or loses a direct child.
    EXPECT_EQ (content().getNumChildComponents(), 68);
}
} // namespace
} // namespace tavo::test
