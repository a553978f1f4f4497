/*
 * Drives the pad window's menus and keys without a mouse or an open popup. A menu is built and
 * read back as rows, and its answer callback is called with the id a user would have picked; a key
 * is pressed by calling its onClick. The effects are read from the pad tree, the engine's template
 * name and open gesture, and the calls the rig recorded. Table cases each build a fresh PanelRig,
 * so no setting carries over to the next.
 */
#include "tests/padwindow/MenuRows.h"
#include "tests/padwindow/PanelRig.h"

using namespace tavo;
using tavo::test::PanelProbe;
using tavo::test::PanelRig;
using tavo::test::itemsOf;
using tavo::test::rowsOf;
using tavo::test::textsOf;

namespace
{
constexpr int padX = 0;
// Menu ids of the two rows that are not targets. A target's id is its list position plus one,
// which leaves 0 for a dismissed menu, so these two must stay above the number of targets.
constexpr int learnItem = 90000, nothingItem = 90001;
constexpr int decayTarget = 2, sizeTarget = 1;   // positions in the target list

const juce::StringArray sectionNames { "THE CLOUD", "WIND", "LIGHT", "RAIN", "STORM", "SHAPE", "THE MIXER" };

// A touch the engine holds open, as after a move of the dot.
void openTouch (PanelRig& rig)
{
    // The tick gives the engine its turn after the move, since the rig has stopped the engine's
    // own timer.
    rig.axis (padX).setValueNotifyingHost (0.6f);
    rig.tick();
    // ASSERT_TRUE returns on failure and so needs a void function, which touchedPad is not. The
    // caller carries on after such a failure.
    ASSERT_TRUE (tavo::test::PadEngineProbe::gestureOpen (*rig.engine));
}

// A pad in the mode, with a touch open; the template it shows.
juce::String touchedPad (PanelRig& rig, bool corners)
{
    if (corners)
        rig.engine->applyTemplate (test::skiesTemplate(), false);
    openTouch (rig);
    return rig.engine->templateName();
}
} // namespace

TEST (PadWindowTargetMenu, ShowsTheSlotsHeaderLearnItemNothingAndTheSections)
{
    // A null learn means the menu must have no MIDI LEARN row, as for the corner slots.
    struct Case { int slot; bool corners; const char* header; const char* learn; };
    const Case cases[] = {
        { 0, false, "X (left / right)", "MIDI LEARN X  -  right-click the pad for all four" },
        { 1, false, "Y (down / up)", "MIDI LEARN Y  -  right-click the pad for all four" },
        { 2, false, "Z (scroll, Alt-drag)", "MIDI LEARN Z  -  right-click the pad for all four" },
        { 3, false, "W (Shift+scroll, Shift-drag)", "MIDI LEARN W  -  right-click the pad for all four" },
        { 0, true, "CORNER W", nullptr },
        { 2, true, "CORNER Y", nullptr },
        { 3, true, "CORNER Z", nullptr },
    };
    for (const auto& c : cases)
    {
        PanelRig rig;
        rig.engine->set ("corners", c.corners);
        const auto menu = rig.panel->targetMenu (c.slot);
        const auto rows = rowsOf (menu);

        juce::StringArray expected { c.header };
        if (c.learn != nullptr)
            expected.add (c.learn);
        expected.addArray ({ "NOTHING", "---" });
        expected.addArray (sectionNames);
        EXPECT_EQ (textsOf (rows), expected) << c.slot << " corners " << c.corners;
        EXPECT_TRUE (rows[0].header);
        if (c.learn != nullptr)
        {
            EXPECT_EQ (rows[1].id, learnItem);
        }

        // Every target once, by its id, in its section.
        const auto items = itemsOf (menu);
        // Unlike rowsOf, itemsOf also reaches the entries inside the section submenus. The total
        // is the targets plus NOTHING, plus MIDI LEARN in AXES. It is an ASSERT because back()
        // needs a list that is not empty.
        ASSERT_EQ (items.size(), (size_t) rig.engine->setup.targets.size() + (c.learn != nullptr ? 2 : 1));
        EXPECT_EQ (items.back().id, (int) rig.engine->setup.targets.size());
        EXPECT_EQ (items.back().text, "OUT");
    }
}

