/*
 * Drives the editor's overlay panels through their toggles, keys and close hooks, and checks what
 * is open, what the key shows and what reaches the settings. Records that pair each panel with its
 * toggle and lookup let one loop run the same scenario on several panels. Toggles flip state, so
 * each pass must leave its panel closed, or reopen a destroyed editor, before the next begins. The
 * later tests roll the reset dock against parameters and shores moved beforehand and compare the
 * outcome with the undo history.
 */
#include "tests/support/EditorFixture.h"

#include "engine/ParamTable.h"

namespace tavo::test
{
namespace
{
namespace param = brum::param;
using Probe = TavoBrumEditorProbe;

// The three panels of which at most one is open, each by its toggle, key and
// settings key (empty for the pad window, which keeps no state here).
struct Exclusive
{
    const char* name;
    void (TavoBrumEditor::*toggle)();
    // Gives the live panel, or null while it is closed, so it is both the lookup and the test for
    // being open. The initialisers below use lambdas without captures because only those convert
    // to a plain function pointer.
    juce::Component* (*open) (TavoBrumEditor&);
    const char* key;
    const char* settingsKey;
};

const Exclusive randomPanel { "RANDOM", &TavoBrumEditor::toggleRandomDock,
                              [] (TavoBrumEditor& e) -> juce::Component* { return Probe::randomDock (e); },
                              "randomKey", "random" };
const Exclusive resetPanel { "RESET", &TavoBrumEditor::toggleResetPanel,
                             [] (TavoBrumEditor& e) -> juce::Component* { return Probe::resetPanel (e); },
                             "resetKey", "reset" };
const Exclusive padWindow { "PAD", &TavoBrumEditor::togglePad,
                            [] (TavoBrumEditor& e) -> juce::Component* { return Probe::padPanel (e).get(); }, "padKey",
                            "" };

class Panels : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        openEditor();
    }

    juce::Button& key (const char* name)
    {
        // The cast is dereferenced unchecked, so the name must belong to a member that really is a
        // juce::Button.
        return *dynamic_cast<juce::Button*> (Probe::members (*editor).at (name));
    }

    juce::PropertiesFile& settings() { return Probe::settings (*editor); }

    // Null for the pad window, and for a dock that is closed. Callers use it on an open panel to
    // tell a dock, which has a state string, from the pad.
    brum::ui::RandomDock* dockOf (const Exclusive& p)
    {
        return dynamic_cast<brum::ui::RandomDock*> (p.open (*editor));
    }

    // Index of a child of Content in its z-order (higher is in front).
    int zOf (juce::Component* c) { return content().getIndexOfChildComponent (c); }
};

// Opening any one closes whichever other is open, and a dock's state is
// written to the settings on that road.
TEST_F (Panels, AtMostOneOfRandomResetAndPadIsOpen)
{
    const Exclusive* all[] = { &randomPanel, &resetPanel, &padWindow };
    for (const auto* first : all)
    {
        for (const auto* second : all)
        {
            // Leaves the six ordered pairs, so each panel is tried both as the one closed and as
            // the one closing it.
            if (first == second)
                continue;
            SCOPED_TRACE (juce::String (first->name) + " then " + second->name);
            // Without this, a key written by an earlier pair, such as "random" from RANDOM then
            // RESET, would still be there when RANDOM is the second panel and fail the containsKey
            // check.
            settings().clear();

            (editor.get()->*first->toggle)();
            ASSERT_NE (first->open (*editor), nullptr);
            EXPECT_TRUE (key (first->key).getToggleState());
            if (auto* dock = dockOf (*first))
                dock->setState ("35|WIND|0");

            (editor.get()->*second->toggle)();
            // The first panel's own toggle was not called again; opening the second has to close
            // it and release its key.
            EXPECT_EQ (first->open (*editor), nullptr);
            EXPECT_FALSE (key (first->key).getToggleState());
            ASSERT_NE (second->open (*editor), nullptr);
            EXPECT_TRUE (key (second->key).getToggleState());
            EXPECT_EQ (second->open (*editor)->getParentComponent(), &content());

            if (*first->settingsKey != 0)
            {
                EXPECT_EQ (settings().getValue (first->settingsKey), "35|WIND|0");
            }
            if (*second->settingsKey != 0)
            {
                // The second panel has been opened but not yet closed, so nothing may be stored
                // for it: opening alone does not write.
                EXPECT_FALSE (settings().containsKey (second->settingsKey));
            }

            (editor.get()->*second->toggle)();
            // This also leaves all three closed for the next pair, whose first toggle must open.
            EXPECT_EQ (second->open (*editor), nullptr);
            EXPECT_FALSE (key (second->key).getToggleState());
        }
    }
}

