#include "tests/support/EditorFixture.h"

#include "editor/CreateEditor.h"

#include <vector>

namespace tavo::test
{
namespace
{
class ViewMenu : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        openEditor();
    }

    struct Row
    {
        bool header;
        int id;
        juce::String text;
        bool ticked;
    };

    std::vector<Row> rows()
    {
        std::vector<Row> out;
        const auto menu = editor->buildViewMenu();
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();
            out.push_back ({ item.isSectionHeader, item.itemID, item.text, item.isTicked });
        }
        return out;
    }

    juce::String tickedSize()
    {
        juce::String found;
        for (const auto& r : rows())
            if (r.id >= 10 && r.ticked)
                found << r.text << ";";
        return found;
    }

    static double savedValue (const char* key)
    {
        juce::PropertiesFile file (TavoBrumEditor::settingsOptions());
        return file.getDoubleValue (key, -1.0);
    }
};

TEST_F (ViewMenu, ListsSkinsAndSizesWithTheirTicks)
{
    editor->applySkin (tavo::brum::Skin::Noche);
    const auto r = rows();
    const std::vector<std::pair<int, const char*>> expected {
        { 0, "SKIN" }, { 1, "NOCHE" }, { 2, "TAVO" }, { 0, "SIZE  (or drag the bottom-right corner)" },
        { 10, "70 %" }, { 11, "85 %" }, { 12, "100 %" }, { 13, "115 %" }, { 14, "130 %" }, { 15, "150 %" }, { 16, "175 %" },
    };
    ASSERT_EQ (r.size(), expected.size());
    for (size_t i = 0; i < r.size(); ++i)
    {
        EXPECT_EQ (r[i].id, expected[i].first);
        EXPECT_EQ (r[i].text, expected[i].second);
        EXPECT_EQ (r[i].header, expected[i].first == 0);
    }
    EXPECT_TRUE (r[1].ticked);
    EXPECT_FALSE (r[2].ticked);
    editor->applySkin (tavo::brum::Skin::Tavo);
    EXPECT_FALSE (rows()[1].ticked);
    EXPECT_TRUE (rows()[2].ticked);
}

// A size is ticked while the width lies within 20 of it (exactly 20 away
// falls either way in single precision).
TEST_F (ViewMenu, SizeTickFollowsTheWidth)
{
    const std::vector<std::pair<int, const char*>> cases {
        { 1000, "100 %;" }, { 1010, "100 %;" }, { 1019, "100 %;" }, { 1021, "" }, { 979, "" }, { 1100, "" },
        { 700, "70 %;" }, { 681, "70 %;" }, { 1750, "175 %;" }, { 1300, "130 %;" },
    };
    for (const auto& [width, ticked] : cases)
    {
        editor->setSize (width, 744);
        EXPECT_EQ (tickedSize(), ticked) << width;
    }
}

// Each size gives its window and is remembered in the settings file.
TEST_F (ViewMenu, SizeChoiceResizesAndIsRemembered)
{
    struct Case { int id; int w; int h; float scale; };
    const Case cases[] = {
        { 10, 700, 521, 0.7f }, { 11, 850, 632, 0.85f }, { 12, 1000, 744, 1.0f }, { 13, 1150, 856, 1.15f },
        { 14, 1300, 967, 1.3f }, { 15, 1500, 1116, 1.5f }, { 16, 1750, 1302, 1.75f },
    };
    for (const auto& c : cases)
    {
        editor->answerViewMenu (c.id);
        EXPECT_EQ (editor->getWidth(), c.w) << c.id;
        EXPECT_EQ (editor->getHeight(), c.h) << c.id;
        EXPECT_NEAR (savedValue ("scale"), (double) c.scale, 1.0e-6) << c.id;
        EXPECT_EQ (tickedSize(), juce::String (juce::roundToInt (c.scale * 100.0f)) + " %;");
    }

    for (const int id : { 0, -1, 3, 9, 17, 1000 })
    {
        editor->answerViewMenu (id);
        EXPECT_EQ (editor->getWidth(), 1750) << id;
    }

    // The next window opens at the last size chosen.
    editor->answerViewMenu (10);
    closeEditor();
    openEditor();
    EXPECT_EQ (editor->getWidth(), 700);
    EXPECT_EQ (editor->getHeight(), 521);
}