TEST (PadWindowTargetMenu, TicksTheSlotsTargetOrNothing)
{
    PanelRig rig;   // X moves BODY
    rig.engine->set ("t1", juce::String());

    // Comparing tick and id on every item proves that the right one is ticked and that no other
    // is. BODY is at position 1, so its id is 2.
    for (const auto& item : itemsOf (rig.panel->targetMenu (0)))
        EXPECT_EQ (item.ticked, item.id == sizeTarget + 1) << item.text;
    for (const auto& item : itemsOf (rig.panel->targetMenu (1)))
        EXPECT_EQ (item.ticked, item.id == nothingItem) << item.text;

    const auto menu = rig.panel->targetMenu (0);
    const auto rows = rowsOf (menu);
    const auto cloud = std::find_if (rows.begin(), rows.end(), [] (const auto& r) { return r.text == "THE CLOUD"; });
    ASSERT_NE (cloud, rows.end());
    EXPECT_EQ (textsOf (rowsOf (*cloud->subMenu)),
               juce::StringArray ({ "ALTITUDE", "BODY", "DECAY", "DENSITY", "COLD", "GROUND" }));
}

TEST (PadWindowTargetMenu, WithoutSectionsTheTargetsStandInOneFlatList)
{
    // The list keeps positions 0 to 2, and without a section function they follow the separator
    // directly.
    PanelRig::Options options;
    options.sections = false;
    options.numTargets = 3;
    PanelRig rig (options);

    EXPECT_EQ (textsOf (rowsOf (rig.panel->targetMenu (0))),
               juce::StringArray ({ "X (left / right)", "MIDI LEARN X  -  right-click the pad for all four", "NOTHING",
                                    "---", "ALTITUDE", "BODY", "DECAY" }));
}

TEST (PadWindowTargetMenu, AnswersWriteTheSlotOrAskToLearn)
{
    // result is the id the menu returns; key and value are what the pad tree holds afterwards.
    // clears marks a write, which empties the template name and ends the touch.
    struct Case { const char* what; bool corners; int result; const char* key; const char* value; bool clears; bool learns; const char* shown; };
    // Both templates start slot 2 on cold, shown as Z in AXES and Y in CORNERS. Id 3 is position
    // 2, decay; id 28 would be position 27, past the last target, and empties the slot as NOTHING
    // does.
    const Case cases[] = {
        { "dismissed", false, 0, "t2", "cold", false, false, "Z   COLD" },
        { "a negative result", false, -1, "t2", "cold", false, false, "Z   COLD" },
        { "MIDI LEARN", false, learnItem, "t2", "cold", false, true, "Z   COLD" },
        { "NOTHING in AXES", false, nothingItem, "t2", "", true, false, "Z   -" },
        { "NOTHING in CORNERS", true, nothingItem, "c2", "", true, false, "Y   -" },
        { "a target in AXES", false, decayTarget + 1, "t2", "decay", true, false, "Z   DECAY" },
        { "a target in CORNERS", true, sizeTarget + 1, "c2", "size", true, false, "Y   BODY" },
        { "past the list", false, 28, "t2", "", true, false, "Z   -" },
    };
    for (const auto& c : cases)
    {
        PanelRig rig;
        const auto templateBefore = touchedPad (rig, c.corners);

        rig.panel->targetMenuAnswer (2) (c.result);

        EXPECT_EQ (rig.pad (c.key).toString(), c.value) << c.what;
        // A pad with a changed target is no longer the template as loaded, so the name becomes
        // empty.
        EXPECT_EQ (rig.engine->templateName(), c.clears ? juce::String() : templateBefore) << c.what;
        // A write ends the open touch first, so the next move starts from the new targets.
        EXPECT_EQ (tavo::test::PadEngineProbe::gestureOpen (*rig.engine), ! c.clears) << c.what;
        EXPECT_EQ (PanelProbe::targetKey (*rig.panel, 2).getButtonText(), c.shown) << c.what;
        ASSERT_EQ (rig.learned.size(), c.learns ? 1u : 0u) << c.what;
        if (c.learns)
        {
            EXPECT_EQ (rig.learned[0].axes, std::vector<int> { 2 });
            EXPECT_EQ (rig.learned[0].label, "PAD Z");
            EXPECT_EQ (rig.learned[0].component, &PanelProbe::targetKey (*rig.panel, 2));
        }
        rig.engine->endTouch();   // no parameter goes with a gesture open
    }
}

