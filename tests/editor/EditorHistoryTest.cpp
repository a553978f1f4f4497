#include "tests/support/EditorFixture.h"

namespace tavo::test
{
namespace
{
class History : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        openEditor();
        key = dynamic_cast<juce::Button*> (TavoBrumEditorProbe::members (*editor).at ("historyKey"));
    }

    tavo::brum::ui::HistoryPanel* panel() { return TavoBrumEditorProbe::historyPanel (*editor); }

    juce::Button* key = nullptr;
};

TEST_F (History, KeyOpensAndClosesThePanel)
{
    key->triggerClick();
    ASSERT_TRUE (pumpMessagesPostedSoFar());
    ASSERT_NE (panel(), nullptr);
    EXPECT_TRUE (key->getToggleState());
    EXPECT_EQ (panel()->getParentComponent(), &content());
    EXPECT_EQ (panel()->getBounds(), juce::Rectangle<int> (656, 64, 320, 400));

    key->triggerClick();
    ASSERT_TRUE (pumpMessagesPostedSoFar());
    EXPECT_EQ (panel(), nullptr);
    EXPECT_FALSE (key->getToggleState());
}

// The panel's own close request comes a message-loop turn later: when the
// key closed the panel meanwhile, the request finds nothing and leaves it so.
TEST_F (History, LateCloseRequestFindsNoPanel)
{
    editor->toggleHistory();
    ASSERT_NE (panel(), nullptr);
    panel()->onClose();
    editor->toggleHistory();
    ASSERT_TRUE (pumpMessagesPostedSoFar());
    EXPECT_EQ (panel(), nullptr);

    editor->toggleHistory();
    panel()->onClose();
    EXPECT_NE (panel(), nullptr); // not at once
    ASSERT_TRUE (pumpMessagesPostedSoFar());
    EXPECT_EQ (panel(), nullptr);
}

TEST_F (History, EscapeClosesItAndItsReportsReachTheStatusLine)
{
    editor->toggleHistory();
    ASSERT_NE (panel(), nullptr);
    panel()->say ("UNDO  |  2 STEPS");
    EXPECT_EQ (TavoBrumEditorProbe::status (*editor), "UNDO  |  2 STEPS");

    EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_EQ (panel(), nullptr);
}

// A panel outlives neither the editor nor its late close request.
TEST_F (History, ClosingTheEditorWithThePanelOpen)
{
    editor->toggleHistory();
    auto close = panel()->onClose;
    closeEditor();
    close();
    ASSERT_TRUE (pumpMessagesPostedSoFar());
    SUCCEED();
}
} // namespace
} // namespace tavo::test