// A size stored on a larger screen is fitted to this one when the shell's
// window holds the editor, said on the status line, and kept in the settings
// for the screen it was chosen on.
TEST_F (ViewMenu, StoredSizeTooLargeForTheScreenIsFittedAndKept)
{
    const auto userArea = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    if (userArea.getWidth() >= 1758 && userArea.getHeight() >= 1336)
        GTEST_SKIP() << "this screen holds 175 %";

    closeEditor();
    juce::StringPairArray stored;
    stored.set ("scale", "1.75");
    writeSettings (stored);
    openEditor();
    ASSERT_EQ (editor->getWidth(), 1750);

    // The shell's window: JUCE's own frame, placed at the area's top left.
    juce::DocumentWindow window ("TAVO BRUM", juce::Colours::black, 0);
    window.setContentNonOwned (editor.get(), true);
    window.setTopLeftPosition (userArea.getPosition());
    ASSERT_TRUE (window.isOnDesktop());
    fitEditorToScreen (*editor);

    const auto fitted = window.getScreenBounds();
    EXPECT_TRUE (userArea.contains (fitted)) << fitted.toString() << " on " << userArea.toString();
    const int percent = juce::roundToInt ((float) editor->getWidth() / 10.0f);
    EXPECT_LT (percent, 175);
    EXPECT_EQ (editor->getHeight(), juce::roundToInt (744.0f * (float) percent / 100.0f));
    EXPECT_EQ (TavoBrumEditorProbe::status (*editor),
               "175 % DOES NOT FIT THIS SCREEN  |  " + juce::String (percent) + " % INSTEAD");

    // Fitted once, it fits: a second call changes and says nothing.
    TavoBrumEditorProbe::status (*editor).clear();
    fitEditorToScreen (*editor);
    EXPECT_EQ (window.getScreenBounds(), fitted);
    EXPECT_TRUE (TavoBrumEditorProbe::status (*editor).isEmpty());

    window.clearContentComponent();
    closeEditor();
    EXPECT_NEAR (savedValue ("scale"), 1.75, 1.0e-6) << "the stored size is the user's choice";
    openEditor();
    EXPECT_EQ (editor->getWidth(), 1750);
}

// A size picked in the menu that this screen cannot hold is fitted to it and
// said, as a stored one is, and stored as picked: the screen it was picked
// for gets it back (the fitted 127 % was stored in its place).
TEST_F (ViewMenu, SizeChoiceTooLargeForTheScreenIsFittedAndStoredAsChosen)
{
    const auto userArea = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    if (userArea.getWidth() >= 1758 && userArea.getHeight() >= 1336)
        GTEST_SKIP() << "this screen holds 175 %";

    // The shell's window: JUCE's own frame, placed at the area's top left.
    juce::DocumentWindow window ("TAVO BRUM", juce::Colours::black, 0);
    window.setContentNonOwned (editor.get(), true);
    window.setTopLeftPosition (userArea.getPosition());
    ASSERT_TRUE (window.isOnDesktop());

    editor->answerViewMenu (16);
    EXPECT_TRUE (userArea.contains (window.getScreenBounds())) << window.getScreenBounds().toString();
    const int percent = juce::roundToInt ((float) editor->getWidth() / 10.0f);
    EXPECT_LT (percent, 175);
    EXPECT_EQ (TavoBrumEditorProbe::status (*editor),
               "175 % DOES NOT FIT THIS SCREEN  |  " + juce::String (percent) + " % INSTEAD");
    EXPECT_NEAR (savedValue ("scale"), 1.75, 1.0e-6) << "the size picked";

    // A size that fits is stored and shown as picked.
    editor->answerViewMenu (10);
    EXPECT_EQ (editor->getWidth(), 700);
    EXPECT_NEAR (savedValue ("scale"), 0.7, 1.0e-6);

    editor->answerViewMenu (16);
    window.clearContentComponent();
    closeEditor();
    openEditor();
    EXPECT_EQ (editor->getWidth(), 1750) << "a window opened outside the shell takes the size picked";
}

// A skin reaches the colours, the settings file and an open pad window,
// which stays open.
TEST_F (ViewMenu, SkinSwitchesColoursSettingsAndThePadWindow)
{
    auto& look = TavoBrumEditorProbe::lookAndFeel (*editor);
    editor->togglePad();
    ASSERT_NE (TavoBrumEditorProbe::padPanel (*editor), nullptr);

    for (const auto skin : { tavo::brum::Skin::Tavo, tavo::brum::Skin::Noche, tavo::brum::Skin::Noche })
    {
        editor->answerViewMenu (skin == tavo::brum::Skin::Noche ? 1 : 2);
        EXPECT_EQ (tavo::brum::currentSkin(), skin);
        EXPECT_EQ (savedValue ("skin"), skin == tavo::brum::Skin::Noche ? 1.0 : 0.0);
        EXPECT_EQ (look.findColour (juce::ResizableWindow::backgroundColourId),
                   tavo::brum::getPalette (skin).colours[0]);
        EXPECT_NE (TavoBrumEditorProbe::padPanel (*editor), nullptr) << "the pad window stays open";
    }

    closeEditor();
    tavo::brum::currentSkin() = tavo::brum::Skin::Tavo;
    openEditor();
    EXPECT_EQ (tavo::brum::currentSkin(), tavo::brum::Skin::Noche) << "the next window opens in the last skin";
}
} // namespace
} // namespace tavo::test