TEST (PadWindowMenus, AnAnswerAfterTheWindowClosedChangesNothing)
{
    PanelRig rig;
    // The callbacks are taken while the window lives and called once it is gone, so they must
    // notice that before they touch the panel.
    auto target = rig.panel->targetMenuAnswer (2);
    // This action writes to the engine, which outlives the window, so a callback that still ran
    // would leave a trace in the pad tree and the revision.
    auto choice = rig.panel->choiceAnswer ([&rig] (int) { rig.engine->set ("shape", 3); });
    auto templates = rig.panel->templatesAnswer ({});
    rig.panel.reset();

    const auto revision = rig.engine->revision.load();
    target (nothingItem);
    target (learnItem);
    choice (2);
    templates (2);
    EXPECT_EQ (rig.pad ("t2").toString(), "cold");
    EXPECT_TRUE (rig.pad ("shape").isVoid());
    EXPECT_EQ (rig.engine->isCorners(), false);
    EXPECT_EQ (rig.engine->revision.load(), revision);
    EXPECT_TRUE (rig.learned.empty());
}

TEST (PadWindowMenus, ChoiceMenusListTheirEntriesAndTickTheCurrentOne)
{
    // The numbers are the count of entries and the current one, counted from 0. Current 4 is
    // SQUARE, whose id is 5.
    const auto menu = pad::Panel::choiceMenu ("DRIVE SHAPE", 6, 4, pad::driveShapeName);
    const auto rows = rowsOf (menu);
    EXPECT_EQ (textsOf (rows), juce::StringArray ({ "DRIVE SHAPE", "CIRCLE", "FIGURE 8", "SWEEP", "BOUNCE", "SQUARE", "DRIFT" }));
    EXPECT_TRUE (rows[0].header);
    for (size_t i = 1; i < rows.size(); ++i)
    {
        EXPECT_EQ (rows[i].id, (int) i);
        EXPECT_EQ (rows[i].ticked, i == 5);
    }
    EXPECT_EQ (textsOf (rowsOf (pad::Panel::choiceMenu ("ONE TURN TAKES", 6, 2, pad::driveRateName))),
               juce::StringArray ({ "ONE TURN TAKES", "1/4", "1/2", "1 BAR", "2 BARS", "4 BARS", "8 BARS" }));
}

// SHAPE restarts a DRIFT from the anchor; RATE leaves the leg alone.
TEST (PadWindowMenus, ShapeAndRateAnswersWriteTheChoice)
{
    // stored is the entry counted from 0, one less than the result: 6 gives 5. Here -100 means
    // that nothing may have been written.
    struct Case { const char* what; bool shape; int result; const char* key; int stored; int driftStep; };
    const Case cases[] = {
        { "SHAPE DRIFT", true, 6, "shape", 5, -1 },
        { "SHAPE CIRCLE", true, 1, "shape", 0, -1 },
        { "RATE 8 BARS", false, 6, "rate", 5, 3 },
        { "RATE dismissed", false, 0, "rate", -100, 3 },
    };
    for (const auto& c : cases)
    {
        PanelRig rig;
        auto& panel = *rig.panel;
        rig.engine->driftStep = 3;
        // choiceAnswer drops a result of 0 and passes the others on less one, so the action
        // receives an index from 0.
        auto answer = panel.choiceAnswer ([&panel, shape = c.shape] (int i) {
            shape ? PanelProbe::chooseShape (panel, i) : PanelProbe::chooseRate (panel, i);
        });
        answer (c.result);

        if (c.stored == -100)
            EXPECT_TRUE (rig.pad (c.key).isVoid()) << c.what;
        else
            EXPECT_EQ ((int) rig.pad (c.key), c.stored) << c.what;
        EXPECT_EQ (rig.engine->driftStep, c.driftStep) << c.what;
    }

    // Called directly, both methods keep the index within the six entries: 12 becomes 5 and -2
    // becomes 0.
    PanelRig rig;
    PanelProbe::chooseShape (*rig.panel, 12);
    PanelProbe::chooseRate (*rig.panel, -2);
    EXPECT_EQ ((int) rig.pad ("shape"), 5);
    EXPECT_EQ ((int) rig.pad ("rate"), 0);
    rig.panel->refresh();
    EXPECT_EQ (PanelProbe::shapeKey (*rig.panel).getButtonText(), "DRIFT");
}