TEST_F (Panels, DockStateComesBackOnOpeningAndIsNotSavedWhenTheEditorCloses)
{
    for (const auto* panel : { &randomPanel, &resetPanel })
    {
        SCOPED_TRACE (panel->name);
        (editor.get()->*panel->toggle)();
        dockOf (*panel)->setState ("20|LIGHT RAIN|0");
        (editor.get()->*panel->toggle)();
        (editor.get()->*panel->toggle)();
        // The toggle pair above closed and reopened the dock, so this state has made the trip
        // through a new opening.
        EXPECT_EQ (dockOf (*panel)->getState(), "20|LIGHT RAIN|0");

        // A different state, so the stored value tells which moment wrote it: the toggle that
        // closed the dock, or the closing of the editor.
        dockOf (*panel)->setState ("90|STORM|0");
        closeEditor();
        // A separate PropertiesFile made from the same options reads what was stored, not the
        // memory of the editor just closed.
        juce::PropertiesFile stored (TavoBrumEditor::settingsOptions());
        EXPECT_EQ (stored.getValue (panel->settingsKey), "20|LIGHT RAIN|0");
        openEditor();
    }
}

TEST_F (Panels, FirstOpeningShowsEachDocksOwnPicks)
{
    editor->toggleRandomDock();
    // The two docks differ in the middle field, CLOUD WIND here and CLOUD for the reset panel, so
    // a default shared between them would fail one of the checks.
    EXPECT_EQ (Probe::randomDock (*editor)->getState(), "60|CLOUD WIND|0");
    editor->toggleResetPanel();
    EXPECT_EQ (Probe::resetPanel (*editor)->getState(), "60|CLOUD|0");
}

// Their own close requests act a turn later, only while editor and panel live.
TEST_F (Panels, CloseRequestsComeLaterAndOnlyWhileThereIsSomethingToClose)
{
    for (const auto* panel : { &randomPanel, &resetPanel, &padWindow })
    {
        SCOPED_TRACE (panel->name);
        (editor.get()->*panel->toggle)();
        auto* open = panel->open (*editor);
        // Copied into a local so the callback does not depend on the panel that holds it. A null
        // dockOf means the pad window, whose hook is reached through the probe.
        std::function<void()> close = dockOf (*panel) != nullptr ? dockOf (*panel)->onClose
                                                                 : Probe::padPanel (*editor).get()->onClose;
        close();
        // Still open straight after the call; the closing happens when the messages are pumped.
        EXPECT_EQ (panel->open (*editor), open);
        ASSERT_TRUE (pumpMessagesPostedSoFar());
        EXPECT_EQ (panel->open (*editor), nullptr);
        EXPECT_FALSE (key (panel->key).getToggleState());

        // Closed by its key meanwhile: the late request must not open it again.
        (editor.get()->*panel->toggle)();
        // Fetched again because the panel was reopened, and the earlier copy came from the
        // previous opening.
        close = dockOf (*panel) != nullptr ? dockOf (*panel)->onClose : Probe::padPanel (*editor).get()->onClose;
        close();
        (editor.get()->*panel->toggle)();
        // A request that merely toggled would find the panel closed by its key and open it again.
        ASSERT_TRUE (pumpMessagesPostedSoFar());
        EXPECT_EQ (panel->open (*editor), nullptr);

        // The editor gone before the request runs.
        (editor.get()->*panel->toggle)();
        close = dockOf (*panel) != nullptr ? dockOf (*panel)->onClose : Probe::padPanel (*editor).get()->onClose;
        close();
        closeEditor();
        // The request now runs with no editor; getting through the pump is the check.
        ASSERT_TRUE (pumpMessagesPostedSoFar());
        openEditor();
    }
}

