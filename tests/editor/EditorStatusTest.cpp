#include "tests/support/EditorFixture.h"

namespace tavo::test
{
namespace
{
class Status : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        openEditor();
    }

    juce::String& status() { return TavoBrumEditorProbe::status (*editor); }

    // Runs the clearing rule with the report written exactly `ageMs` ago; tries
    // again when the millisecond counter moved meanwhile.
    void clearAtAge (juce::uint32 ageMs)
    {
        for (;;)
        {
            const auto now = juce::Time::getMillisecondCounter();
            TavoBrumEditorProbe::statusTime (*editor) = now - ageMs;
            TavoBrumEditorProbe::clearStaleStatus (*editor);
            if (juce::Time::getMillisecondCounter() == now)
                return;
            status() = "AGAIN";
        }
    }

    bool press (int keyCode, juce::ModifierKeys mods = {})
    {
        return editor->keyPressed (juce::KeyPress (keyCode, mods, 0));
    }
};

// A report shows for a little over five seconds: still there at 5000 ms,
// gone on the first tick at 5001 ms.
TEST_F (Status, ReportClearsAfterFiveSeconds)
{
    editor->say ("PRESET  |  ROOM  |  UNDO BRINGS BACK WHAT YOU HAD");
    EXPECT_EQ (status(), "PRESET  |  ROOM  |  UNDO BRINGS BACK WHAT YOU HAD");

    clearAtAge (5000);
    EXPECT_TRUE (status().isNotEmpty());
    clearAtAge (5001);
    EXPECT_TRUE (status().isEmpty());
}

// The counter wraps round 2^32: the age is the unsigned difference.
TEST_F (Status, AgeIsTakenAcrossTheCounterWrap)
{
    editor->say ("X");
    TavoBrumEditorProbe::statusTime (*editor) = juce::Time::getMillisecondCounter() + 10u; // "in the future" = ~4e9 ms old
    TavoBrumEditorProbe::clearStaleStatus (*editor);
    EXPECT_TRUE (status().isEmpty());
}

TEST_F (Status, WaitingLearnKeepsTheReport)
{
    editor->say ("MIDI LEARN  |  DECAY  |  MOVE A KNOB OR FADER ON YOUR CONTROLLER");
    processor->midiMap->startLearn (4);
    clearAtAge (60000);
    EXPECT_TRUE (status().isNotEmpty());

    processor->midiMap->cancelLearn();
    clearAtAge (5001);
    EXPECT_TRUE (status().isEmpty());
}

TEST_F (Status, NewReportReplacesTheOldAndRestartsItsAge)
{
    editor->say ("FIRST");
    TavoBrumEditorProbe::statusTime (*editor) -= 4000;
    editor->say ("SECOND");
    EXPECT_EQ (status(), "SECOND");
    EXPECT_LE (juce::Time::getMillisecondCounter() - TavoBrumEditorProbe::statusTime (*editor), 5u);
}

// Esc steps back out of what waits or is open, then lets go of HIELO.
TEST_F (Status, EscapeCancelsALearnFirstThenLetsGoOfHielo)
{
    setPlain (8, 1.0f);
    processor->midiMap->startLearn (4);
    auto& page = TavoBrumEditorProbe::thanksPage (*editor);
    content().addChildComponent (page);
    page.setVisible (true);

    EXPECT_TRUE (press (juce::KeyPress::escapeKey));
    EXPECT_EQ (processor->midiMap->learnTarget.load(), -1);
    EXPECT_EQ (status(), "MIDI LEARN CANCELLED");
    EXPECT_TRUE (page.isVisible());

    EXPECT_TRUE (press (juce::KeyPress::escapeKey));
    EXPECT_FALSE (page.isVisible());
    EXPECT_GT (plain (8), 0.5f);

    EXPECT_TRUE (press (juce::KeyPress::escapeKey));
    EXPECT_LT (plain (8), 0.5f);
    EXPECT_EQ (status(), "HIELO  |  LET GO  |  THE CLOUD FADES AT DECAY");

    // Nothing left: still consumed, nothing changes.
    EXPECT_TRUE (press (juce::KeyPress::escapeKey));
    EXPECT_LT (plain (8), 0.5f);
}

TEST_F (Status, UndoAndRedoKeys)
{
    const auto ctrl = juce::ModifierKeys::ctrlModifier;
    const auto shift = juce::ModifierKeys::shiftModifier;
    const auto alt = juce::ModifierKeys::altModifier;

    processor->undoManager.beginNewTransaction ("MOVE");
    setPlain (4, 10.0f);
    processor->apvts.copyState();

    EXPECT_TRUE (press ('z', ctrl));
    EXPECT_NEAR (plain (4), tavo::brum::getParamSpec (4).def, 1e-3f);
    EXPECT_TRUE (press ('Z', juce::ModifierKeys (ctrl | shift)));
    EXPECT_NEAR (plain (4), 10.0f, 1e-3f);
    EXPECT_TRUE (press ('Z', ctrl));
    EXPECT_TRUE (press ('y', ctrl));
    EXPECT_NEAR (plain (4), 10.0f, 1e-3f);

    // Not ours: the keys pass on.
    const std::vector<std::pair<int, juce::ModifierKeys>> others {
        { 'y', juce::ModifierKeys (ctrl | shift) }, { 'z', juce::ModifierKeys (ctrl | alt) }, { 'z', {} },
        { juce::KeyPress::escapeKey, juce::ModifierKeys (shift) },
    };
    for (const auto& [code, mods] : others)
        EXPECT_FALSE (press (code, mods)) << code;
    EXPECT_NEAR (plain (4), 10.0f, 1e-3f);
}

// The cloud caption reads what is heard while it is fresh, the knobs otherwise.
TEST_F (Status, CloudCaptionFollowsTheHeardValuesWhileFresh)
{
    setPlain (0, 1.0f); // ROOM
    setPlain (3, 0.25f);
    EXPECT_TRUE (TavoBrumEditorProbe::cloudCaption (*editor).startsWith ("ROOM   DECAY "));
    EXPECT_TRUE (TavoBrumEditorProbe::cloudCaption (*editor).endsWith ("   BODY 25"));

    runBlock(); // publishes ROOM and BODY 0.25 as heard
    setPlain (0, 4.0f);
    setPlain (3, 0.75f);
    EXPECT_TRUE (TavoBrumEditorProbe::cloudCaption (*editor).startsWith ("ROOM"));
    EXPECT_TRUE (TavoBrumEditorProbe::cloudCaption (*editor).endsWith ("BODY 25"));

    processor->heardTimeMs = juce::Time::getMillisecondCounter() - 400u;
    EXPECT_TRUE (TavoBrumEditorProbe::cloudCaption (*editor).startsWith ("SHIMMER"));
    EXPECT_TRUE (TavoBrumEditorProbe::cloudCaption (*editor).endsWith ("BODY 75"));
}
} // namespace
} // namespace tavo::test