TEST (PadWindowKeys, EachKeyWritesItsSettingAndEndsTheTouchOnlyWhereItMust)
{
    using Find = juce::TextButton& (*) (pad::Panel&);
    struct Case { const char* what; bool corners; Find key; const char* property; juce::var stored; bool endsTouch; bool clears; };
    // The sign keys toggle a flag: d2 is true in FOUR SKIES and turns false. That edits the
    // template and clears its name, while the other keys leave the name standing. HOLD and DRIVE
    // also leave the touch open.
    const Case cases[] = {
        { "+/- of corner Y", true, [] (pad::Panel& p) -> juce::TextButton& { return PanelProbe::signKey (p, 2); }, "d2", false, true, true },
        { "+/- of corner W in AXES mode", false, [] (pad::Panel& p) -> juce::TextButton& { return PanelProbe::signKey (p, 0); }, "d0", true, true, true },
        { "ON", false, PanelProbe::onKey, "on", false, true, false },
        { "AXES / CORNERS", false, PanelProbe::modeKey, "corners", true, true, false },
        { "CORNERS / AXES", true, PanelProbe::modeKey, "corners", false, true, false },
        { "HOLD", false, PanelProbe::holdKey, "hold", true, false, false },
        { "DRIVE", false, PanelProbe::driveKey, "drive", true, false, false },
    };
    for (const auto& c : cases)
    {
        PanelRig rig;
        const auto templateBefore = touchedPad (rig, c.corners);

        // Runs the handler in place; triggerClick would post a message, and the checks would come
        // before it arrived.
        c.key (*rig.panel).onClick();

        EXPECT_EQ (rig.pad (c.property), c.stored) << c.what;
        EXPECT_EQ (tavo::test::PadEngineProbe::gestureOpen (*rig.engine), ! c.endsTouch) << c.what;
        EXPECT_EQ (rig.engine->templateName(), c.clears ? juce::String() : templateBefore) << c.what;
        EXPECT_TRUE (rig.said.isEmpty()) << c.what;
        EXPECT_EQ (rig.closeRequests, 0) << c.what;
        rig.engine->endTouch();   // no parameter goes with a gesture open
    }
}

TEST (PadWindowKeys, CloseOnlyAsksTheHook)
{
    PanelRig rig;
    // The window does not close itself: the click only reaches the onClose hook, which the rig
    // counts.
    PanelProbe::closeKey (*rig.panel).onClick();
    EXPECT_EQ (rig.closeRequests, 1);

    // The key has to test the hook first, as calling an empty std::function throws.
    rig.panel->onClose = nullptr;
    PanelProbe::closeKey (*rig.panel).onClick();   // nothing to call
    EXPECT_EQ (rig.closeRequests, 1);
}

TEST (PadWindowKeys, ResetCentresTheDotZerosZAndWAndStopsTheDrive)
{
    for (const bool driving : { false, true })
    {
        PanelRig rig;
        if (driving)
            rig.engine->setDrive (true);
        test::ParameterWatch watch (rig.processor);
        for (int a = 0; a < 4; ++a)
            rig.axis (a).setValueNotifyingHost (0.9f);
        rig.tick();

        PanelProbe::resetKey (*rig.panel).onClick();

        EXPECT_FLOAT_EQ (rig.axisValue (0), 0.5f);
        EXPECT_FLOAT_EQ (rig.axisValue (1), 0.5f);
        EXPECT_FLOAT_EQ (rig.axisValue (2), 0.0f);
        EXPECT_FLOAT_EQ (rig.axisValue (3), 0.0f);
        // A property that was not written reads as void. Stopping a running drive stores a value
        // and does not remove the property.
        EXPECT_EQ (rig.pad ("drive").isVoid(), ! driving) << "an idle drive is not written";
        EXPECT_FALSE (rig.engine->isDriveOn());
        EXPECT_FALSE (tavo::test::PadEngineProbe::gestureOpen (*rig.engine));
        EXPECT_EQ (watch.openGestures(), 0);
        EXPECT_EQ (rig.said, juce::StringArray ("PAD  |  RESET  |  THE DOT IN THE MIDDLE, Z / W AT 0, DRIVE OFF"));
        EXPECT_EQ (rig.engine->templateName(), "THE CLOUD");
    }
}

