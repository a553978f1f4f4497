// The texts that tell the user which key to hold name the keys of this
// keyboard: ctrl where macOS has cmd, Alt where it has option.
#include "tests/support/EditorFixture.h"
#include "tests/support/PanelProbe.h"

#include <functional>
#include <regex>

namespace tavo::test
{
namespace
{
class KeyTexts : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        openEditor();
        editor->togglePad();
        ASSERT_NE (pad(), nullptr);
    }

    pad::Panel* pad() { return TavoBrumEditorProbe::padPanel (*editor).get(); }

    juce::String tooltipOf (const char* member)
    {
        return dynamic_cast<juce::TooltipClient&> (*TavoBrumEditorProbe::members (*editor).at (member)).getTooltip();
    }

    juce::String firstRowOf (const juce::PopupMenu& menu)
    {
        juce::PopupMenu::MenuItemIterator it (menu);
        return it.next() ? it.getItem().text : juce::String();
    }

    static void forEachTooltip (juce::Component& c, const std::function<void (juce::Component&, juce::String)>& visit)
    {
        if (auto* client = dynamic_cast<juce::TooltipClient*> (&c))
            visit (c, client->getTooltip());
        for (auto* child : c.getChildren())
            forEachTooltip (*child, visit);
    }
};

TEST_F (KeyTexts, NameCtrlAndAltAndKeepTheRestOfEachText)
{
    struct Row
    {
        const char* where;
        std::function<juce::String()> text;
        const char* says;
    };
    const std::vector<Row> rows {
        { "UNDO's tooltip", [this] { return tooltipOf ("undoKey"); }, "UNDO (ctrl-Z)" },
        { "REDO's tooltip", [this] { return tooltipOf ("redoKey"); }, "REDO (ctrl-shift-Z)" },
        { "the pad window's hint line", [this] { return PanelProbe::hintLine (*pad()); },
          "THE CLOUD   DRAG X / Y   ALT-DRAG Z   SHIFT-DRAG W   RIGHT-CLICK: MIDI LEARN" },
        { "the pad's Z menu heading", [this] { return firstRowOf (pad()->targetMenu (2)); }, "Z (scroll, Alt-drag)" },
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE (row.where);
        EXPECT_EQ (row.text(), juce::String (row.says));
    }
}

// Every tooltip of the window, with the pad window open and then with the
// RANDOM panel (which closes the pad): none names a key this keyboard lacks.
TEST_F (KeyTexts, NoTextOfTheWindowNamesCmdOrOption)
{
    const std::regex macKeys ("\\b(cmd|command|option|opt)\\b|\xE2\x8C\x98|\xE2\x8C\xA5", std::regex::icase);
    const auto check = [&] (const char* state) {
        SCOPED_TRACE (state);
        int seen = 0;
        forEachTooltip (*editor, [&] (juce::Component& c, juce::String tip) {
            ++seen;
            EXPECT_FALSE (std::regex_search (tip.toStdString(), macKeys)) << c.getName() << ": " << tip;
        });
        EXPECT_GT (seen, 60);
    };
    EXPECT_FALSE (std::regex_search (PanelProbe::hintLine (*pad()).toStdString(), macKeys));
    check ("pad window open");
    editor->toggleRandomDock();
    check ("RANDOM panel open");
}
} // namespace
} // namespace tavo::test