TEST_F (Panels, EscapeClosesTheOpenPanelAtOnce)
{
    for (const auto* panel : { &randomPanel, &resetPanel, &padWindow })
    {
        SCOPED_TRACE (panel->name);
        (editor.get()->*panel->toggle)();
        EXPECT_TRUE (editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
        // No messages are pumped first, unlike with the close requests, so the closing must be
        // done when keyPressed returns.
        EXPECT_EQ (panel->open (*editor), nullptr);
    }
}

TEST_F (Panels, PadWindowOpensFromItsKeyInItsPlace)
{
    editor->toggleRandomDock();
    key ("padKey").triggerClick();
    // triggerClick posts the click as a message, so nothing has happened until the queue is
    // pumped.
    ASSERT_TRUE (pumpMessagesPostedSoFar());
    auto* pad = Probe::padPanel (*editor).get();
    ASSERT_NE (pad, nullptr);
    EXPECT_EQ (Probe::randomDock (*editor), nullptr);
    EXPECT_TRUE (key ("padKey").getToggleState());
    EXPECT_EQ (pad->getBounds(), juce::Rectangle<int> (150, 420, 700, 300));

    key ("padKey").triggerClick();
    ASSERT_TRUE (pumpMessagesPostedSoFar());
    EXPECT_EQ (Probe::padPanel (*editor).get(), nullptr);
    EXPECT_FALSE (key ("padKey").getToggleState());
}

// The pad's learn hook asks for the pad axes' own MIDI targets.
TEST_F (Panels, PadLearnOpensTheMenuOfThePadAxes)
{
    editor->togglePad();
    auto* pad = Probe::padPanel (*editor).get();
    ASSERT_NE (pad, nullptr);
    ASSERT_TRUE (pad->learn);
    // Showing a menu needs a desktop; here only that the hook survives the editor.
    auto learn = pad->learn;
    // The hook was copied first because pad dangles once the editor is closed.
    closeEditor();
    learn ({ 0, 1 }, "PAD", nullptr);
    SUCCEED();
}

// A relayout, with or without VAIVÉN's pad arrangement, leaves every open
// panel in front of every control.
TEST_F (Panels, OpenPanelsStayInFrontAfterARelayout)
{
    // On, off and on again, so the arrangement is both left and re-entered.
    for (const float pad : { 1.0f, 0.0f, 1.0f })
    {
        for (const auto* panel : { &randomPanel, &resetPanel, &padWindow })
        {
            SCOPED_TRACE (juce::String (panel->name) + " pad " + juce::String (pad));
            // The history panel is opened first and must stay open beside the exclusive one, since
            // its depth is checked too.
            editor->toggleHistory();
            (editor.get()->*panel->toggle)();
            setPlain (param::vaivenPad, pad);
            editor->layoutContent();

            // Also the index JUCE gives for a component that is not a child. With the strict
            // comparisons below, a closed panel fails even if no control is visible.
            int highestControl = -1;
            for (int i = 0; i < brum::numParams; ++i)
                if (control (i).isVisible())
                    highestControl = std::max (highestControl, zOf (&control (i)));
            EXPECT_GT (zOf (panel->open (*editor)), highestControl);
            EXPECT_GT (zOf (Probe::historyPanel (*editor)), highestControl);

            (editor.get()->*panel->toggle)();
            // Both are toggled shut so that the next pass opens them again.
            editor->toggleHistory();
        }
    }
}

class Reset : public Panels
{
protected:
    // Works on a copy and hands it back through putShores. Slot 0 is left as it was, which is why
    // the check after undo starts at 1.
    void fillShores()
    {
        auto shores = processor->shores;
        for (size_t j = 1; j < shores.size(); ++j)
            shores[j] = TavoBrumProcessor::Shore { "S" + juce::String ((int) j), brum::getDefaultValues() };
        processor->putShores (shores);
    }

    // Every parameter away from its default, within its row.
    brum::ParamValues moveAll()
    {
        for (int i = 0; i < brum::numParams; ++i)
        {
            auto* p = processor->params[(size_t) i];
            const float def = brum::getParamSpec (i).def;
            const float norm = p->convertTo0to1 (def);
            // Goes to the end farther from the default, at least half the normalised range away:
            // 0.3 goes to 1, while 0.5 goes to 0.
            p->setValueNotifyingHost (norm < 0.5f ? 1.0f : 0.0f);
        }
        // Copying the state flushes pending parameter changes into the tree now. Left pending,
        // they could land in the transaction the caller begins next and mix with the reset.
        processor->apvts.copyState();
        brum::ParamValues v {};
        for (int i = 0; i < brum::numParams; ++i)
            v[(size_t) i] = plain (i);
        return v;
    }

    juce::String lastStep()
    {
        return brum::ui::HistoryPanel::labelOf (processor->undoManager.getUndoDescription());
    }
};

TEST_F (Reset, EverythingWithShoresFilledIsOneStepUndoneAtOnce)
{
    fillShores();
    const auto before = moveAll();
    // Ends the step holding the setup changes, so the single undo below takes back the reset and
    // not the moves before it.
    processor->undoManager.beginNewTransaction();

    editor->toggleResetPanel();
    auto* dock = Probe::resetPanel (*editor);
    const juce::StringArray everything { "CLOUD", "WIND", "LIGHT", "RAIN", "STORM", "SHAPE", "MIXER", "SHORES" };
    dock->pick (everything);
    dock->roll();

    EXPECT_EQ (dock->label, "RESET  CLOUD WIND LIGHT RAIN STORM SHAPE MIXER SHORES  (UNDO takes it back)");
    EXPECT_EQ (lastStep(), "RESET  CLOUD WIND LIGHT RAIN STORM SHAPE MIXER SHORES");
    for (int i = 0; i < brum::numParams; ++i)
    {
        SCOPED_TRACE (i);
        // Parameters from vaivenOn onwards must keep their moved values even with every section
        // ticked. For the others the tolerance grows with the default: 20 allows 2e-5, and
        // anything up to 1 allows 1e-6.
        if (i < param::vaivenOn)
            EXPECT_NEAR (plain (i), brum::getParamSpec (i).def, 1e-6f * std::max (1.0f, brum::getParamSpec (i).def));
        else
            EXPECT_EQ (plain (i), before[(size_t) i]);
    }
    for (const auto& shore : processor->shores)
        EXPECT_FALSE (shore.has_value());

    // One undo has to bring back parameters and shores together.
    ASSERT_TRUE (processor->undoManager.undo());
    for (int i = 0; i < brum::numParams; ++i)
        EXPECT_NEAR (plain (i), before[(size_t) i], 1e-6f * std::max (1.0f, std::abs (before[(size_t) i]))) << i;
    for (size_t j = 1; j < processor->shores.size(); ++j)
        EXPECT_TRUE (processor->shores[j].has_value()) << j;
}

TEST_F (Reset, LabelsFollowWhatTookEffect)
{
    // One roll of the reset dock: what is ticked, whether there are shores to clear, and the texts
    // expected. A ticked section with nothing to reset drops out of the label, so CLOUD and SHORES
    // with empty shores gives only CLOUD.
    struct Case
    {
        juce::StringArray ticked;
        bool shoresFilled;
        const char* label;
        const char* step; // empty: no new step
    };
    const Case cases[] = {
        { { "CLOUD", "MIXER" }, false, "RESET  CLOUD MIXER  (UNDO takes it back)", "RESET  CLOUD MIXER" },
        { { "CLOUD", "SHORES" }, false, "RESET  CLOUD  (UNDO takes it back)", "RESET  CLOUD" },
        { { "SHORES" }, false, "NOTHING TO RESET", "" },
        { { "SHORES" }, true, "RESET  SHORES  (UNDO takes it back)", "RESET  SHORES" },
    };

    editor->toggleResetPanel();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        // Empties the shores so that a case does not inherit filled ones from the case before.
        processor->putShores ({});
        if (c.shoresFilled)
            fillShores();
        // Gives each ticked parameter section something to reset, since the previous roll may have
        // put it back to its defaults.
        moveAll();
        processor->undoManager.beginNewTransaction();
        const auto undoBefore = processor->undoManager.getUndoDescriptions().size();

        auto* dock = Probe::resetPanel (*editor);
        // The same dock serves all the cases, so pick has to replace the earlier ticks: MIXER from
        // the first case must not show in the second.
        dock->pick (c.ticked);
        dock->roll();
        EXPECT_EQ (dock->label, c.label);
        if (*c.step != 0)
        {
            EXPECT_EQ (lastStep(), c.step);
        }
        else
        {
            // With nothing to reset, the number of undo steps must stay as counted just before the
            // roll.
            EXPECT_EQ (processor->undoManager.getUndoDescriptions().size(), undoBefore);
        }
    }
}
} // namespace
} // namespace tavo::test