TEST (PadWindowKeys, SizeStoresTheSlidersValueWithinItsRange)
{
    struct Case { double set; double stored; };
    // Values outside 0.1 to 1.0 are stored as the nearer limit.
    const Case cases[] = { { 0.35, 0.35 }, { 0.01, 0.1 }, { 3.0, 1.0 } };
    for (const auto& c : cases)
    {
        PanelRig rig;
        // Synchronous notification runs the slider's handler inside this call, so the stored size
        // can be read on the next line.
        PanelProbe::sizeSlider (*rig.panel).setValue (c.set, juce::sendNotificationSync);
        EXPECT_NEAR ((double) rig.pad ("size"), c.stored, 1.0e-6) << c.set;
    }
}

// RANDOM draws from the window's generator: a seed fixes the roll.
TEST (PadWindowRandom, ASeededRollPicksFourDifferentTargetsForTheModesSlots)
{
    for (const bool corners : { false, true })
    {
        const char* written = corners ? "c" : "t";
        const char* kept = corners ? "t" : "c";
        std::array<juce::String, 4> firstRoll;
        std::array<juce::var, 4> firstFlags;

        for (int run = 0; run < 2; ++run)
        {
            PanelRig rig;
            if (corners)
                rig.engine->applyTemplate (test::skiesTemplate(), false);
            const bool flags[] = { true, false, true, true };
            for (int k = 0; k < 4; ++k)
                rig.engine->set ("d" + juce::String (k), flags[k]);
            const auto keptBefore = rig.pad (kept + juce::String (0));
            // The generator belongs to the window, so it is seeded after the rig is built and
            // before the click that draws from it.
            PanelProbe::random (*rig.panel).setSeed (20261216);

            PanelProbe::randomKey (*rig.panel).onClick();

            juce::StringArray ids, names;
            for (int k = 0; k < 4; ++k)
            {
                const auto id = rig.pad (written + juce::String (k)).toString();
                // Repeats are not added, so four entries at the end mean four different targets.
                ids.addIfNotAlreadyThere (id);
                // This is a position in the target list, and it must be checked before it serves
                // as an index below.
                const auto n = rig.engine->target (k);
                ASSERT_GE (n, 0) << id;
                names.add (rig.engine->setup.targets[(size_t) n]->getName (40).toUpperCase());
                if (run == 0)
                {
                    firstRoll[(size_t) k] = id;
                    firstFlags[(size_t) k] = rig.pad ("d" + juce::String (k));
                }
                else
                {
                    EXPECT_EQ (id, firstRoll[(size_t) k]) << "the same seed, the same roll";
                    EXPECT_EQ (rig.pad ("d" + juce::String (k)), firstFlags[(size_t) k]);
                }
            }
            EXPECT_EQ (ids.size(), 4) << corners;
            EXPECT_EQ (rig.pad (kept + juce::String (0)), keptBefore) << corners;
            // The mode is part of the loop condition, so in CORNERS the body does not run.
            for (int k = 0; k < 4 && ! corners; ++k)
                EXPECT_EQ ((bool) rig.pad ("d" + juce::String (k)), flags[k]) << "AXES leaves the down flags";
            EXPECT_EQ (rig.engine->templateName(), juce::String());
            EXPECT_EQ (rig.said, juce::StringArray ("PAD  |  RANDOM  |  " + names.joinIntoString (" / ")));
        }
    }
}

TEST (PadWindowRandom, WithTooFewTargetsOrNotAllowedItChangesNothing)
{
    struct Case { const char* what; bool allowRandom; int numTargets; };
    // Four different targets cannot be drawn from three. The second case keeps the full list, so
    // only the setting can stop the roll.
    const Case cases[] = {
        { "three targets", true, 3 },
        { "RANDOM not allowed", false, -1 },
    };
    for (const auto& c : cases)
    {
        PanelRig::Options options;
        options.allowRandom = c.allowRandom;
        options.numTargets = c.numTargets;
        PanelRig rig (options);
        // A ValueTree is a handle to shared data, so without createCopy the tree would be compared
        // with itself.
        const auto before = rig.engine->padTree().createCopy();

        PanelProbe::randomKey (*rig.panel).onClick();

        EXPECT_TRUE (rig.engine->padTree().isEquivalentTo (before)) << c.what;
        EXPECT_TRUE (rig.said.isEmpty()) << c.what;
    }
}
